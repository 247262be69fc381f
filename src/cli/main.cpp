// lullwick-report: prints the text that Copy puts on the clipboard, for Terminal and
// SSH users, or the same reading as JSON for scripts. The window application itself
// takes no arguments.

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/SavedReading.h"
#include "base/SavedFile.h"
#include "base/DateFormat.h"
#include "base/SignalCleanup.h"
#include "base/Text.h"
#include "model/WatchInterrupt.h"
#include "model/Workspace.h"
#include "reports/Clipboards.h"
#include "reports/HistoryReport.h"
#include "reports/JsonReports.h"
#include "reports/WatchChanges.h"
#include "model/RunningApps.h"
#include "model/DefaultSources.h"
#include "cli/Arguments.h"

namespace {

using namespace lullwick;
using namespace lullwick::cli;

constexpr int kExitOK = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void writeAll(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Text plus a final line feed only when it lacks one.
void writeLine(std::FILE* stream, std::string_view text) {
    writeAll(stream, text);
    if (text.empty() || text.back() != '\n') writeAll(stream, "\n");
}

int usageError(const std::string& message) {
    writeAll(stderr, "lullwick-report: " + message + "\n\n");
    writeAll(stderr, kUsage);
    return kExitUsage;
}

// A saved file, up to the window's limit; a pipe or a device may be read too.
Result<SavedFile, SavedFileError> readInput(const std::string& path) {
    return readSavedFile(path, savedreading::kSavedReadingLimitBytes, SavedFileKinds::streamsToo);
}

int readFailure(const SavedFileError& error) {
    // The name is the user's, but it may hold anything a file name can: shown as text only.
    const std::string name = error.path == "-" ? "standard input" : text::shown(error.path);
    std::string message = "lullwick-report: cannot read " + name + ": " + error.systemMessage();
    if (error.kind == SavedFileError::Kind::tooLarge) message += " (more than " + std::to_string(error.limit / (1024 * 1024)) + " MiB)";
    writeLine(stderr, message);
    return kExitFailure;
}

int readingFailure(const std::string& message) {
    // The message may quote the tool or the bus: shown as text only.
    writeLine(stderr, text::shownLines(message, text::kShownLineBytes));
    return kExitFailure;
}

int printReport(std::string_view report) {
    writeLine(stdout, report);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        writeLine(stderr, std::string("lullwick-report: cannot write the report: ") + std::strerror(errno));
        return kExitFailure;
    }
    return kExitOK;
}

// A report written as it is made, never held whole: the same bytes as printReport gives
// for the text, a final line feed added only when the text lacks one.
int printReportFrom(const std::function<void(const TextSink&)>& produce) {
    char last = '\0';
    produce([&last](std::string_view piece) {
        if (piece.empty()) return;
        writeAll(stdout, piece);
        last = piece.back();
    });
    if (last != '\n') writeAll(stdout, "\n");
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        writeLine(stderr, std::string("lullwick-report: cannot write the report: ") + std::strerror(errno));
        return kExitFailure;
    }
    return kExitOK;
}

// The assertion listing from a file, or the platform's live reading. Saved text is read
// like the tool's own output: bytes that are not UTF-8 become U+FFFD, the rest is kept.
// `entries`: false when only the raw text is wanted (the Details), which spares
// reading millions of entries out of a big saved listing for nothing.
// A file that is no reading Lullwick knows is an error, never an empty reading.
std::variant<savedreading::SavedContent, int> loadReading(const AssertionSource& source,
                                                          const std::optional<std::string>& inputPath,
                                                          bool entries = true) {
    if (inputPath) {
        auto file = readInput(*inputPath);
        if (!file) return readFailure(file.error());
        auto reading = savedreading::read(std::move(file).value(), *inputPath, savedreading::savedReaders(), entries);
        if (!reading) {
            writeLine(stderr, "lullwick-report: " + text::shown(*inputPath) + ": " + reading.error().message);
            return kExitFailure;
        }
        return std::move(reading).value();
    }
    auto fetched = source.readAssertions();
    if (!fetched) return readingFailure(fetched.error().message);
    return savedreading::SavedContent{std::move(fetched).value(), std::nullopt};
}

// One lookup per distinct "Created for" process, as a refresh does.
ResolvedNames resolveCreatedForNames(const AssertionSource& source, const AssertionsSnapshot& snapshot) {
    ResolvedNames names;
    for (Pid pid : snapshot.createdForPIDs()) {
        if (auto name = source.lookUpName(pid)) names.emplace(pid, std::move(*name));
    }
    return names;
}

// What the JSON names as the reading's source: the saved file, or the live reading.
std::string sourceName(const Options& options, const AssertionsSnapshot& snapshot) {
    if (!options.inputPath) return std::string(snapshot.words->texts.liveSourceName);
    if (*options.inputPath == "-") return "standard input";
    return savedreading::fileName(*options.inputPath);
}

bool wantsJson(const Options& options) { return options.format == Format::json; }

int runSummary(const Options& options) {
    const auto source = defaultAssertionSource();
    const AssertionSource& service = *source;
    auto loaded = loadReading(service, options.inputPath);
    if (auto* status = std::get_if<int>(&loaded)) return *status;
    auto& snapshot = std::get<savedreading::SavedContent>(loaded).snapshot;
    // A saved listing may come from another machine: its PIDs name nothing here.
    const ResolvedNames names = options.inputPath ? ResolvedNames{} : resolveCreatedForNames(service, snapshot);
    if (wantsJson(options)) return printReport(jsonreports::summary(snapshot, names, sourceName(options, snapshot)));
    return printReportFrom([&](const TextSink& sink) { SummaryClipboard::write(snapshot, names, {}, sink); });
}

int runDetails(const Options& options) {
    const auto source = defaultAssertionSource();
    const AssertionSource& service = *source;
    // The text Details print the raw listings only; the JSON lists the entries too.
    auto loaded = loadReading(service, options.inputPath, wantsJson(options));
    if (auto* status = std::get_if<int>(&loaded)) return *status;
    const savedreading::SavedContent& content = std::get<savedreading::SavedContent>(loaded);

    std::string settings;
    if (options.settingsPath) {
        auto read = readInput(*options.settingsPath);
        if (!read) return readFailure(read.error());
        settings = text::decodeUtf8Lossy(std::move(read).value().bytes);
    } else if (content.settings) {
        settings = *content.settings;  // a saved report brings its own
    } else {
        settings = service.readSettings();
    }  // A failed settings listing shows as no output, as in the window.

    const auto& snapshot = content.snapshot;
    if (wantsJson(options)) {
        return printReport(jsonreports::details(snapshot, settings, sourceName(options, snapshot)));
    }
    return printReportFrom(
        [&](const TextSink& sink) { DetailsClipboard::write(&snapshot, settings, *snapshot.words, sink); });
}

int runRestart(const Options& options) {
    const auto source = defaultRestartSource();
    const std::optional<AssertionsSnapshot> listing = source->readListing();
    const auto apps = runningRegularApplications(*defaultWorkspace());
    RestartAnalysis analysis = source->analyze(listing, apps);
    if (options.decode) analysis = source->readPreviousShutdown(analysis);
    if (wantsJson(options)) return printReport(jsonreports::restart(analysis));
    return printReport(RestartClipboard::text(analysis));
}

// A time of --since or --until, in the user's own zone.
std::variant<std::optional<Timestamp>, int> historyTime(const std::optional<std::string>& value, std::string_view option) {
    if (!value) return std::optional<Timestamp>{};
    if (const std::optional<Timestamp> t = parseLocalDateTime(*value)) return std::optional<Timestamp>(*t);
    return usageError(std::string(option) + " needs a time as YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS, not '" +
                      text::shown(*value) + "'");
}

int runHistory(const Options& options) {
    HistoryQuery query;
    query.now = std::chrono::system_clock::now();
    const auto since = historyTime(options.since, "--since");
    if (const int* status = std::get_if<int>(&since)) return *status;
    const auto until = historyTime(options.until, "--until");
    if (const int* status = std::get_if<int>(&until)) return *status;
    query.since = std::get<std::optional<Timestamp>>(since);
    query.until = std::get<std::optional<Timestamp>>(until);
    if (query.since && query.until && *query.until <= *query.since) return usageError("--until must come after --since");
    query.currentBoot = options.boot;
    query.directory = options.directory.value_or("");
    query.file = options.file.value_or("");
    const auto source = defaultHistorySource();
    auto reading = source->read(query);
    if (!reading) return readingFailure(reading.error().message);
    const HistoryStory story = tellHistory(reading.value());
    if (wantsJson(options)) return printReport(historyreport::json(story));
    return printReport(historyreport::text(story));
}

// What Ctrl+C, a kill or a closed terminal ends: the handler only wakes the watch and
// a write that waits for room.
std::atomic<ChangeWatch*> g_watch{nullptr};
std::atomic<WatchInterrupt*> g_ending{nullptr};

void endWatch(int) {
    if (WatchInterrupt* ending = g_ending.load()) ending->interrupt();
    if (ChangeWatch* watch = g_watch.load()) watch->interrupt();
}

// A watch's standard output, written with poll and write rather than stdio: a pipe that
// is full and never read holds the watch only until it is asked to end, and nothing is
// left buffered for the exit to write. A reader that went away (EPIPE, or the pipe's
// POLLERR) ends the watch quietly, as that reader asked; any other error is said.
class WatchOutput {
public:
    explicit WatchOutput(const WatchInterrupt& ending) : m_ending(ending) {}

    // Text plus a final line feed only when it lacks one; false when the watch is to end.
    bool line(std::string_view text) {
        if (!write(text)) return false;
        return (!text.empty() && text.back() == '\n') || write("\n");
    }
    // Whoever read the output has gone, seen without writing.
    static bool readerGone() {
        pollfd output{STDOUT_FILENO, 0, 0};
        return ::poll(&output, 1, 0) > 0 && (output.revents & (POLLERR | POLLHUP)) != 0;
    }
    // The exit status once it ended: a failed write is a failure.
    int status() const { return m_status; }

private:
    bool write(std::string_view text) {
        while (!text.empty()) {
            if (m_ending.interrupted()) return false;
            pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {m_ending.fd(), POLLIN, 0}};
            if (::poll(fds, m_ending.fd() >= 0 ? 2 : 1, -1) < 0) {
                if (errno == EINTR) continue;
                return failed(errno);
            }
            if (fds[0].revents & POLLNVAL) return failed(EBADF);
            if (fds[0].revents & (POLLERR | POLLHUP)) return false;
            if (!(fds[0].revents & POLLOUT)) continue;
            // No more than a pipe with room takes at once, so the write itself never waits.
            const ssize_t written = ::write(STDOUT_FILENO, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF));
            if (written < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return errno == EPIPE ? false : failed(errno);
            }
            text.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }
    bool failed(int error) {
        writeLine(stderr, std::string("lullwick-report: cannot write the report: ") + std::strerror(error));
        m_status = kExitFailure;
        return false;
    }

    const WatchInterrupt& m_ending;
    int m_status = kExitOK;
};

int runWatch(const Options& options) {
    using Clock = std::chrono::steady_clock;
    const auto source = defaultAssertionSource();
    const std::unique_ptr<ChangeWatch> watch = defaultChangeWatch();
    WatchInterrupt ending;
    g_ending.store(&ending);
    g_watch.store(watch.get());
    struct sigaction handler {};
    handler.sa_handler = endWatch;
    sigemptyset(&handler.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signalNumber, &handler, nullptr);
    // A write to a closed pipe fails with EPIPE instead of ending the process unannounced.
    ::signal(SIGPIPE, SIG_IGN);
    WatchOutput out(ending);

    // Followed before the first reading: what changes while it is read or written out is
    // signed, and read again.
    watch->subscribe();
    auto first = source->readAssertions();
    if (!first) return readingFailure(first.error().message);
    AssertionsSnapshot shown = std::move(first).value();
    const Words& words = *shown.words;
    const std::string sourceName(words.texts.liveSourceName);
    const bool json = wantsJson(options);
    if (json) {
        if (!out.line(jsonreports::watchEvent(shown, "reading", {}, sourceName))) return out.status();
    } else {
        if (!out.line(SummaryClipboard::text(shown, resolveCreatedForNames(*source, shown))) ||
            !out.line(words.texts.watchStarted)) {
            return out.status();
        }
    }
    // The watch's own news, in the text only.
    const auto notice = [&](const std::string& line) { return json || out.line(line); };
    const auto now = [] { return std::chrono::system_clock::now(); };

    // What was last said: the sources not watched, the sources not read (the summary said
    // the first), a reading that failed.
    std::vector<std::string> unwatched;
    std::vector<std::string> unseen = shown.unseen;
    std::optional<std::string> failure;
    // Readings in a row that missed a source or failed: read again unasked, on a back-off.
    int missed = unseen.empty() ? 0 : 1;
    constexpr Clock::time_point kNever = Clock::time_point::max();
    Clock::time_point rereadAt = missed > 0 ? Clock::now() + watchchanges::rereadDelay(missed) : kNever;
    for (;;) {
        // Woken each second at least, to see whether its reader is still there.
        std::chrono::milliseconds limit(1000);
        if (rereadAt != kNever) {
            limit = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(rereadAt - Clock::now()),
                               std::chrono::milliseconds(0), limit);
        }
        const ChangeWatch::Outcome outcome = watch->waitForChange(limit);
        if (outcome == ChangeWatch::Outcome::interrupted || WatchOutput::readerGone()) return out.status();
        // A source the watch lost, or found again, is said once.
        if (std::vector<std::string> nowUnwatched = watch->unwatched(); nowUnwatched != unwatched) {
            unwatched = std::move(nowUnwatched);
            if (!notice(watchchanges::unwatchedLine(unwatched, words, now()))) return out.status();
        }
        if (outcome != ChangeWatch::Outcome::changed && Clock::now() < rereadAt) continue;

        auto next = source->readAssertions();
        const Timestamp readAt = now();
        ++missed;
        rereadAt = Clock::now() + watchchanges::rereadDelay(missed);
        if (!next) {
            // Said once, however often it is tried again.
            if (next.error().message != failure) {
                failure = next.error().message;
                if (!notice(watchchanges::noticeLine(text::shown(*failure, text::kShownLineBytes), readAt))) {
                    return out.status();
                }
            }
            continue;
        }
        AssertionsSnapshot reading = std::move(next).value();
        if (reading.unseen.empty()) {
            missed = 0;
            rereadAt = kNever;
        }
        // A source not read keeps its rows as last read: none is said to be let go.
        AssertionsSnapshot compared = watchchanges::withUnreadKept(shown, reading);
        const watchchanges::Changes changes = watchchanges::between(shown, compared);
        const bool sourcesNews = reading.unseen != unseen || failure;
        failure.reset();
        if (json) {
            if ((!changes.empty() || reading.unseen != unseen) &&
                !out.line(jsonreports::watchEvent(reading, "changed", changes, sourceName))) {
                return out.status();
            }
        } else {
            if (sourcesNews && !notice(watchchanges::unreadLine(reading.unseen, words, readAt))) return out.status();
            for (const Assertion* row : changes.released) {
                if (!out.line(watchchanges::releasedLine(*row, words, readAt))) return out.status();
            }
            for (const Assertion* row : changes.added) {
                if (!out.line(watchchanges::addedLine(*row, words, readAt))) return out.status();
            }
        }
        unseen = std::move(reading.unseen);
        shown = std::move(compared);
    }
}

// The recorder that a stop ends; the handler only asks it to.
std::atomic<Recorder*> g_recorder{nullptr};

void endRecording(int) {
    if (Recorder* recorder = g_recorder.load()) recorder->stop();
}

int runRecord(const Options& options) {
    Recorder::Settings settings;
    if (options.idleNotice) settings.idleNotice = *options.idleNotice;
    auto made = defaultRecorder(settings);
    if (auto* none = std::get_if<NoRecorder>(&made)) {
        writeLine(stderr, "lullwick-report: " + none->why);
        return kExitUsage;
    }
    const std::unique_ptr<Recorder> recorder = std::move(std::get<std::unique_ptr<Recorder>>(made));
    g_recorder.store(recorder.get());
    struct sigaction ending {};
    ending.sa_handler = endRecording;
    sigemptyset(&ending.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signalNumber, &ending, nullptr);
    const int status = recorder->run();
    g_recorder.store(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Ctrl-C or a kill during a decode leaves no private folder and no tool behind.
    lullwick::signalcleanup::installHandlers();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParseOutcome outcome = parseArguments(args);
    if (std::holds_alternative<HelpRequest>(outcome)) {
        writeAll(stdout, kUsage);
        return std::fflush(stdout) == 0 ? kExitOK : kExitFailure;
    }
    if (const auto* error = std::get_if<UsageError>(&outcome)) return usageError(error->message);

    const auto& options = std::get<Options>(outcome);
    switch (options.command) {
        case Command::summary:
            return runSummary(options);
        case Command::details:
            return runDetails(options);
        case Command::restart:
            return runRestart(options);
        case Command::watch:
            return runWatch(options);
        case Command::record:
            return runRecord(options);
        case Command::history:
            return runHistory(options);
    }
    return kExitFailure;
}

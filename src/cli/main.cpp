// lullwick-report: prints the text that Copy puts on the clipboard, for Terminal and
// SSH users. The window application itself takes no arguments.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "assertions/PMSetService.h"
#include "platform/SignalCleanup.h"
#include "platform/Text.h"
#include "platform/Workspace.h"
#include "reports/Clipboards.h"
#include "reports/RestartPresentation.h"
#include "restart/RestartBlockerService.h"
#include "restart/RunningApps.h"
#include "sources/DefaultSource.h"

namespace {

using namespace lullwick;

constexpr int kExitOK = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage =
    "Usage: lullwick-report COMMAND [OPTIONS]\n"
    "\n"
    "Prints the text Lullwick's Copy button gives for one tab.\n"
    "\n"
    "Commands:\n"
    "  summary [--input FILE]                    what is keeping the computer awake\n"
    "  details [--input FILE] [--settings FILE]  the raw pmset listings\n"
    "  restart [--decode]                        what may be holding up a restart\n"
    "\n"
    "Options:\n"
    "  --input FILE     read a saved 'pmset -g assertions' listing instead of running pmset\n"
    "  --settings FILE  read a saved 'pmset -g' listing instead of running pmset\n"
    "  --decode         also decode the latest shutdown stall report\n"
    "  -h, --help       show this help\n"
    "\n"
    "FILE may be - for standard input. Exit status: 0 done, 1 failed, 2 usage error.\n";

enum class Command { summary, details, restart };

struct Options {
    Command command = Command::summary;
    std::optional<std::string> inputPath;
    std::optional<std::string> settingsPath;
    bool decode = false;
};

struct UsageError {
    std::string message;
};
struct HelpRequest {};

using ParseOutcome = std::variant<Options, UsageError, HelpRequest>;

bool isHelpFlag(std::string_view arg) { return arg == "-h" || arg == "--help"; }

ParseOutcome parseArguments(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError{"missing command"};
    if (isHelpFlag(args[0])) return HelpRequest{};

    Options options;
    if (args[0] == "summary") {
        options.command = Command::summary;
    } else if (args[0] == "details") {
        options.command = Command::details;
    } else if (args[0] == "restart") {
        options.command = Command::restart;
    } else {
        return UsageError{"unknown command '" + args[0] + "'"};
    }

    const bool readsListings = options.command != Command::restart;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (isHelpFlag(arg)) return HelpRequest{};

        std::optional<std::string>* pathOption = nullptr;
        if (arg == "--input" && readsListings) {
            pathOption = &options.inputPath;
        } else if (arg == "--settings" && options.command == Command::details) {
            pathOption = &options.settingsPath;
        } else if (arg == "--decode" && options.command == Command::restart) {
            if (options.decode) return UsageError{"--decode given twice"};
            options.decode = true;
            continue;
        } else {
            return UsageError{"unknown option '" + arg + "' for " + args[0]};
        }

        if (pathOption->has_value()) return UsageError{arg + " given twice"};
        if (i + 1 >= args.size()) return UsageError{arg + " needs a FILE"};
        *pathOption = args[++i];
    }

    // Standard input can be read only once.
    if (options.inputPath == "-" && options.settingsPath == "-") {
        return UsageError{"only one of --input and --settings can read standard input"};
    }
    return options;
}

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

struct FileContents {
    std::string bytes;
    Timestamp modified;
};

struct ReadError {
    std::string path;
    int error = 0;
};

// `sizeHint`: the file's size when known, so the text is allocated once at its size
// instead of growing (and briefly doubling) as it is read.
std::variant<FileContents, ReadError> readAllFrom(int fd, const std::string& path, std::size_t sizeHint = 0) {
    std::string bytes;
    if (sizeHint > 0) bytes.reserve(sizeHint);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return ReadError{path, errno};
        }
    }
    return FileContents{std::move(bytes), std::chrono::system_clock::now()};
}

// The modification time of a stat record: POSIX names it st_mtim, macOS st_mtimespec.
template <typename Stat>
timespec modificationTime(const Stat& info) {
    if constexpr (requires { info.st_mtim; }) {
        return info.st_mtim;
    } else {
        return info.st_mtimespec;
    }
}

// A saved listing: the bytes, and the file's modification time as its capture time
// (now for standard input).
std::variant<FileContents, ReadError> readListing(const std::string& path) {
    if (path == "-") return readAllFrom(STDIN_FILENO, path);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ReadError{path, errno};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return ReadError{path, error};
    }
    const std::size_t size = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    auto result = readAllFrom(fd, path, size);
    ::close(fd);
    if (auto* contents = std::get_if<FileContents>(&result)) {
        const timespec modified = modificationTime(info);
        const auto sinceEpoch =
            std::chrono::seconds(modified.tv_sec) + std::chrono::nanoseconds(modified.tv_nsec);
        contents->modified =
            Timestamp(std::chrono::duration_cast<Timestamp::duration>(sinceEpoch));
    }
    return result;
}

int readFailure(const ReadError& error) {
    writeLine(stderr, "lullwick-report: cannot read " + error.path + ": " + std::strerror(error.error));
    return kExitFailure;
}

int readingFailure(const std::string& message) {
    writeLine(stderr, message);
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

// The assertion listing from a file, or the live reading (pmset on macOS, the desktop's
// services on Linux). Saved text is read like the tool's own output: bytes that are not
// UTF-8 become U+FFFD, the rest is kept.
// `entries`: false when only the raw text is wanted (the Details), which spares
// reading millions of entries out of a big saved listing for nothing.
std::variant<AssertionsSnapshot, int> loadSnapshot(const AssertionSource& source,
                                                  const std::optional<std::string>& inputPath,
                                                  bool entries = true) {
    if (inputPath) {
        auto read = readListing(*inputPath);
        if (auto* error = std::get_if<ReadError>(&read)) return readFailure(*error);
        auto& contents = std::get<FileContents>(read);
        std::string listing = text::decodeUtf8Lossy(std::move(contents.bytes));
        if (!entries) {
            AssertionsSnapshot snapshot;
            snapshot.capturedAt = contents.modified;
            snapshot.rawOutput = std::move(listing);
            return snapshot;
        }
        return PMSetService::parse(std::move(listing), contents.modified);
    }
    auto fetched = source.readAssertions();
    if (!fetched) return readingFailure(fetched.error());
    return std::move(fetched).value();
}

// One lookup per distinct "Created for" process, as a refresh does.
ResolvedNames resolveCreatedForNames(const AssertionSource& source, const AssertionsSnapshot& snapshot) {
    ResolvedNames names;
    for (Pid pid : snapshot.createdForPIDs()) {
        if (auto name = source.lookUpName(pid)) names.emplace(pid, std::move(*name));
    }
    return names;
}

// A saved listing is always read as pmset's; only the live reading needs a source.
std::shared_ptr<AssertionSource> sourceFor(const Options& options) {
    if (options.inputPath) return std::make_shared<PMSetService>();
    return defaultAssertionSource();
}

int runSummary(const Options& options) {
    const auto source = sourceFor(options);
    const AssertionSource& service = *source;
    auto loaded = loadSnapshot(service, options.inputPath);
    if (auto* status = std::get_if<int>(&loaded)) return *status;
    auto& snapshot = std::get<AssertionsSnapshot>(loaded);
    // The Summary reads only the entries; the raw text goes before the report is made.
    std::string().swap(snapshot.rawOutput);
    // A saved listing may come from another machine: its PIDs name nothing here.
    const ResolvedNames names = options.inputPath ? ResolvedNames{} : resolveCreatedForNames(service, snapshot);
    return printReportFrom([&](const TextSink& sink) { SummaryClipboard::write(snapshot, names, {}, sink); });
}

int runDetails(const Options& options) {
    const auto source = sourceFor(options);
    const AssertionSource& service = *source;
    // The Details print the raw listings only.
    auto loaded = loadSnapshot(service, options.inputPath, false);
    if (auto* status = std::get_if<int>(&loaded)) return *status;

    std::string settings;
    if (options.settingsPath) {
        auto read = readListing(*options.settingsPath);
        if (auto* error = std::get_if<ReadError>(&read)) return readFailure(*error);
        settings = text::decodeUtf8Lossy(std::move(std::get<FileContents>(read).bytes));
    } else {
        settings = service.readSettings();
    }  // A failed settings listing shows as no output, as in the window.

    const auto& snapshot = std::get<AssertionsSnapshot>(loaded);
    return printReportFrom([&](const TextSink& sink) { DetailsClipboard::write(&snapshot, settings, sink); });
}

int runRestart(const Options& options) {
    // Where the system keeps records of its own (Linux), they are what is read.
    if (const auto source = defaultRestartSource()) {
        const auto apps = runningRegularApplications(*defaultWorkspace());
        RestartAnalysis analysis = source->analyze(apps);
        if (options.decode) analysis = source->readPreviousShutdown(analysis);
        return printReport(RestartClipboard::text(analysis));
    }
    const PMSetService pmset;
    std::optional<AssertionsSnapshot> snapshot;
    // Without a listing the analysis simply has less evidence.
    if (auto fetched = pmset.fetchAssertions()) snapshot = std::move(fetched).value();

    const auto apps = runningRegularApplications(*defaultWorkspace());
    const RestartBlockerService service;
    RestartAnalysis analysis = service.analyze(snapshot, apps);
    if (options.decode && analysis.stallReportPath) {
        analysis.decodedStallProcess = service.decodeStallReport(*analysis.stallReportPath)
                                           .value_or(std::string(restartpresentation::kDecodeFailedMessage));
    }
    return printReport(RestartClipboard::text(analysis));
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
    }
    return kExitFailure;
}

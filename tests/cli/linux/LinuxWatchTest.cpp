// `lullwick-report watch` against the real logind and gnome-session: it prints the
// reading, then a line for each lock taken or let go as it happens, until Ctrl+C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "../../tools/SchemaCheck.h"
#include "base/Text.h"
#include "support/RealDesktopTest.h"

namespace lullwick {
namespace {

using namespace std::chrono_literals;

// `lullwick-report watch ARGS` running, its output read line by line as it comes, its
// errors kept.
class Watching {
public:
    // `pipeBytes`: the output pipe made to hold only that much (at least a page).
    explicit Watching(std::vector<std::string> arguments, int pipeBytes = 0) {
        int out[2];
        int err[2];
        if (::pipe(out) != 0) return;
        if (::pipe(err) != 0) return;
        if (pipeBytes > 0) ::fcntl(out[1], F_SETPIPE_SZ, pipeBytes);
        std::vector<std::string> all = {"/usr/bin/env", "TZ=UTC", "LC_ALL=en_US.UTF-8", LULLWICK_REPORT_PATH, "watch"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
        ::fcntl(m_out, F_SETFL, O_NONBLOCK);
    }
    ~Watching() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }

    // The first line from here on that holds `text`, or empty after `limit`.
    std::string lineWith(const std::string& text, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            for (std::size_t end; (end = m_buffer.find('\n')) != std::string::npos;) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                m_seen.push_back(line);
                if (text::contains(line, text)) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || m_out < 0) return {};
            pollfd ready{m_out, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(left.count()));
            char chunk[4096];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n > 0) m_buffer.append(chunk, static_cast<std::size_t>(n));
            if (n == 0) return {};
        }
    }
    const std::vector<std::string>& seen() const { return m_seen; }
    std::string seenText() const { return text::join(m_seen, "\n"); }
    // The lines seen so far that hold `text`.
    int linesWith(const std::string& text) const {
        int count = 0;
        for (const std::string& line : m_seen) count += text::contains(line, text);
        return count;
    }

    // True once its pipe holds all it can, unread: the watch then waits to write more.
    bool pipeFull(int bytes) const {
        for (int i = 0; i < 1000; ++i) {
            int held = 0;
            if (::ioctl(m_out, FIONREAD, &held) == 0 && held >= bytes) return true;
            ::usleep(10000);
        }
        return false;
    }

    // Stops reading, as `head -n 1` does once it has its line.
    void closeOutput() {
        ::close(m_out);
        m_out = -1;
    }
    // How it ended after `signalNumber` (0: none sent), or -1 if it did not within `limit`.
    int endsWith(int signalNumber, std::chrono::milliseconds limit = 5s) {
        if (signalNumber != 0) ::kill(m_pid, signalNumber);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            ::usleep(10000);
        }
        return -1;
    }
    // What it wrote on standard error, once it has ended.
    std::string errors() {
        std::string all;
        char chunk[4096];
        for (ssize_t n; (n = ::read(m_err, chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<std::size_t>(n));
        return all;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_buffer;
    std::vector<std::string> m_seen;
};

using WatchRealServices = testsupport::RealDesktopTest;

TEST_F(WatchRealServices, SaysEachLockTakenAndLetGoUntilCtrlC) {
    Watching watch({});
    ASSERT_NE(watch.lineWith("Watching for changes. Press Ctrl+C to stop."), "") << text::join(watch.seen(), "\n");
    EXPECT_NE(text::join(watch.seen(), "\n").find("Nothing the power services list is preventing this computer from sleeping."), std::string::npos)
        << text::join(watch.seen(), "\n");

    // logind sends no signal: its poll finds the lock.
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    const std::string taken = watch.lineWith("Photo backup");
    EXPECT_TRUE(text::endsWith(taken, "  + Photo backup is now blocking idle system sleep and all system sleep: "
                                      "\u201cCopying 40 GB to the NAS\u201d"))
        << taken;
    EXPECT_EQ(taken.size() - std::string("  + Photo backup").size(), std::string("10:42:07").size() +
              std::string(" is now blocking idle system sleep and all system sleep: \u201cCopying 40 GB to the NAS\u201d").size())
        << "a time of day first: " << taken;

    // GNOME signals its own.
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing Big Buck Bunny", "idle"));
    const std::string gnome = watch.lineWith("Playing Big Buck Bunny");
    EXPECT_NE(gnome.find(" is now blocking idle system sleep and display sleep: "), std::string::npos) << gnome;

    ASSERT_TRUE(m_logind.release("Photo backup"));
    EXPECT_TRUE(text::endsWith(watch.lineWith("released"), "  \u2212 Photo backup released its lock"))
        << text::join(watch.seen(), "\n");

    const int status = watch.endsWith(SIGINT);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(WatchRealServices, JsonIsOneDocumentALineWithTheRowsAddedAndReleased) {
    Watching watch({"--format", "json"});
    std::vector<std::string> lines;
    const std::string first = watch.lineWith("\"event\"");
    lines.push_back(first);
    // Must stop here when no line came, since parsing an empty string throws.
    ASSERT_NE(first, "");
    const nlohmann::json reading = nlohmann::json::parse(first);
    EXPECT_EQ(reading["event"], "reading");
    EXPECT_EQ(reading["report"], "summary");
    EXPECT_EQ(reading["added"], nlohmann::json::array());

    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    lines.push_back(watch.lineWith("Photo backup"));
    const nlohmann::json changed = nlohmann::json::parse(lines.back());
    EXPECT_EQ(changed["event"], "changed");
    // Checked before indexing, because reading past the end of a const array is undefined.
    ASSERT_EQ(changed["added"].size(), 1u);
    EXPECT_EQ(changed["added"][0]["processName"], "Photo backup");
    EXPECT_EQ(changed["added"][0]["name"], "Copying 40 GB to the NAS");
    EXPECT_EQ(changed["released"], nlohmann::json::array());
    EXPECT_EQ(changed["kinds"][0]["blocked"], true);

    ASSERT_TRUE(m_logind.release("Photo backup"));
    // The opening brace matches only a list with a row in it; an empty one prints as [].
    lines.push_back(watch.lineWith("\"released\":[{"));
    const nlohmann::json released = nlohmann::json::parse(lines.back());
    EXPECT_EQ(released["released"][0]["processName"], "Photo backup");
    EXPECT_EQ(released["kinds"][0]["blocked"], false);
    EXPECT_EQ(WEXITSTATUS(watch.endsWith(SIGTERM)), 0);

    // Each line is a summary document as the schema has it.
    testing::SchemaCheck check;
    // Comes last so that a machine without the checker still runs all the checks above.
    if (const std::string why = check.unavailable(); !why.empty()) GTEST_SKIP() << why;
    // One string per line, empty when there is no problem: three lines must give three empty
    // strings.
    EXPECT_EQ(check.problems(lines), std::vector<std::string>(lines.size()));
}

TEST_F(WatchRealServices, EndsQuietlyWhenItsReaderGoesAway) {
    Watching watch({});
    ASSERT_NE(watch.lineWith("Watching for changes."), "");
    // This was the pipe's only read end, so the child's next write fails. The GNOME lock below
    // gives it something to write.
    watch.closeOutput();
    // The next line has nobody to read it: the watch ends there, with no complaint.
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing", "idle"));
    // No signal is sent, so the program must end by itself; dying of SIGPIPE would fail the next
    // check.
    const int status = watch.endsWith(0);
    ASSERT_TRUE(WIFEXITED(status)) << "still running, or ended by a signal: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A lock taken while the first reading is written out (here to a reader slow to start
// reading, whose pipe fills) is told once the reader reads: the watch follows the
// sources before that reading.
TEST_F(WatchRealServices, ALockTakenWhileTheFirstReadingIsWrittenIsTold) {
    // Rows enough that the summary overflows a one-page pipe.
    std::vector<std::string> apps;
    for (int i = 0; i < 6; ++i) apps.push_back("org.example.Long" + std::to_string(i));
    ASSERT_TRUE(m_gnome.holdAll(apps, std::string(700, 'x'), "idle"));
    constexpr int kPipeBytes = 4096;
    Watching watch({}, kPipeBytes);
    ASSERT_TRUE(watch.pipeFull(kPipeBytes)) << "the summary fits the pipe";

    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    ASSERT_NE(watch.lineWith("Watching for changes."), "") << watch.seenText();
    EXPECT_NE(watch.lineWith("+ Photo backup is now blocking", 4s), "") << watch.seenText();
}

// A source that stops answering for a while: gnome-session stopped where it is (as a
// session manager that hangs, so GetInhibitors times out), or the session bus gone.
enum class Fault { gnomeHangs, sessionBusGoes };
struct FaultCase {
    const char* name;
    Fault fault;
    bool json;
    std::string unseen;  // how the watch names what it could not read
    // What Videos inhibits: with suspend, gnome-session copies it into a logind lock of
    // its own, which is listed while its own list is not read.
    std::string inhibits;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class WatchRealServicesFaults : public testsupport::RealDesktopTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void apply(Fault fault) {
        if (fault == Fault::gnomeHangs) m_gnome.freeze();
        if (fault == Fault::sessionBusGoes) m_buses.stopSessionBus();
    }
};

// The watch says which source it could not read, and takes none of that source's locks
// for let go: they are not said to be released, in the text or the JSON.
TEST_P(WatchRealServicesFaults, ASourceNotReadIsNamedAndItsLocksAreNotSaidToBeReleased) {
    const FaultCase& c = GetParam();
    Watching watch(c.json ? std::vector<std::string>{"--format", "json"} : std::vector<std::string>{});
    ASSERT_NE(watch.lineWith(c.json ? "\"event\":\"reading\"" : "Watching for changes."), "");
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing Big Buck Bunny", c.inhibits));
    ASSERT_NE(watch.lineWith("Playing Big Buck Bunny"), "") << watch.seenText();

    apply(c.fault);
    // A lock of logind's, which still answers, brings a reading.
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    const std::string reading = watch.lineWith("Photo backup", 8s);
    ASSERT_NE(reading, "") << watch.seenText();
    if (c.json) {
        const nlohmann::json changed = nlohmann::json::parse(reading);
        EXPECT_EQ(changed["unseen"], nlohmann::json::array({c.unseen})) << reading;
        EXPECT_EQ(changed["released"], nlohmann::json::array()) << reading;
        ASSERT_EQ(changed["added"].size(), 1u) << reading;
    } else {
        const std::string notice = "Not read just now, their locks kept as last read and read again shortly: ";
        EXPECT_EQ(watch.linesWith(notice + c.unseen), 1) << watch.seenText();
    }
    // Nor later, while it is read again and still does not answer.
    EXPECT_EQ(watch.lineWith(c.json ? "\"released\":[{" : "released", 4s), "") << watch.seenText();
    EXPECT_EQ(watch.linesWith("Totem"), 1) << watch.seenText();
    if (!c.json) {
        EXPECT_EQ(watch.linesWith("  + "), 2) << "only Videos and logind's lock are new: " << watch.seenText();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WatchRealServicesFaults,
    // gnome-session ends with its bus, and its copy of the lock with it: that case holds
    // no copy that could be let go before the watch reads.
    ::testing::Values(FaultCase{"GnomeHangs", Fault::gnomeHangs, false, "GNOME session", "idle:suspend"},
                      FaultCase{"GnomeHangsJson", Fault::gnomeHangs, true, "GNOME session", "idle:suspend"},
                      FaultCase{"SessionBusGoes", Fault::sessionBusGoes, false, "the desktop session", "idle"},
                      FaultCase{"SessionBusGoesJson", Fault::sessionBusGoes, true, "the desktop session", "idle"}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the source answers again the watch reads it again by itself, soon, and a lock it
// let go of after that is told.
TEST_F(WatchRealServices, ASourceThatAnswersAgainIsReadAgainAndItsLaterReleaseTold) {
    Watching watch({});
    ASSERT_NE(watch.lineWith("Watching for changes."), "");
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing Big Buck Bunny", "idle:suspend"));
    ASSERT_NE(watch.lineWith("Playing Big Buck Bunny"), "") << watch.seenText();
    m_gnome.freeze();
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    ASSERT_NE(watch.lineWith("Not read just now", 8s), "") << watch.seenText();

    m_gnome.thaw();
    EXPECT_NE(watch.lineWith("Every source is read again.", 5s), "") << watch.seenText();
    ASSERT_TRUE(m_gnome.release("org.gnome.Totem"));
    EXPECT_TRUE(text::endsWith(watch.lineWith("released"), "  \u2212 org.gnome.Totem released its lock"))
        << watch.seenText();
    // Its locks were kept as last read: none was said to be new or let go in between.
    EXPECT_EQ(watch.linesWith("Totem"), 2) << watch.seenText();
}

// logind that hangs fails every reading; the watch says so once, not with every try, and
// says when it reads again.
TEST_F(WatchRealServices, ALogindThatHangsIsSaidOnceAndItsReturnToo) {
    Watching watch({});
    ASSERT_NE(watch.lineWith("Watching for changes."), "");
    m_logind.freeze();
    ASSERT_NE(watch.lineWith("didn\u2019t answer", 8s), "") << watch.seenText();
    watch.lineWith("no line expected", 6s);
    EXPECT_EQ(watch.linesWith("didn\u2019t answer"), 1) << watch.seenText();

    m_logind.thaw();
    EXPECT_NE(watch.lineWith("Every source is read again.", 20s), "") << watch.seenText();
}

// The reader of the watch's output, on private buses with stand-ins for the services:
// what matters here is the pipe, not what is read.
class WatchReader : public ::testing::Test {
protected:
    testsupport::LinuxBusFixture m_buses{
        {.logind = true, .gnome = true, .kde = testsupport::LinuxBusFixture::Kde::none}};
};

struct ReaderCase {
    const char* name;
    bool json;
    bool readsFirstLine;  // as `head -n 1`; else it reads nothing, as `true`
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class WatchReaderLeaves : public WatchReader, public ::testing::WithParamInterface<ReaderCase> {};

// A reader that goes away ends the watch within a second or so, though nothing changes,
// with no complaint and exit status 0.
TEST_P(WatchReaderLeaves, TheWatchEndsQuietlySoonWithoutAChange) {
    const ReaderCase& c = GetParam();
    Watching watch(c.json ? std::vector<std::string>{"--format", "json"} : std::vector<std::string>{});
    if (c.readsFirstLine) {
        ASSERT_NE(watch.lineWith(""), "");
    }
    watch.closeOutput();
    const int status = watch.endsWith(0, 3s);
    ASSERT_NE(status, -1) << "still running with nobody reading";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(watch.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Readers, WatchReaderLeaves,
                         ::testing::Values(ReaderCase{"HeadText", false, true}, ReaderCase{"HeadJson", true, true},
                                           ReaderCase{"TrueText", false, false}, ReaderCase{"TrueJson", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class WatchReaderStuck : public WatchReader, public ::testing::WithParamInterface<int> {};

// A pipe that is full and never read holds the watch in its write; Ctrl+C, a kill or a
// hang-up still ends it, as it ends a watch that waits.
TEST_P(WatchReaderStuck, ASignalEndsAWatchWhosePipeIsFull) {
    for (int i = 0; i < 20; ++i) {
        m_buses.addGnomeInhibitor("org.example.Long" + std::to_string(i), std::string(300, 'x'), 8);
    }
    constexpr int kPipeBytes = 4096;
    Watching watch({}, kPipeBytes);
    ASSERT_TRUE(watch.pipeFull(kPipeBytes)) << "the summary fits the pipe";
    const int status = watch.endsWith(GetParam(), 3s);
    ASSERT_NE(status, -1) << "still running after " << ::strsignal(GetParam());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, WatchReaderStuck, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace lullwick

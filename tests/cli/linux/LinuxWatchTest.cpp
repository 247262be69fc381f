// `lullwick-report watch` against the real logind and gnome-session: it prints the
// reading, then a line for each lock taken or let go as it happens, until Ctrl+C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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

// `lullwick-report watch ARGS` running, its output read line by line as it comes.
class Watching {
public:
    explicit Watching(std::vector<std::string> arguments) {
        int out[2];
        if (::pipe(out) != 0) return;
        std::vector<std::string> all = {"/usr/bin/env", "TZ=UTC", "LC_ALL=en_US.UTF-8", LULLWICK_REPORT_PATH, "watch"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
        ::fcntl(m_out, F_SETFL, O_NONBLOCK);
    }
    ~Watching() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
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

    // Stops reading, as `head -n 1` does once it has its line.
    void closeOutput() {
        ::close(m_out);
        m_out = -1;
    }
    // How it ended after `signalNumber` (0: none sent), or -1 if it did not within 5 s.
    int endsWith(int signalNumber) {
        if (signalNumber != 0) ::kill(m_pid, signalNumber);
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            ::usleep(10000);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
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
    ASSERT_NE(first, "");
    const nlohmann::json reading = nlohmann::json::parse(first);
    EXPECT_EQ(reading["event"], "reading");
    EXPECT_EQ(reading["report"], "summary");
    EXPECT_EQ(reading["added"], nlohmann::json::array());

    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    lines.push_back(watch.lineWith("Photo backup"));
    const nlohmann::json changed = nlohmann::json::parse(lines.back());
    EXPECT_EQ(changed["event"], "changed");
    ASSERT_EQ(changed["added"].size(), 1u);
    EXPECT_EQ(changed["added"][0]["processName"], "Photo backup");
    EXPECT_EQ(changed["added"][0]["name"], "Copying 40 GB to the NAS");
    EXPECT_EQ(changed["released"], nlohmann::json::array());
    EXPECT_EQ(changed["kinds"][0]["blocked"], true);

    ASSERT_TRUE(m_logind.release("Photo backup"));
    lines.push_back(watch.lineWith("\"released\":[{"));
    const nlohmann::json released = nlohmann::json::parse(lines.back());
    EXPECT_EQ(released["released"][0]["processName"], "Photo backup");
    EXPECT_EQ(released["kinds"][0]["blocked"], false);
    EXPECT_EQ(WEXITSTATUS(watch.endsWith(SIGTERM)), 0);

    // Each line is a summary document as the schema has it.
    testing::SchemaCheck check;
    if (const std::string why = check.unavailable(); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(check.problems(lines), std::vector<std::string>(lines.size()));
}

TEST_F(WatchRealServices, EndsQuietlyWhenItsReaderGoesAway) {
    Watching watch({});
    ASSERT_NE(watch.lineWith("Watching for changes."), "");
    watch.closeOutput();
    // The next line has nobody to read it: the watch ends there, with no complaint.
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing", "idle"));
    const int status = watch.endsWith(0);
    ASSERT_TRUE(WIFEXITED(status)) << "still running, or ended by a signal: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace lullwick

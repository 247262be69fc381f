// `lullwick-report record` as the user service runs it, against the real journald and
// logind in a mount namespace of their own: each start writes what is held, and a stop
// by SIGTERM (systemctl stop), SIGINT (Ctrl+C) or SIGHUP ends it cleanly.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Text.h"
#include "model/RecordFormat.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using namespace std::chrono_literals;
namespace format = recordformat;

class RecordRealServices : public ::testing::Test {
protected:
    void SetUp() override {
        if (m_logind.unavailable()) GTEST_SKIP() << *m_logind.unavailable();
        m_namespace.emplace(m_logind.pid());
        if (m_namespace->failure()) GTEST_SKIP() << *m_namespace->failure();
    }
    void TearDown() override { m_namespace.reset(); }

    std::vector<testsupport::JournalEntry> entries(std::string_view id) const {
        std::vector<testsupport::JournalEntry> all = testsupport::journalEntries("lullwick");
        std::erase_if(all, [&id](const testsupport::JournalEntry& entry) { return entry["MESSAGE_ID"] != id; });
        return all;
    }
    bool waitForEntries(std::string_view id, std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (entries(id).size() >= count) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    testsupport::LinuxBusFixture m_buses{{.logind = false, .gnome = false, .kde = testsupport::LinuxBusFixture::Kde::none}};
    testsupport::RealLogind m_logind{{}, testsupport::RealLogind::Polkit::none, {.journald = true}};
    std::optional<testsupport::InMountNamespace> m_namespace;
};

// How the program ended, or -1 when it did not within five seconds.
int endsAfter(pid_t pid, int signalNumber) {
    ::kill(pid, signalNumber);
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

TEST_F(RecordRealServices, EachStartWritesWhatIsHeldAndEachStopEndsItWithZero) {
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    std::size_t runs = 0;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(LULLWICK_REPORT_PATH, LULLWICK_REPORT_PATH, "record", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ++runs;
        ASSERT_TRUE(waitForEntries(format::kSnapshot, runs));
        const auto snapshots = entries(format::kSnapshot);
        EXPECT_EQ(snapshots.back()[std::string(format::kCause)], "start");
        EXPECT_EQ(snapshots.back()[std::string(format::kHeldCount)], "1");
        const int status = endsAfter(pid, signalNumber);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The journal writes what it was sent in its own time, after the recorder has ended.
        ASSERT_TRUE(waitForEntries(format::kStopped, runs));
        ASSERT_EQ(entries(format::kStopped).size(), runs);
    }
    // Each start listed the lock again, in a snapshot of its own.
    const auto held = entries(format::kHeld);
    ASSERT_EQ(held.size(), runs);
    EXPECT_NE(held[0][std::string(format::kSnapshotId)], held[1][std::string(format::kSnapshotId)]);
    for (const auto& entry : held) EXPECT_EQ(entry[std::string(format::kWho)], "Photo backup");
}

}  // namespace
}  // namespace lullwick

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RestartTestSupport.h"
#include "base/SignalCleanup.h"

extern char** environ;

namespace lullwick {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const std::string kProbe = LULLWICK_DECODE_PROBE_PATH;

// A started probe, killed and reaped if a test ends early.
class Probe {
public:
    explicit Probe(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{kProbe};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Whatever this test process ignores or blocks, the probe starts with defaults.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t both;
        sigemptyset(&both);
        sigaddset(&both, SIGINT);
        sigaddset(&both, SIGTERM);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &both);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (::posix_spawn(&m_pid, kProbe.c_str(), nullptr, &attributes, argv.data(), environ) != 0) m_pid = -1;
        posix_spawnattr_destroy(&attributes);
    }
    ~Probe() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }

    pid_t pid() const { return m_pid; }
    int wait() {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
};

bool appearsSoon(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

volatile std::sig_atomic_t g_hangups = 0;

// A signal that comes while a child is started and registered waits for the registration:
// held, it is not handled; let go, it is.
TEST(HeldSignals, ASignalThatComesWhileHeldIsHandledWhenLetGo) {
    struct sigaction counting {};
    counting.sa_handler = [](int) { g_hangups = g_hangups + 1; };
    sigemptyset(&counting.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGHUP, &counting, &previous), 0);
    g_hangups = 0;
    {
        const signalcleanup::HeldSignals held;
        ::raise(SIGHUP);
        EXPECT_EQ(g_hangups, 0);
    }
    EXPECT_EQ(g_hangups, 1);
    ::sigaction(SIGHUP, &previous, nullptr);
}

class DecodeInterrupted : public ::testing::TestWithParam<int> {};

TEST_P(DecodeInterrupted, LeavesNoFolderAndNoToolAndEndsByTheSignal) {
    const int signalNumber = GetParam();
    TempDir temporary;  // the user's temporary directory as the probe's service sees it
    TempDir scripts;
    const std::string started = scripts / "started";
    // The stand-in writes part of its report, says it is running (its process number,
    // renamed into place so it is never read half-written), then never finishes.
    const std::string script = scripts / "spindump.sh";
    writeFile(script, "printf 'Process: partial' > \"$4\"\n"
                      "echo $$ > '" + started + ".new'\n"
                      "mv '" + started + ".new' '" + started + "'\n"
                      "exec sleep 30\n");

    Probe probe({temporary.path(), script, "/reports/shutdown_stall_2026-05-18-151846_Mac.shutdownStall"});
    ASSERT_GT(probe.pid(), 0);
    ASSERT_TRUE(appearsSoon(started));
    const pid_t tool = std::stoi(readFile(started));

    // The decode is under way in its private folder.
    const std::vector<std::string> during = temporary.entries();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind("lullwick-decode-", 0), 0u) << during[0];

    ASSERT_EQ(::kill(probe.pid(), signalNumber), 0);
    const int status = probe.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), signalNumber);

    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
    EXPECT_TRUE(testing::processGroupEnds(tool));
}

// SIGHUP: the terminal was closed; SIGQUIT: Ctrl-\ pressed.
INSTANTIATE_TEST_SUITE_P(Signals, DecodeInterrupted, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                                 case SIGTERM: return std::string("SIGTERM");
                                 case SIGINT: return std::string("SIGINT");
                                 case SIGHUP: return std::string("SIGHUP");
                                 default: return std::string("SIGQUIT");
                             }
                         });

}  // namespace
}  // namespace lullwick

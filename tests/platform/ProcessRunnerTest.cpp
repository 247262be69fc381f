#include "platform/ProcessRunner.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace lullwick {
namespace {

namespace fs = std::filesystem;

class PosixProcessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lullwick-runner-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    ProcessResult sh(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"-c", script, "sh"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return m_runner.run("/bin/sh", arguments);
    }

    static std::size_t openDescriptorCount() {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
    }

    PosixProcessRunner m_runner;
    fs::path m_dir;
};

TEST_F(PosixProcessRunnerTest, StatusAndBothStreamsAreReported) {
    struct Case {
        std::string script;
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"printf 'hello\\n'", 0, "hello\n", ""},
        {"printf 'warning\\n' >&2", 0, "", "warning\n"},
        {"printf out; printf err >&2; exit 1", 1, "out", "err"},
        {"exit 3", 3, "", ""},
        {"exit 255", 255, "", ""},
        {"true", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ProcessResult result = sh(c.script);
        ASSERT_TRUE(result.launched()) << *result.launchError;
        EXPECT_EQ(result.exitStatus, c.status);
        EXPECT_EQ(result.standardOutput, c.out);
        EXPECT_EQ(result.standardError, c.err);
    }
}

TEST_F(PosixProcessRunnerTest, ChildKilledBySignalReportsTheSignal) {
    const ProcessResult result = sh("printf partial; kill -9 $$");
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, 9);
    EXPECT_EQ(result.standardOutput, "partial");
}

TEST_F(PosixProcessRunnerTest, LargeInterleavedOutputOnBothPipesArrivesWhole) {
    // Sixteen 1 MiB blocks on each pipe, alternating: far more than a pipe holds,
    // so reading one pipe to its end before the other would deadlock.
    const ProcessResult result = sh(
        "i=0; while [ $i -lt 16 ]; do "
        "head -c 1048576 /dev/zero | tr '\\000' o; "
        "head -c 1048576 /dev/zero | tr '\\000' e >&2; "
        "i=$((i+1)); done");
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, 0);
    constexpr std::size_t kSize = 16u << 20;
    ASSERT_EQ(result.standardOutput.size(), kSize);
    ASSERT_EQ(result.standardError.size(), kSize);
    EXPECT_EQ(std::count(result.standardOutput.begin(), result.standardOutput.end(), 'o'),
              static_cast<std::ptrdiff_t>(kSize));
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), 'e'),
              static_cast<std::ptrdiff_t>(kSize));
}

TEST_F(PosixProcessRunnerTest, BytesArriveRawEvenWhenNotUtf8) {
    const ProcessResult result = sh("printf 'a\\377\\376\\300\\200\\000z'; printf '\\355\\240\\200' >&2");
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.standardOutput, std::string("a\xff\xfe\xc0\x80\0z", 7));
    EXPECT_EQ(result.standardError, "\xed\xa0\x80");
}

TEST_F(PosixProcessRunnerTest, ArgumentsArePassedVerbatimWithoutAShell) {
    const std::vector<std::string> arguments = {
        "a b", "it's", "\"quoted\"", "$HOME", "*", "", "; rm -rf x", "\\n", "tab\there"};
    const ProcessResult result = sh("for a in \"$@\"; do printf '[%s]' \"$a\"; done", arguments);
    ASSERT_TRUE(result.launched());
    std::string expected;
    for (const auto& a : arguments) {
        expected += "[" + a + "]";
    }
    EXPECT_EQ(result.standardOutput, expected);

    // Not even the executable goes through a shell: printf gets its arguments as is.
    const ProcessResult direct = m_runner.run("/usr/bin/printf", {"%s|%s", "$(id)", "a;b"});
    ASSERT_TRUE(direct.launched());
    EXPECT_EQ(direct.standardOutput, "$(id)|a;b");
}

TEST_F(PosixProcessRunnerTest, EnvironmentIsInherited) {
    ASSERT_EQ(::setenv("LULLWICK_RUNNER_PROBE", "value with spaces", 1), 0);
    const ProcessResult result = sh("printf %s \"$LULLWICK_RUNNER_PROBE\"");
    ::unsetenv("LULLWICK_RUNNER_PROBE");
    EXPECT_EQ(result.standardOutput, "value with spaces");
}

TEST_F(PosixProcessRunnerTest, LaunchFailuresCarryTheSystemMessage) {
    const fs::path notExecutable = m_dir / "script";
    std::ofstream(notExecutable) << "#!/bin/sh\nexit 0\n";
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {(m_dir / "missing").string(), "No such file or directory"},
        {notExecutable.string(), "Permission denied"},
        // The path is used as given, never looked up on PATH.
        {"sh", "No such file or directory"},
    };
    for (const auto& [executable, message] : cases) {
        SCOPED_TRACE(executable);
        const ProcessResult result = m_runner.run(executable, {"-c", "exit 0"});
        ASSERT_FALSE(result.launched());
        EXPECT_EQ(*result.launchError, message);
        EXPECT_TRUE(result.standardOutput.empty());
        EXPECT_TRUE(result.standardError.empty());
    }
}

TEST_F(PosixProcessRunnerTest, NoDescriptorsLeakAcrossManyRuns) {
    const std::size_t before = openDescriptorCount();
    const std::string missing = (m_dir / "missing").string();
    for (int i = 0; i < 200; ++i) {
        if (i % 4 == 3) {
            EXPECT_FALSE(m_runner.run(missing, {}).launched());
        } else {
            EXPECT_EQ(sh("printf x; printf y >&2; exit 2").exitStatus, 2);
        }
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST_F(PosixProcessRunnerTest, ChildGetsNoDescriptorsBeyondWhatItInherits) {
    // Only 0, 1, 2 and whatever this process itself left inheritable may reach the
    // child; our own pipe ends are close-on-exec. The shell lists its own table from
    // a separate ls, so ls's descriptors stay out of the listing.
    std::set<std::string> expected = {"0", "1", "2"};
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const std::string name = entry.path().filename().string();
        const int fd = std::stoi(name);
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            expected.insert(name);
        }
    }
    const ProcessResult result = sh("ls /proc/$$/fd");
    ASSERT_TRUE(result.launched());
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    std::set<std::string> seen;
    for (const auto& line : text::splitLines(result.standardOutput)) {
        if (!line.empty()) {
            seen.insert(std::string(line));
        }
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(PosixProcessRunnerTest, RunsFromSeveralThreadsAtOnce) {
    constexpr int kThreads = 6;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const std::string tag = std::to_string(t) + ":" + std::to_string(i);
                const ProcessResult result = m_runner.run(
                    "/bin/sh", {"-c", "printf %s \"$1\"; printf %s \"$1\" >&2; exit $2", "sh", tag,
                                std::to_string(t)});
                if (result.standardOutput != tag || result.standardError != tag ||
                    result.exitStatus != t) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

TEST(DefaultProcessRunner, IsARealRunner) {
    const auto runner = defaultProcessRunner();
    ASSERT_NE(runner, nullptr);
    const ProcessResult result = runner->run("/bin/sh", {"-c", "printf ok"});
    EXPECT_EQ(result.standardOutput, "ok");
}

}  // namespace
}  // namespace lullwick

#include "base/ProcessRunner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../support/OpenDescriptors.h"
#include "../support/ProcessGroups.h"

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

    static std::size_t openDescriptorCount() { return testing::openDescriptorCount(); }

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

TEST_F(PosixProcessRunnerTest, ChildGetsOnlyItsThreeStandardStreams) {
    // A descriptor this process left inheritable, as careless library code may: the
    // child must not see it. The shell tries each of 0 to 9 (all a POSIX shell can name)
    // in a subshell of its own and prints those that are open.
    const int opened = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(opened, 0);
    const int stray = ::fcntl(opened, F_DUPFD, 9);
    ::close(opened);
    ASSERT_EQ(stray, 9) << "descriptor 9 was taken before the test";
    ASSERT_EQ(::fcntl(stray, F_GETFD) & FD_CLOEXEC, 0);
    const ProcessResult result =
        sh("for fd in 0 1 2 3 4 5 6 7 8 9; do if (eval \": <&$fd\") 2>/dev/null; then echo $fd; fi; done");
    ::close(stray);
    ASSERT_TRUE(result.launched());
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "0\n1\n2\n");
}

TEST_F(PosixProcessRunnerTest, ClosedStandardInputReadsAsEmpty) {
    // A program started with its stdin closed (as some launchers do): the child gets
    // /dev/null there, not a closed descriptor that its first open would take.
    const int savedStdin = ::dup(STDIN_FILENO);
    ASSERT_GE(savedStdin, 0);
    ::close(STDIN_FILENO);
    const ProcessResult result = sh("cat && echo end of input");
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    ASSERT_TRUE(result.launched()) << *result.launchError;
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "end of input\n");
}

TEST_F(PosixProcessRunnerTest, StandardInputIsStillInherited) {
    // A pipe on this process's stdin for the one run: the child reads from it.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int savedStdin = ::dup(STDIN_FILENO);
    ASSERT_GE(savedStdin, 0);
    ASSERT_EQ(::dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    ::close(fds[0]);
    ASSERT_EQ(::write(fds[1], "piped", 5), 5);
    ::close(fds[1]);
    const ProcessResult result = sh("cat");
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    EXPECT_EQ(result.standardOutput, "piped");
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

std::optional<pid_t> readPid(const fs::path& path) {
    std::ifstream in(path);
    long pid = 0;
    if (!(in >> pid) || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

TEST_F(PosixProcessRunnerTest, ToolsPastTheirLimitAreEndedWithEverythingTheyStarted) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::string script;  // $1: where it writes its process number first
    };
    const std::vector<Case> cases = {
        {"never exits", "echo $$ > \"$1\"; exec sleep 30"},
        {"ignores SIGTERM and SIGINT", "trap '' TERM INT; echo $$ > \"$1\"; while :; do sleep 1; done"},
        {"keeps printing", "echo $$ > \"$1\"; while :; do echo out; echo err >&2; done"},
        // The tool itself exits at once, but what it started keeps both pipes open.
        {"grandchild holds the pipes", "echo $$ > \"$1\"; sleep 30 & echo started; exit 0"},
        {"grandchild holds stderr only", "echo $$ > \"$1\"; sleep 30 >/dev/null & exit 0"},
    };
    const std::size_t descriptorsBefore = openDescriptorCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pidFile = m_dir / "pid";
        fs::remove(pidFile);
        RunOptions options;
        options.timeLimit = 300ms;
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult result = m_runner.run("/bin/sh", {"-c", c.script, "sh", pidFile.string()}, options);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        EXPECT_TRUE(result.launched());
        ASSERT_TRUE(result.timedOut());
        EXPECT_EQ(*result.timedOutAfter, 300ms);
        EXPECT_EQ(result.exitStatus, -1);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, "");
        // Far below the 30 s the tools would otherwise take.
        EXPECT_LT(elapsed, 10s);
        const auto group = readPid(pidFile);
        ASSERT_TRUE(group.has_value());
        EXPECT_TRUE(testing::processGroupEnds(*group)) << "still running: " << testing::runningMembersOf(*group).size();
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST_F(PosixProcessRunnerTest, RunsWithinTheirLimitAreUntouched) {
    RunOptions options;
    options.timeLimit = std::chrono::seconds(20);
    const ProcessResult result = m_runner.run("/bin/sh", {"-c", "printf out; printf err >&2; exit 3"}, options);
    ASSERT_TRUE(result.launched());
    EXPECT_FALSE(result.timedOut());
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.standardOutput, "out");
    EXPECT_EQ(result.standardError, "err");
}

TEST_F(PosixProcessRunnerTest, StandardOutputCanBeTakenPieceByPieceAsItArrives) {
    // The tool waits for a sign that its first piece arrived before it goes on, so
    // collecting everything until the end would never finish (the limit would).
    const fs::path seen = m_dir / "seen";
    std::vector<std::string> pieces;
    RunOptions options;
    options.timeLimit = std::chrono::seconds(20);
    options.onStandardOutput = [&](std::string_view piece) {
        if (pieces.empty()) std::ofstream(seen) << "x";
        pieces.emplace_back(piece);
    };
    const ProcessResult result = m_runner.run(
        "/bin/sh",
        {"-c",
         "printf first; while [ ! -e \"$1\" ]; do sleep 0.01; done; "
         "head -c 4194304 /dev/zero | tr '\\000' o; printf warn >&2",
         "sh", seen.string()},
        options);
    ASSERT_TRUE(result.launched());
    ASSERT_FALSE(result.timedOut());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "warn");
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front(), "first");
    std::string all;
    std::size_t largest = 0;
    for (const auto& piece : pieces) {
        all += piece;
        largest = std::max(largest, piece.size());
    }
    EXPECT_EQ(all, "first" + std::string(4u << 20, 'o'));
    // Bounded pieces: the whole output is never held at once.
    EXPECT_LE(largest, 65536u);
}

TEST_F(PosixProcessRunnerTest, AFailingReaderEndsTheRun) {
    const fs::path pidFile = m_dir / "pid";
    RunOptions options;
    options.timeLimit = std::chrono::seconds(20);
    options.onStandardOutput = [](std::string_view) { throw std::runtime_error("reader gave up"); };
    const std::size_t descriptorsBefore = openDescriptorCount();
    EXPECT_THROW(m_runner.run("/bin/sh", {"-c", "echo $$ > \"$1\"; printf x; exec sleep 30", "sh", pidFile.string()},
                              options),
                 std::runtime_error);
    const auto group = readPid(pidFile);
    ASSERT_TRUE(group.has_value());
    EXPECT_TRUE(testing::processGroupEnds(*group));
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

// A runner that answers at once, like the scripted ones of the service tests.
class AnsweringRunner final : public ProcessRunner {
public:
    ProcessResult run(const std::string&, const std::vector<std::string>&) override {
        ProcessResult result;
        result.standardOutput = "answer";
        result.standardError = "note";
        return result;
    }
};

TEST(ProcessRunnerOptions, ARunnerWithoutLimitsHandsItsOutputOverInOnePiece) {
    AnsweringRunner runner;
    std::vector<std::string> pieces;
    RunOptions options;
    options.timeLimit = std::chrono::milliseconds(1);
    options.onStandardOutput = [&](std::string_view piece) { pieces.emplace_back(piece); };
    ProcessRunner& base = runner;
    const ProcessResult result = base.run("/usr/bin/tool", {}, options);
    EXPECT_EQ(pieces, std::vector<std::string>{"answer"});
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "note");
    EXPECT_EQ(base.run("/usr/bin/tool", {}, RunOptions{}).standardOutput, "answer");
}

TEST(DidNotFinishText, NamesTheToolAndItsLimitInWholeSeconds) {
    using std::chrono::milliseconds;
    const std::vector<std::tuple<std::string, milliseconds, std::string>> cases = {
        {"pmset", milliseconds(20000), "pmset didn't finish within 20 seconds."},
        {"spindump", milliseconds(180000), "spindump didn't finish within 180 seconds."},
        {"log", milliseconds(60500), "log didn't finish within 61 seconds."},
        {"ps", milliseconds(300), "ps didn't finish within 1 second."},
    };
    for (const auto& [tool, limit, expected] : cases) {
        EXPECT_EQ(didNotFinishText(tool, limit), expected);
    }
}

TEST(DefaultProcessRunner, IsARealRunner) {
    const auto runner = defaultProcessRunner();
    ASSERT_NE(runner, nullptr);
    const ProcessResult result = runner->run("/bin/sh", {"-c", "printf ok"});
    EXPECT_EQ(result.standardOutput, "ok");
}

}  // namespace
}  // namespace lullwick

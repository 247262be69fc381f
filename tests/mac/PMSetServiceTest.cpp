#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "mac/AssertionKind.h"
#include "mac/PMSetService.h"
#include "PMSetTestSupport.h"

namespace lullwick {
namespace {

using testing::exited;
using testing::notLaunched;
using testing::CannedRunner;
using testing::someTime;
using namespace std::chrono_literals;

const std::vector<std::string> kAssertionArguments{"-g", "assertions"};
const char* const kOneEntry =
    "Listed by owning process:\n   pid 42(caffeinate): [0x1] 00:00:03 PreventSystemSleep\n";

TEST(PMSetErrorTest, UserTexts) {
    struct Row {
        PMSetError error;
        std::string text;
    };
    const std::vector<Row> rows{
        {PMSetError::nonZeroExit(1, ""), "pmset exited with status 1."},
        {PMSetError::nonZeroExit(1, "pmset: bad argument\n"),
         "pmset exited with status 1.\n\npmset: bad argument\n"},
        {PMSetError::nonZeroExit(2, "  two\nlines  \n"),
         "pmset exited with status 2.\n\n  two\nlines  \n"},
        {PMSetError::nonZeroExit(-9, ""), "pmset exited with status -9."},
        {PMSetError::nonZeroExit(-2147483647 - 1, ""),
         "pmset exited with status -2147483648."},
        {PMSetError::launchFailed("No such file or directory"),
         "Couldn't run pmset: No such file or directory"},
        {PMSetError::timedOut(std::chrono::seconds(20)), "pmset didn't finish within 20 seconds."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.error.userText(), row.text);
    }
    const PMSetError e = PMSetError::nonZeroExit(3, "err");
    EXPECT_EQ(e.value(), PMSetError::Case::nonZeroExit);
    EXPECT_EQ(e.status(), 3);
    EXPECT_EQ(e.text(), "err");
    EXPECT_NE(PMSetError::launchFailed("x"), PMSetError::nonZeroExit(0, "x"));
    EXPECT_EQ(PMSetError::timedOut(std::chrono::seconds(20)).value(), PMSetError::Case::timedOut);
    EXPECT_NE(PMSetError::timedOut(std::chrono::seconds(20)), PMSetError::timedOut(std::chrono::seconds(21)));
}

TEST(PMSetServiceTest, MissingExecutableIsALaunchFailureWithTheOSMessage) {
    if (std::filesystem::exists(PMSetService::executablePath)) {
        GTEST_SKIP() << PMSetService::executablePath << " exists on this machine";
    }
    const PMSetService service;  // the real runner
    const auto result = service.fetchAssertions();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().value(), PMSetError::Case::launchFailed);
    EXPECT_EQ(result.error().text(), std::strerror(ENOENT));
    EXPECT_EQ(result.error().userText(), "Couldn't run pmset: " + result.error().text());

    const auto settings = service.fetchSettings();
    ASSERT_FALSE(settings.ok());
    EXPECT_EQ(settings.error(), result.error());
}

struct ServiceFixture : ::testing::Test {
    std::shared_ptr<CannedRunner> runner = std::make_shared<CannedRunner>();
    std::vector<std::string> events;
    Timestamp clockValue = someTime(1'800'000'000);
    PMSetService service{runner, [this] {
                             events.push_back("clock");
                             return clockValue;
                         }};

    void SetUp() override { runner->events = &events; }
};

TEST_F(ServiceFixture, FetchAssertionsRunsPmsetAndParsesWithTheTimeAfterTheRun) {
    runner->answer(exited(0, kOneEntry));
    const auto result = service.fetchAssertions();
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(runner->calls.size(), 1u);
    EXPECT_EQ(runner->calls[0].executable, "/usr/bin/pmset");
    EXPECT_EQ(runner->calls[0].arguments, kAssertionArguments);
    EXPECT_EQ(events, (std::vector<std::string>{"run", "clock"}));

    const AssertionsSnapshot& s = result.value();
    EXPECT_EQ(s.capturedAt, clockValue);
    EXPECT_EQ(s.rawOutput(), kOneEntry);
    ASSERT_EQ(s.assertions.size(), 1u);
    EXPECT_EQ(s.assertions[0].pid, 42);
    EXPECT_TRUE(AssertionKind(s.assertions[0].type()).is(AssertionKind::Case::preventSystemSleep));
}

TEST_F(ServiceFixture, EmptyOutputWithStatusZeroIsAnEmptySnapshot) {
    runner->answer(exited(0, "", "warning on stderr\n"));
    const auto result = service.fetchAssertions();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().rawOutput(), "");
    EXPECT_TRUE(result.value().assertions.empty());
    EXPECT_TRUE(result.value().systemWideCounts.empty());
    EXPECT_EQ(result.value().capturedAt, clockValue);
}

// Bytes that are not UTF-8 become U+FFFD; the entries around them are all kept.
TEST_F(ServiceFixture, InvalidBytesAreReplacedAndTheEntriesKept) {
    struct Case {
        std::string out;
        std::string rawOutput;
        std::size_t entries;
    };
    const std::vector<Case> cases = {
        {"Listed by owning process:\n\xff\xfe", "Listed by owning process:\n\xef\xbf\xbd\xef\xbf\xbd", 0},
        {std::string(kOneEntry) + "\xc3", std::string(kOneEntry) + "\xef\xbf\xbd", 1},
    };
    for (const Case& c : cases) {
        runner->answer(exited(0, c.out, "warning on stderr\n"));
        const auto result = service.fetchAssertions();
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value().rawOutput(), c.rawOutput);
        EXPECT_EQ(result.value().assertions.size(), c.entries);
    }
}

TEST_F(ServiceFixture, StandardErrorIsIgnoredWhenTheToolSucceeds) {
    runner->answer(exited(0, kOneEntry, "pmset: something odd\n"));
    const auto result = service.fetchAssertions();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().rawOutput(), kOneEntry);
    EXPECT_EQ(result.value().assertions.size(), 1u);
}

TEST_F(ServiceFixture, NonZeroExitIsAFailureAndItsOutputIsNotParsed) {
    runner->answer(exited(1, kOneEntry, "pmset: no permission\n"));
    const auto result = service.fetchAssertions();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), PMSetError::nonZeroExit(1, "pmset: no permission\n"));
    EXPECT_EQ(result.error().userText(), "pmset exited with status 1.\n\npmset: no permission\n");
    // A failed run reads no clock: there is no snapshot to date.
    EXPECT_EQ(events, (std::vector<std::string>{"run"}));

    runner->answer(exited(70, "", "bad \xff bytes"));
    const auto invalid = service.fetchAssertions();
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error(), PMSetError::nonZeroExit(70, "bad \xef\xbf\xbd bytes"));
    EXPECT_EQ(invalid.error().userText(), "pmset exited with status 70.\n\nbad \xef\xbf\xbd bytes");
}

TEST_F(ServiceFixture, LaunchFailureCarriesTheRunnersMessage) {
    runner->answer(notLaunched("Permission denied"));
    const auto result = service.fetchAssertions();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), PMSetError::launchFailed("Permission denied"));
    EXPECT_EQ(result.error().userText(), "Couldn't run pmset: Permission denied");
}

TEST_F(ServiceFixture, FetchSettingsReturnsTheTextUnchanged) {
    const std::string settings =
        "System-wide power settings:\nCurrently in use:\n sleep  5 (sleep prevented by "
        "sharingd)\n";
    runner->answer(exited(0, settings, "noise"));
    const auto result = service.fetchSettings();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), settings);
    ASSERT_EQ(runner->calls.size(), 1u);
    EXPECT_EQ(runner->calls[0].executable, "/usr/bin/pmset");
    EXPECT_EQ(runner->calls[0].arguments, (std::vector<std::string>{"-g"}));
    EXPECT_TRUE(events == std::vector<std::string>{"run"});

    runner->answer(exited(0, "bad \xff"));
    EXPECT_EQ(service.fetchSettings().value(), "bad \xef\xbf\xbd");
    runner->answer(exited(3, settings));
    EXPECT_EQ(service.fetchSettings().error(), PMSetError::nonZeroExit(3, ""));
}

TEST_F(ServiceFixture, ResolveProcessNameReducesPsOutputToTheBareName) {
    struct Row {
        const char* name;
        ProcessResult answer;
        std::optional<std::string> expected;
    };
    const std::vector<Row> rows{
        {"bare name with line feed", exited(0, "Finder\n"), "Finder"},
        {"full path", exited(0, "/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder\n"),
         "Finder"},
        {"trailing slash", exited(0, "/Applications/Some Tool.app/\n"), "Some Tool.app"},
        {"several trailing slashes", exited(0, "/usr/libexec//"), "libexec"},
        {"only a slash", exited(0, "/\n"), "/"},
        {"only slashes", exited(0, "///"), "/"},
        {"surrounding white space and line breaks",
         exited(0, " \t\xe2\x80\xa8 QuickTime Player \r\n\n"), "QuickTime Player"},
        {"white space only", exited(0, " \t\r\n"), std::nullopt},
        {"nothing", exited(1, ""), std::nullopt},
        {"invalid UTF-8 is replaced", exited(0, "/bin/caf\xc3\n"), "caf\xef\xbf\xbd"},
        {"exit status is not examined", exited(1, "zsh\n", "ps: warning\n"), "zsh"},
        {"launch failure", notLaunched("No such file or directory"), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        runner->answer(row.answer);
        EXPECT_EQ(service.resolveProcessName(1840), row.expected);
    }
    ASSERT_EQ(runner->calls.size(), rows.size());
    EXPECT_EQ(runner->calls[0].executable, "/bin/ps");
    EXPECT_EQ(runner->calls[0].arguments,
              (std::vector<std::string>{"-p", "1840", "-o", "comm="}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "clock"), 0);
}

TEST_F(ServiceFixture, EveryRunHasATimeLimitAndRunningOutOfItIsAFailureOrNoName) {
    runner->answer(testing::timedOutAfter(20s));
    const auto assertions = service.fetchAssertions();
    ASSERT_FALSE(assertions.ok());
    EXPECT_EQ(assertions.error(), PMSetError::timedOut(20s));
    EXPECT_EQ(assertions.error().userText(), "pmset didn't finish within 20 seconds.");

    runner->answer(testing::timedOutAfter(20s));
    const auto settings = service.fetchSettings();
    ASSERT_FALSE(settings.ok());
    EXPECT_EQ(settings.error().userText(), "pmset didn't finish within 20 seconds.");

    // Whatever a timed-out ps printed, it names nothing.
    ProcessResult partial = testing::timedOutAfter(20s);
    partial.standardOutput = "/usr/bin/caffein";
    runner->answer(partial);
    EXPECT_EQ(service.resolveProcessName(1840), std::nullopt);

    ASSERT_EQ(runner->calls.size(), 3u);
    for (const auto& call : runner->calls) {
        SCOPED_TRACE(call.executable);
        EXPECT_EQ(call.timeLimit, std::optional<std::chrono::milliseconds>(20s));
    }
    EXPECT_EQ(runner->calls[2].executable, "/bin/ps");
    // A failed listing is never stamped with a capture time.
    EXPECT_EQ(std::count(events.begin(), events.end(), "clock"), 0);
}

TEST_F(ServiceFixture, ResolveProcessNameWritesNegativePidsWithAMinusSign) {
    runner->answer(exited(1, ""));
    EXPECT_EQ(service.resolveProcessName(-5), std::nullopt);
    ASSERT_EQ(runner->calls.size(), 1u);
    EXPECT_EQ(runner->calls[0].arguments, (std::vector<std::string>{"-p", "-5", "-o", "comm="}));
}

// The real runner, with pmset stood in for by a small shell script: what the tool's
// bytes and exit become once they pass through both the runner and the service.
// With `shortLimit`, the script runs under that limit instead of the one asked for,
// so a tool that never finishes can be tried without waiting the real limit out.
class StandInPmset final : public ProcessRunner {
public:
    explicit StandInPmset(std::string script, std::optional<std::chrono::milliseconds> shortLimit = {})
        : m_script(std::move(script)), m_shortLimit(shortLimit) {}
    std::vector<std::vector<std::string>> arguments;
    std::vector<std::optional<std::chrono::milliseconds>> requestedLimits;

    ProcessResult run(const std::string& executable, const std::vector<std::string>& args) override {
        return runWithOptions(executable, args, RunOptions{});
    }

protected:
    ProcessResult runWithOptions(const std::string& executable, const std::vector<std::string>& args,
                                 const RunOptions& options) override {
        if (executable != PMSetService::executablePath) return m_real.run(executable, args, options);
        arguments.push_back(args);
        requestedLimits.push_back(options.timeLimit);
        std::vector<std::string> shell{"-c", m_script, "pmset"};
        shell.insert(shell.end(), args.begin(), args.end());
        RunOptions shortened = options;
        if (m_shortLimit) shortened.timeLimit = m_shortLimit;
        return m_real.run("/bin/sh", shell, shortened);
    }

private:
    std::string m_script;
    std::optional<std::chrono::milliseconds> m_shortLimit;
    PosixProcessRunner m_real;
};

TEST(PMSetServiceRealRunnerTest, ToolOutputAndExitThroughTheRealRunner) {
    struct Row {
        const char* name;
        std::string script;
        std::optional<std::string> settings;  // absent: the request fails
        std::string userText;                 // of the failure
    };
    const std::string big(1 << 20, 'o');
    const std::vector<Row> rows{
        {"output kept exactly, trailing line feed included", "printf ' a \\n\\n'", " a \n\n", ""},
        {"invalid UTF-8 with status 0 is replaced", "printf 'ok \\377\\n'", "ok \xef\xbf\xbd\n", ""},
        {"standard error with status 0 is ignored", "printf 'text\\n'; printf 'warn\\n' >&2",
         "text\n", ""},
        {"a megabyte on each pipe, interleaved",
         "i=0; while [ $i -lt 16 ]; do head -c 65536 /dev/zero | tr '\\000' o; "
         "head -c 65536 /dev/zero | tr '\\000' e >&2; i=$((i+1)); done",
         big, ""},
        {"non-zero exit: its standard error, not its output", "printf listing; printf 'no\\n' >&2; exit 4",
         std::nullopt, "pmset exited with status 4.\n\nno\n"},
        {"killed by a signal is a non-zero exit", "printf partial; kill -9 $$", std::nullopt,
         "pmset exited with status 9."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto runner = std::make_shared<StandInPmset>(row.script);
        const PMSetService service(runner);
        const auto result = service.fetchSettings();
        ASSERT_EQ(runner->arguments, (std::vector<std::vector<std::string>>{{"-g"}}));
        if (row.settings) {
            ASSERT_TRUE(result.ok()) << result.error().userText();
            EXPECT_EQ(result.value(), *row.settings);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().value(), PMSetError::Case::nonZeroExit);
            EXPECT_EQ(result.error().userText(), row.userText);
        }
    }
}

TEST(PMSetServiceRealRunnerTest, APmsetThatNeverFinishesFailsWithTheTimeoutText) {
    struct Row {
        const char* name;
        std::string script;
    };
    const std::vector<Row> rows{
        {"never exits", "exec sleep 30"},
        {"exits, but what it started holds the pipes", "sleep 30 & printf partial; exit 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto runner = std::make_shared<StandInPmset>(row.script, 300ms);
        const PMSetService service(runner);
        const auto start = std::chrono::steady_clock::now();
        const auto result = service.fetchAssertions();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().value(), PMSetError::Case::timedOut);
        EXPECT_EQ(result.error().userText(), "pmset didn't finish within 1 second.");
        EXPECT_EQ(runner->requestedLimits, (std::vector<std::optional<std::chrono::milliseconds>>{20s}));
    }
}

TEST(ResolveProcessNameRealPsTest, NamesThisProcessAndNothingForAnUnusedPid) {
    if (!std::filesystem::exists(PMSetService::psPath)) GTEST_SKIP() << "no /bin/ps";
    const PMSetService service;

    // This program's own name: short enough that Linux's ps (which keeps 15 bytes of a
    // command name) and macOS's (the whole path, of which the last part is kept) agree.
    EXPECT_EQ(service.resolveProcessName(getpid()), LULLWICK_TEST_PROGRAM);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(service.resolveProcessName(child), std::nullopt);

    EXPECT_EQ(service.resolveProcessName(2147483000), std::nullopt);
}

}  // namespace
}  // namespace lullwick

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "LinuxRestartTestSupport.h"
#include "linux/ShutdownJournal.h"
#include "base/ProcessRunner.h"

namespace lullwick::linuxrestart {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

using testing::kJournalRemote;
using testing::exportText;
using testing::makeJournal;

const std::string kFields =
    "--output-fields=MESSAGE,MESSAGE_ID,UNIT,USER_UNIT,_SYSTEMD_UNIT,UNIT_RESULT,_UID,_PID,_COMM,SYSLOG_IDENTIFIER";

TEST(JournalRun, RunsJournalctlWithAnArgumentList) {
    const std::vector<std::string> system{"-b", "-1", "-o", "json", kFields, "--lines=200000"};
    EXPECT_EQ(journalctlArguments(JournalQuery{}), system);

    JournalQuery file;
    file.journalFile = "/tmp/a b;rm -rf ~.journal";
    file.maxEntries = 0;
    const std::vector<std::string> withFile{"-b", "-1", "-o", "json", kFields, "--file=/tmp/a b;rm -rf ~.journal"};
    EXPECT_EQ(journalctlArguments(file), withFile);

    JournalQuery directory;
    directory.journalDirectory = "/var/log/journal";
    EXPECT_EQ(journalctlArguments(directory).back(), "--directory=/var/log/journal");
}

ProcessResult ran(int status, std::string out, std::string err) {
    ProcessResult result;
    result.exitStatus = status;
    result.standardOutput = std::move(out);
    result.standardError = std::move(err);
    return result;
}

// What journalctl of systemd 252 prints in each situation.
TEST(JournalRun, TellsApartAClosedJournalAMissingBootAndAFailure) {
    const std::string entries = testing::joinLines(
        {testing::rebootingLine(0), testing::stoppingLine(1, "foo.service", "Foo"),
         testing::stoppedLine(21, "foo.service", "Foo")});
    const std::string hint =
        "Hint: You are currently not seeing messages from other users and the system.\n"
        "      Users in groups 'adm', 'systemd-journal' can see all messages.\n"
        "      Pass -q to turn off this notice.\n";
    const std::string noBoot = "Data from the specified boot (-1) is not available: No such boot ID in journal\n";
    ProcessResult notStarted;
    notStarted.launchError = "No such file or directory";

    struct Case {
        const char* name;
        ProcessResult result;
        JournalAccess access;
        bool advice;
        const char* messageHas;  // empty: no message
        bool parsed;
    };
    const std::vector<Case> cases{
        {"everything readable", ran(0, entries, ""), JournalAccess::read, false, "", true},
        {"no file could be opened",
         ran(1, "", "No journal files were opened due to insufficient permissions.\n"), JournalAccess::notReadable,
         true, "insufficient permissions", false},
        {"a given file is closed", ran(1, "", "Failed to open files: Permission denied\n"),
         JournalAccess::notReadable, true, "Permission denied", false},
        {"only the user's own journal", ran(0, entries, hint), JournalAccess::partlyReadable, true,
         "Hint: You are currently not seeing messages from other users and the system. Users in groups", true},
        {"own journal without an earlier boot", ran(1, "", hint + noBoot), JournalAccess::notReadable, true,
         "not seeing", false},
        {"no earlier boot", ran(1, "", noBoot), JournalAccess::noPreviousBoot, false, "No such boot ID", false},
        {"no journal at all", ran(1, "", "No journal files were found.\n" + noBoot), JournalAccess::noJournal,
         false, "No journal files were found.", false},
        {"nothing printed", ran(0, "", ""), JournalAccess::noPreviousBoot, false, "", false},
        {"some other failure", ran(1, "", "Failed to get journal fields: Bad message\n"), JournalAccess::failed,
         false, "Bad message", false},
        {"killed without a word", ran(9, "", ""), JournalAccess::failed, false, "exit status 9", false},
        {"not started", notStarted, JournalAccess::failed, false, "/usr/bin/journalctl: No such file or directory",
         false},
        // Bytes that are not journal JSON make no clean result ("no unit was slow").
        {"output that is not the journal's", ran(0, std::string("\x8f\x01garbage\n{not json}\n\xff\xfe\n", 22), ""),
         JournalAccess::unreadableOutput, false, "", false},
    };
    JournalQuery query;
    query.loginName = "alice";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviousShutdown shutdown = previousShutdownFrom(c.result, query);
        EXPECT_EQ(shutdown.access, c.access);
        EXPECT_EQ(shutdown.advice.has_value(), c.advice);
        if (shutdown.advice) {
            EXPECT_NE(shutdown.advice->find("sudo usermod -aG systemd-journal alice"), std::string::npos);
        }
        if (*c.messageHas == '\0') {
            EXPECT_EQ(shutdown.message, "");
        } else {
            EXPECT_NE(shutdown.message.find(c.messageHas), std::string::npos) << shutdown.message;
        }
        EXPECT_EQ(shutdown.record.slowest().has_value(), c.parsed);
        if (c.parsed) {
            EXPECT_EQ(shutdown.record.slowest()->duration, 20s);
        }
    }
}

TEST(JournalRun, ReadsTheSlowStopsOfARealJournalFile) {
    if (::access(kJournalRemote, X_OK) != 0) GTEST_SKIP() << kJournalRemote << " is not installed";
    TempDir temp;
    JournalQuery query;
    query.journalFile = makeJournal(temp, "two-boots");
    PosixProcessRunner runner;
    const PreviousShutdown shutdown = readPreviousShutdown(runner, query);
    ASSERT_EQ(shutdown.access, JournalAccess::read) << shutdown.message;
    const ShutdownRecord& record = shutdown.record;
    EXPECT_EQ(record.entries, 9u);  // the previous boot only
    ASSERT_TRUE(record.slowest());
    EXPECT_EQ(record.slowest()->unit, "unattended-upgrades.service");
    EXPECT_EQ(record.slowest()->duration, 91s);
    ASSERT_EQ(record.timedOut.size(), 1u);
    EXPECT_EQ(record.timedOut[0].unit, "unattended-upgrades.service");
    ASSERT_EQ(record.delayLocks.size(), 1u);
    EXPECT_TRUE(record.othersOver().empty());  // cups.service took a second

    // A journal of one boot has no previous shutdown.
    const std::string single = temp.write("one.export", exportText({{"22222222222222222222222222222222", 5,
                                                                     {{"MESSAGE", "hello"}}}}));
    const ProcessResult made = runner.run(kJournalRemote, {"--output=" + (temp / "one.journal"), "--split-mode=none", single});
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    query.journalFile = temp / "one.journal";
    EXPECT_EQ(readPreviousShutdown(runner, query).access, JournalAccess::noPreviousBoot);

    // A folder without a journal file is no journal at all, though `-b -1` says only that
    // it has no such boot.
    std::filesystem::create_directories(temp / "empty");
    query.journalFile.clear();
    query.journalDirectory = temp / "empty";
    EXPECT_EQ(readPreviousShutdown(runner, query).access, JournalAccess::noJournal);
}

// Runs every command as the user nobody, the way a user outside the journal's groups
// runs journalctl.
class AsNobody final : public ProcessRunner {
public:
    ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments) override {
        std::vector<std::string> all{"--reuid=nobody", "--regid=nogroup", "--clear-groups", executable};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return PosixProcessRunner().run("/usr/bin/setpriv", all);
    }
};

TEST(JournalRun, SaysSoWhenTheRealJournalctlCannotReadTheJournal) {
    if (::access(kJournalRemote, X_OK) != 0) GTEST_SKIP() << kJournalRemote << " is not installed";
    TempDir temp;
    ::chmod(temp.path().c_str(), 0755);
    const std::string journal = makeJournal(temp, "closed");
    std::filesystem::create_directories(temp / "dir");
    ::chmod((temp / "dir").c_str(), 0755);
    std::filesystem::copy_file(journal, temp / "dir/system.journal");

    // As root the file's mode does not stop reading, so the run drops to nobody.
    std::unique_ptr<ProcessRunner> runner;
    if (::geteuid() == 0) {
        runner = std::make_unique<AsNobody>();
    } else {
        runner = std::make_unique<PosixProcessRunner>();
    }
    ::chmod(journal.c_str(), 0);
    ::chmod((temp / "dir/system.journal").c_str(), 0);

    JournalQuery byFile;
    byFile.journalFile = journal;
    byFile.loginName = "alice";
    JournalQuery byDirectory;
    byDirectory.journalDirectory = temp / "dir";
    byDirectory.loginName = "alice";
    for (const JournalQuery* query : {&byFile, &byDirectory}) {
        SCOPED_TRACE(query->journalFile + query->journalDirectory);
        const PreviousShutdown shutdown = readPreviousShutdown(*runner, *query);
        EXPECT_EQ(shutdown.access, JournalAccess::notReadable) << shutdown.message;
        ASSERT_TRUE(shutdown.advice);
        EXPECT_NE(shutdown.advice->find("sudo usermod -aG systemd-journal alice"), std::string::npos);
        EXPECT_FALSE(shutdown.message.empty());
    }
}

TEST(JournalRun, NamesTheUserForTheAdvice) {
    const std::string name = currentLoginName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace lullwick::linuxrestart

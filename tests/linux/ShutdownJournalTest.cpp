#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LinuxRestartTestSupport.h"
#include "linux/ShutdownJournal.h"

namespace lullwick::linuxrestart {
namespace {

using namespace std::chrono_literals;
using testing::journalLine;
using testing::joinLines;
using testing::rebootingLine;
using testing::stoppedLine;
using testing::stoppingLine;

ShutdownRecord parseAll(const std::string& text, std::size_t maxLine = ShutdownJournal::kDefaultMaxLineBytes) {
    ShutdownJournal parser(maxLine);
    parser.feed(text);
    return parser.finish();
}

std::vector<std::string> names(const std::vector<UnitStop>& stops) {
    std::vector<std::string> out;
    for (const UnitStop& stop : stops) out.push_back(stop.unit);
    return out;
}

const std::string kTimedOutKill =
    journalLine(140, {{"MESSAGE", "foo.service: State 'stop-sigterm' timed out. Killing."},
                      {"UNIT", "foo.service"}, {"_PID", "1"}, {"SYSLOG_IDENTIFIER", "systemd"}});
const std::string kTimedOutResult =
    journalLine(140.2, {{"MESSAGE", "foo.service: Failed with result 'timeout'."},
                        {"MESSAGE_ID", "d9b373ed55a64feb8242e02dbe79a49c"}, {"UNIT", "foo.service"},
                        {"UNIT_RESULT", "timeout"}, {"_PID", "1"}, {"SYSLOG_IDENTIFIER", "systemd"}});
const std::string kDelayLine =
    journalLine(45, {{"MESSAGE", "Delay lock is active (UID 0/root, PID 812/unattended-upgr) but inhibitor timeout is reached."},
                     {"_SYSTEMD_UNIT", "systemd-logind.service"}, {"SYSLOG_IDENTIFIER", "systemd-logind"}});

struct JournalCase {
    const char* name;
    std::vector<std::string> lines;
    std::optional<std::string> slowest;
    Micros slowestTook{0};
    std::vector<std::string> others;    // over 10 s
    std::vector<std::string> timedOut;
    std::vector<std::string> unfinished;
    std::size_t delayLines = 0;
    std::size_t malformed = 0;
    bool shutdownSeen = true;
};

TEST(ShutdownJournal, FindsTheSlowStopsTimeoutsAndDelayLocksOfTheShutdown) {
    const std::vector<JournalCase> cases{
        {"a normal shutdown",
         {journalLine(1, {{"MESSAGE", "Started Session 2 of User alice."}, {"_PID", "1"}}),
          rebootingLine(50), stoppingLine(50.1, "cups.service", "CUPS Scheduler"),
          stoppingLine(50.1, "ssh.service", "OpenBSD Secure Shell server"),
          stoppedLine(50.4, "ssh.service", "OpenBSD Secure Shell server"),
          stoppedLine(50.9, "cups.service", "CUPS Scheduler")},
         "cups.service", 800ms, {}, {}, {}, 0, 0},
        {"a slow unit, another over 10 s and a quick one",
         {rebootingLine(50), stoppingLine(50, "foo.service", "Foo"), stoppingLine(50, "bar.service", "Bar"),
          stoppingLine(50, "baz.service", "Baz"), stoppedLine(53, "baz.service", "Baz"),
          stoppedLine(62, "bar.service", "Bar"), stoppedLine(145, "foo.service", "Foo")},
         "foo.service", 95s, {"bar.service"}, {}, {}, 0, 0},
        {"a stop that timed out and was killed",
         {rebootingLine(49), stoppingLine(50, "foo.service", "Foo"), kTimedOutKill, kTimedOutResult,
          stoppedLine(140.3, "foo.service", "Foo")},
         "foo.service", 90300ms, {}, {"foo.service"}, {}, 0, 0},
        {"logind waited out a delay lock before the reboot",
         {kDelayLine, rebootingLine(46), stoppingLine(47, "a.service", "A"), stoppedLine(47.5, "a.service", "A")},
         "a.service", 500ms, {}, {}, {}, 1, 0},
        {"a delay lock given up on before a sleep belongs to that sleep",
         {kDelayLine,
          journalLine(46, {{"MESSAGE", "Entering sleep state 'suspend'..."},
                           {"MESSAGE_ID", "6bbd95ee977941e497c48be27c254128"}, {"SYSLOG_IDENTIFIER", "systemd-sleep"}}),
          rebootingLine(500)},
         std::nullopt, 0s, {}, {}, {}, 0, 0},
        {"stops before the reboot request belonged to the session",
         {stoppingLine(10, "old.service", "Old"), stoppedLine(70, "old.service", "Old"),
          journalLine(80, {{"MESSAGE", "old.service: State 'stop-sigterm' timed out. Killing."},
                           {"UNIT", "old.service"}, {"_PID", "1"}}),
          rebootingLine(100), stoppingLine(101, "new.service", "New"), stoppedLine(102, "new.service", "New")},
         "new.service", 1s, {}, {}, {}, 0, 0},
        {"malformed lines are skipped, the rest still counts",
         {"{not json at all", "plain text", R"({"MESSAGE":"Stopping x.service - X...","MESSAGE_ID")", "[1,2,3]",
          journalLine(1, {{"MESSAGE", "Stopping x.service - X..."}, {"MESSAGE_ID", testing::kStoppingId}}),
          rebootingLine(2), stoppingLine(3, "x.service", "X"), "{\"MESSAGE\":\"Stopped\"}",
          stoppedLine(15, "x.service", "X")},
         "x.service", 12s, {}, {}, {}, 0, 5},
        {"a timestamp past what the clock can hold is malformed, not wrapped round",
         {rebootingLine(0), stoppingLine(3, "x.service", "X"),
          R"({"__REALTIME_TIMESTAMP":"9223372036854775807","MESSAGE":"Stopped x.service - X.",)"
          R"("MESSAGE_ID":"9d1aaa27d60140bd96365438aad20286","UNIT":"x.service"})",
          stoppedLine(15, "x.service", "X")},
         "x.service", 12s, {}, {}, {}, 0, 1},
        {"a user manager's unit, and a stop that never finished",
         {rebootingLine(0),
          journalLine(1, {{"MESSAGE", "Stopping pipewire.service - PipeWire Multimedia Service..."},
                          {"MESSAGE_ID", testing::kStoppingId}, {"USER_UNIT", "pipewire.service"},
                          {"_UID", "1000"}, {"_SYSTEMD_UNIT", "user@1000.service"}}),
          journalLine(31, {{"MESSAGE", "Stopped pipewire.service - PipeWire Multimedia Service."},
                           {"MESSAGE_ID", testing::kStoppedId}, {"USER_UNIT", "pipewire.service"},
                           {"_UID", "1000"}, {"_SYSTEMD_UNIT", "user@1000.service"}}),
          stoppingLine(2, "stuck.service", "Stuck"),
          journalLine(60, {{"MESSAGE", "Journal stopped"}, {"_PID", "300"}})},
         "pipewire.service", 30s, {}, {}, {"stuck.service"}, 0, 0},
        {"the messages alone, without ids or unit fields, as older managers wrote them",
         {journalLine(0, {{"MESSAGE", "System is powering down."}, {"SYSLOG_IDENTIFIER", "systemd-logind"}}),
          journalLine(1, {{"MESSAGE", "Stopping colord.service - Manage, Install and Generate Color Profiles..."}, {"_PID", "1"}}),
          journalLine(13, {{"MESSAGE", "Stopped colord.service - Manage, Install and Generate Color Profiles."}, {"_PID", "1"}}),
          journalLine(14, {{"MESSAGE", "Stopping my worker thread"}, {"_PID", "4242"}})},
         "colord.service", 12s, {}, {}, {}, 0, 0},
        {"no shutdown request: each unit's latest stop counts",
         {stoppingLine(10, "a.service", "A"), stoppedLine(11, "a.service", "A"), stoppingLine(20, "a.service", "A"),
          stoppedLine(40, "a.service", "A")},
         "a.service", 20s, {}, {}, {}, 0, 0, false},
    };
    for (const JournalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ShutdownRecord record = parseAll(joinLines(c.lines));
        EXPECT_EQ(record.entries, c.lines.size());
        const std::optional<UnitStop> slowest = record.slowest();
        ASSERT_EQ(slowest.has_value(), c.slowest.has_value());
        if (slowest) {
            EXPECT_EQ(slowest->unit, *c.slowest);
            EXPECT_EQ(slowest->duration, c.slowestTook);
        }
        EXPECT_EQ(names(record.othersOver()), c.others);
        EXPECT_EQ(names(record.timedOut), c.timedOut);
        EXPECT_EQ(names(record.unfinished), c.unfinished);
        EXPECT_EQ(record.delayLocks.size(), c.delayLines);
        EXPECT_EQ(record.malformedLines, c.malformed);
        EXPECT_EQ(record.shutdownRequestedAt.has_value(), c.shutdownSeen);
    }
}

TEST(ShutdownJournal, KeepsWhatEachFindingNeedsToSay) {
    const ShutdownRecord record = parseAll(joinLines(
        {kDelayLine, rebootingLine(49), stoppingLine(50, "foo.service", "Foo"), kTimedOutKill, kTimedOutResult,
         stoppedLine(140, "foo.service", "Foo"),
         journalLine(1, {{"MESSAGE", "Stopping pipewire.service - PipeWire..."}, {"MESSAGE_ID", testing::kStoppingId},
                         {"USER_UNIT", "pipewire.service"}, {"_SYSTEMD_UNIT", "user@1000.service"}})}));
    ASSERT_EQ(record.timedOut.size(), 1u);
    // The kill line, not the result line that follows it.
    EXPECT_EQ(record.timedOut[0].timeoutMessage, "foo.service: State 'stop-sigterm' timed out. Killing.");
    ASSERT_EQ(record.delayLocks.size(), 1u);
    EXPECT_NE(record.delayLocks[0].message.find("PID 812/unattended-upgr"), std::string::npos);
    ASSERT_EQ(record.unfinished.size(), 1u);
    EXPECT_EQ(record.unfinished[0].userUid, std::optional<std::uint32_t>(1000));  // from user@1000.service
}

TEST(ShutdownJournal, ReadsMessagesWrittenAsBytes) {
    // journalctl writes a field that is not valid UTF-8 as an array of its bytes.
    const std::string stopping =
        R"({"__REALTIME_TIMESTAMP":"1700000001000000","MESSAGE_ID":"de5b426a63be47a7b6ac3eaac82e2f6f",)"
        R"("MESSAGE":[83,116,111,112,112,105,110,103,32,120,255],"UNIT":[120,46,115,101,114,118,105,99,101]})";
    const std::string stopped = stoppedLine(20, "x.service", "X");
    const ShutdownRecord record = parseAll(stopping + "\n" + stopped + "\n");
    ASSERT_TRUE(record.slowest());
    EXPECT_EQ(record.slowest()->unit, "x.service");
    EXPECT_EQ(record.slowest()->duration, 19s);
}

TEST(ShutdownJournal, GivesTheSameRecordHoweverTheTextIsCut) {
    const std::string text = joinLines(
        {kDelayLine, rebootingLine(49), stoppingLine(50, "foo.service", "Foo"), kTimedOutKill, kTimedOutResult,
         "{broken", stoppedLine(140, "foo.service", "Foo"), stoppingLine(50, "bar.service", "Bar"),
         stoppedLine(65, "bar.service", "Bar")});
    const ShutdownRecord whole = parseAll(text);
    ASSERT_TRUE(whole.slowest());
    for (std::size_t size : {1u, 2u, 7u, 64u, 333u, 4096u}) {
        SCOPED_TRACE(size);
        ShutdownJournal parser;
        for (std::size_t at = 0; at < text.size(); at += size) parser.feed(std::string_view(text).substr(at, size));
        EXPECT_EQ(parser.finish(), whole);
    }
    // A last line without its line feed still counts.
    const std::string unterminated = text.substr(0, text.size() - 1);
    EXPECT_EQ(parseAll(unterminated), whole);
}

TEST(ShutdownJournal, SkipsALineOverTheCapWholeAndReadsOn) {
    const std::string longLine =
        journalLine(55, {{"MESSAGE", "Stopping huge.service - " + std::string(5000, 'x') + "..."},
                         {"MESSAGE_ID", testing::kStoppingId}, {"UNIT", "huge.service"}});
    const std::string text = joinLines({rebootingLine(49), stoppingLine(50, "foo.service", "Foo"), longLine,
                                        stoppedLine(70, "foo.service", "Foo")});
    for (std::size_t chunk : {text.size(), std::size_t{100}, std::size_t{1}}) {
        SCOPED_TRACE(chunk);
        ShutdownJournal parser(1024);
        for (std::size_t at = 0; at < text.size(); at += chunk) parser.feed(std::string_view(text).substr(at, chunk));
        const ShutdownRecord record = parser.finish();
        EXPECT_EQ(record.overlongLines, 1u);
        EXPECT_EQ(record.entries, 3u);
        ASSERT_TRUE(record.slowest());
        EXPECT_EQ(record.slowest()->unit, "foo.service");
        EXPECT_TRUE(record.unfinished.empty());  // the over-long Stopping line was not taken
    }
    // An over-long last line with no line feed is dropped too.
    ShutdownJournal parser(1024);
    parser.feed(joinLines({stoppingLine(1, "a.service", "A")}) + longLine);
    const ShutdownRecord record = parser.finish();
    EXPECT_EQ(record.overlongLines, 1u);
    EXPECT_EQ(record.entries, 1u);
}

}  // namespace
}  // namespace lullwick::linuxrestart

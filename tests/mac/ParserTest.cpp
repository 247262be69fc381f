#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mac/AssertionKind.h"
#include "mac/PMSetService.h"
#include "PMSetTestSupport.h"

namespace lullwick {
namespace {

using testing::someTime;

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(LULLWICK_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Everything of a record but its random id.
struct Expected {
    Pid pid;
    std::string processName;
    std::string assertionID;
    std::string timeHeld;
    std::string type;
    std::optional<std::string> namedReason;
    std::optional<std::string> extras;
};

void expectRecords(const std::vector<Assertion>& actual, const std::vector<Expected>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const Assertion& a = actual[i];
        const Expected& e = expected[i];
        EXPECT_EQ(a.pid, e.pid);
        EXPECT_EQ(a.processName(), e.processName);
        EXPECT_EQ(a.assertionID(), e.assertionID);
        EXPECT_EQ(a.timeHeld(), e.timeHeld);
        EXPECT_EQ(a.type(), e.type);
        EXPECT_EQ(a.namedReason(), e.namedReason);
        EXPECT_EQ(a.extras(), e.extras);
    }
}

TEST(ParseTest, WorkedExampleGivesItsRecordsAndCounts) {
    const std::string text = readFixture("worked_example.txt");
    const AssertionsSnapshot s = PMSetService::parse(text, someTime());

    EXPECT_EQ(s.capturedAt, someTime());
    EXPECT_EQ(s.rawOutput(), text);
    EXPECT_EQ(s.systemWideCounts, (std::vector<SystemWideCount>{
                                      {"BackgroundTask", 0},
                                      {"PreventUserIdleDisplaySleep", 1},
                                      {"PreventSystemSleep", 0},
                                      {"PreventUserIdleSystemSleep", 1},
                                  }));
    expectRecords(s.assertions,
                  {
                      {312, "coreaudiod", "0x51", "00:42:10", "PreventUserIdleSystemSleep",
                       "audio output active", "Created for PID: 1840.\nResources: audio-out"},
                      {1840, "Player", "0x52", "00:42:09", "PreventUserIdleDisplaySleep",
                       "Video Wake Lock", std::nullopt},
                      {97, "powerd", "0x53", "03:11:02", "ExternalMedia", std::nullopt,
                       std::nullopt},
                  });
    ASSERT_EQ(s.assertions.size(), 3u);
    EXPECT_TRUE(AssertionKind(s.assertions[0].type()).is(AssertionKind::Case::preventUserIdleSystemSleep));
    EXPECT_TRUE(AssertionKind(s.assertions[1].type()).is(AssertionKind::Case::preventUserIdleDisplaySleep));
    EXPECT_TRUE(AssertionKind(s.assertions[2].type()).is(AssertionKind::Case::externalMedia));
    EXPECT_EQ(s.assertions[0].createdForPID, 1840);
    EXPECT_EQ(s.assertions[1].createdForPID, std::nullopt);
}

TEST(ParseTest, ListingInTheToolsOwnLayout) {
    const std::string text = readFixture("macos_listing.txt");
    const AssertionsSnapshot s = PMSetService::parse(text, someTime());

    ASSERT_EQ(s.systemWideCounts.size(), 8u);
    EXPECT_EQ(s.systemWideCounts.front(), (SystemWideCount{"BackgroundTask", 1}));
    EXPECT_EQ(s.systemWideCounts.back(), (SystemWideCount{"NetworkClientActive", 0}));
    expectRecords(
        s.assertions,
        {
            {98217, "caffeinate", "0x00045477000194b3", "00:00:03", "PreventUserIdleSystemSleep",
             "caffeinate command-line tool",
             "Details: caffeinate asserting on behalf of '/bin/zsh' (pid 1840)\n"
             "Localized=THE CAFFEINATE TOOL IS PREVENTING SLEEP.\n"
             "Timeout will fire in 1597 secs Action=TimeoutActionRelease"},
            {364, "coreaudiod", "0x0002d45f00018d2c", "01:12:40", "PreventUserIdleSystemSleep",
             "com.apple.audio.context.preventuseridlesleep",
             "Created for PID: 1840.\nResources: audio-out BuiltInSpeakerDevice"},
            {152, "WindowServer", "0x0000c4b100098d2a", "00:00:01", "UserIsActive",
             "com.apple.iohideventsystem.queue.tickle serviceID:100000488 "
             "service:AppleMultitouchDevice product:Apple Internal Keyboard / Trackpad "
             "eventType:11",
             "Timeout will fire in 599 secs Action=TimeoutActionRelease"},
            {412, "backupd", "0x0000d0b000019c01", "00:05:22", "BackgroundTask",
             "com.apple.backupd.session", std::nullopt},
        });
    EXPECT_EQ(s.assertions[0].createdForPID, std::nullopt);
    EXPECT_EQ(s.assertions[1].createdForPID, 1840);
    // Each reading draws fresh identities.
    const AssertionsSnapshot again = PMSetService::parse(text, someTime());
    EXPECT_NE(again.assertions[0].id, s.assertions[0].id);
    EXPECT_NE(s.assertions[0].id, s.assertions[1].id);
}

struct RuleCase {
    const char* name;
    std::string text;
    std::vector<Expected> records;
    std::vector<SystemWideCount> counts;
};

const std::string kList = "Listed by owning process:\n";
const std::string kSystem = "Assertion status system-wide:\n";

TEST(ParseTest, LineRules) {
    const std::vector<RuleCase> cases{
        {"empty text", "", {}, {}},
        {"text with no headers",
         "hello\n   pid 1(a): [1] 00:01 UserIsActive\n   Foo 3\n",
         {},
         {}},
        {"header indented by one space is not a header",
         " Listed by owning process:\n   pid 1(a): [1] 00:01 UserIsActive\n"
         " Assertion status system-wide:\n   Foo 3\n",
         {},
         {}},
        {"header followed by more text is still a header",
         "Listed by owning process: (2)\n   pid 1(a): [1] 00:01 UserIsActive",
         {{1, "a", "1", "00:01", "UserIsActive", std::nullopt, std::nullopt}},
         {}},
        {"headers are case-sensitive",
         "listed by owning process:\n   pid 1(a): [1] 00:01 UserIsActive\n",
         {},
         {}},
        {"count lines: several words, tab separator, negative, no number, one piece",
         kSystem + "   Some Name      3\n   Foo\t3\n   Neg -2\n   Bar x\n   Lonely\n\n"
                   "   Big +7  \n   Over 99999999999999999999\n",
         {},
         {{"Some Name", 3}, {"Neg", -2}, {"Big", 7}}},
        {"entry line needs exactly three spaces before pid",
         kList + "  pid 1(a): [1] 00:01 UserIsActive\n   pid 2(b): [2] 00:02 UserIsActive\n"
                 "    pid 3(c): [3] 00:03 UserIsActive\n",
         {{2, "b", "2", "00:02", "UserIsActive", std::nullopt,
           "pid 3(c): [3] 00:03 UserIsActive"}},
         {}},
        {"tab-indented entry line is a continuation",
         kList + "   pid 1(a): [1] 00:01 UserIsActive\n\tpid 2(b): [2] 00:02 UserIsActive\n",
         {{1, "a", "1", "00:01", "UserIsActive", std::nullopt,
           "pid 2(b): [2] 00:02 UserIsActive"}},
         {}},
        {"process name is cut at its first closing parenthesis",
         kList + "   pid 5(Worker (GPU)): [0x5] 00:00:05 PreventUserIdleDisplaySleep named: \"r\"",
         {{5, "Worker (GPU", "0x5", "00:00:05", "PreventUserIdleDisplaySleep", "r",
           std::nullopt}},
         {}},
        {"process name keeps its spaces; pid may carry spaces and a plus sign",
         kList + "   pid  +7 ( QuickTime Player ): [ x ] 1 DisplayWake\n",
         {{7, " QuickTime Player ", " x ", "1", "DisplayWake", std::nullopt, std::nullopt}},
         {}},
        {"malformed entry lines give no record",
         kList + "   pid 6(a:b): [0x6] 00:00:06 UserIsActive\n"   // colon inside the name
                 "   pid x9(bad): [0x1] 00:00:01 UserIsActive\n"  // pid not a number
                 "   pid (a): [1] 00:01 UserIsActive\n"           // no pid
                 "   pid 8)a(: [1] 00:01 UserIsActive\n"          // parentheses reversed
                 "   pid 9 a: [1] 00:01 UserIsActive\n"           // no parentheses
                 "   pid 10(a) [1] 00:01 UserIsActive\n"          // no colon
                 "   pid 11(a): 1] 00:01 UserIsActive\n"          // no "["
                 "   pid 12(a): ]1[ 00:01 UserIsActive\n"         // brackets reversed
                 "   pid 13(a): [1] 00:01\n"                      // time but no type
                 "   pid 14(a): [1] 00:01\tUserIsActive\n"        // tabs do not separate
                 "   pid 15(a): [1]\n"                            // nothing after brackets
                 "   pid 99999999999999999999(a): [1] 1 UserIsActive\n",  // pid overflows
         {},
         {}},
        {"a malformed entry drops its continuation lines",
         kList + "   pid 1(a): [1] 00:01 UserIsActive\n\tkept\n"
                 "   pid x(b): [2] 00:02 UserIsActive\n\tDetails: lost\n"
                 "   pid 3(c): [3] 00:03 UserIsActive\n\tok\n",
         {{1, "a", "1", "00:01", "UserIsActive", std::nullopt, "kept"},
          {3, "c", "3", "00:03", "UserIsActive", std::nullopt, "ok"}},
         {}},
        {"third piece: spaces and other text before named",
         kList + "   pid 1(a): [1] 00:01 PreventSystemSleep   other words named: \"r s\" tail  ",
         {{1, "a", "1", "00:01", "PreventSystemSleep", "r s", std::nullopt}},
         {}},
        {"named without closing quote, empty named, named without space",
         kList + "   pid 1(a): [1] 1 UserIsActive named: \"open\n"
                 "   pid 2(b): [2] 2 UserIsActive named: \"\"\n"
                 "   pid 3(c): [3] 3 UserIsActive named:\"x\"\n"
                 "   pid 4(d): [4] 4 named: \"y\"\n",
         {{1, "a", "1", "1", "UserIsActive", std::nullopt, std::nullopt},
          {2, "b", "2", "2", "UserIsActive", "", std::nullopt},
          {3, "c", "3", "3", "UserIsActive", std::nullopt, std::nullopt},
          // "named:" is the type here and the quote is all that is left.
          {4, "d", "4", "4", "named:", std::nullopt, std::nullopt}},
         {}},
        {"named reason stops at the next quote",
         kList + "   pid 1(a): [1] 1 UserIsActive named: \"a \"b\" c\"",
         {{1, "a", "1", "1", "UserIsActive", "a ", std::nullopt}},
         {}},
        {"blank continuation lines neither end the entry nor add a line",
         kList + "   pid 1(a): [1] 00:01 UserIsActive\n\tfirst\n\n\t  \n  \t second \n",
         {{1, "a", "1", "00:01", "UserIsActive", std::nullopt, "first\nsecond"}},
         {}},
        {"system-wide header keeps the entry pending but adds no continuation",
         kList + "   pid 1(a): [1] 00:01 UserIsActive\n\tone\n" + kSystem +
             "   Foo 3\n\tLonely\n" + kList + "   pid 2(b): [2] 00:02 UserIsActive\n",
         {{1, "a", "1", "00:01", "UserIsActive", std::nullopt, "one"},
          {2, "b", "2", "00:02", "UserIsActive", std::nullopt, std::nullopt}},
         {{"Foo", 3}}},
        {"kernel section is skipped until the next header",
         kSystem + "   Foo 1\n" + kList + "   pid 1(a): [1] 00:01 UserIsActive\n" +
             "Kernel Assertions: 0x4=USB\n   id=500  level=255 0x4=USB\n"
             "   pid 2(b): [2] 00:02 UserIsActive\n   Bar 2\n\tnot an extra\n" +
             kSystem + "   Baz 3\n" + kList + "   pid 3(c): [3] 00:03 UserIsActive\n",
         {{1, "a", "1", "00:01", "UserIsActive", std::nullopt, std::nullopt},
          {3, "c", "3", "00:03", "UserIsActive", std::nullopt, std::nullopt}},
         {{"Foo", 1}, {"Baz", 3}}},
        {"no timeout-based assertions ends the entry too",
         kList + "   pid 1(a): [1] 00:01 UserIsActive\nNo timeout-based assertions.\n"
                 "\tignored\n   pid 2(b): [2] 00:02 UserIsActive\n",
         {{1, "a", "1", "00:01", "UserIsActive", std::nullopt, std::nullopt}},
         {}},
        {"a pending entry survives into the system-wide section and ends at the text's end",
         kList + "   pid 1(a): [1] 00:01 UserIsActive\n" + kSystem + "   Foo 2",
         {{1, "a", "1", "00:01", "UserIsActive", std::nullopt, std::nullopt}},
         {{"Foo", 2}}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AssertionsSnapshot s = PMSetService::parse(c.text, someTime());
        EXPECT_EQ(s.rawOutput(), c.text);
        EXPECT_EQ(s.systemWideCounts, c.counts);
        expectRecords(s.assertions, c.records);
    }
}

bool isSliceOf(std::string_view piece, std::string_view whole) {
    return whole.find(piece) != std::string_view::npos;
}

void checkInvariants(const std::string& text) {
    const AssertionsSnapshot s = PMSetService::parse(text, someTime());
    ASSERT_EQ(s.rawOutput(), text);
    for (const Assertion& a : s.assertions) {
        EXPECT_TRUE(isSliceOf(a.processName(), text));
        EXPECT_TRUE(isSliceOf(a.assertionID(), text));
        EXPECT_FALSE(a.timeHeld().empty());
        EXPECT_FALSE(a.type().empty());
        if (a.namedReason()) {
            EXPECT_TRUE(isSliceOf(*a.namedReason(), text));
        }
        if (a.extras()) {
            EXPECT_FALSE(a.extras()->empty());
            EXPECT_EQ(a.extras()->find("\n\n"), std::string::npos);
        }
        (void)a.createdForPID;
    }
}

// Malformed and non-UTF-8 input must be skipped, never read past its end.
TEST(ParseTest, SurvivesArbitraryBytes) {
    std::mt19937 rng(20260518);
    const std::vector<std::string> tokens{
        kList, kSystem, "Kernel Assertions:", "No timeout-based assertions", "   pid ", "pid ",
        "(", ")", ":", "[", "]", "\"", "named: \"", "\n", "\t", " ", "   ", "12", "-", "+",
        "UserIsActive", "PreventSystemSleep", "Created for PID:", ".", ",",
        "\xff", "\xc3", "\xe2\x80", "\xe3\x80\x80", "\xc2\xa0", std::string(1, '\0'), "\r",
    };
    std::uniform_int_distribution<std::size_t> pickToken(0, tokens.size() - 1);
    std::uniform_int_distribution<int> length(0, 80);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = length(rng);
        for (int i = 0; i < n; ++i) {
            if (round % 3 == 0) {
                text += static_cast<char>(byte(rng));
            } else {
                text += tokens[pickToken(rng)];
            }
        }
        checkInvariants(text);
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "input of round " << round << " had " << text.size() << " bytes";
            return;
        }
    }
}

TEST(ParseTest, ALongListingGivesWhatItsEntriesGiveOneByOne) {
    // Far past what the tool prints: every record must still read as the same entry does
    // in a listing of its own, in listing order, and keep its texts once copied out of a
    // snapshot that is gone; every id must differ.
    const std::string header = "Assertion status system-wide:\n   PreventSystemSleep 1\nListed by owning process:\n";
    const std::vector<std::string> entries = {
        "   pid 101(coreaudiod): [0x0000c8a4000190a1] 00:05:32 PreventUserIdleSystemSleep named: "
        "\"com.apple.audio.context\" \n\tCreated for PID: 812. \n\tResources: audio-out\n",
        "   pid 7(Caf\u00e9 Sync): [0x1] 01:00:00 PreventSystemSleep named: \"Syncing \u201cDocs\u201d\"\n",
        "   pid x(broken): [0x2] 00:00:01 BackgroundTask\n\tnot anyone's detail\n",
        "   pid 9(backupd): [0x3] 00:00:02 BackgroundTask named: \"b\" \n\tOne\n\tTwo\n\tThree\n",
    };
    std::string listing = header;
    std::vector<Assertion> expected;
    for (int round = 0; listing.size() < 3 * 1024 * 1024; ++round) {
        // Each entry's last line names its round, so no two joined texts are alike.
        const std::string entry =
            entries[static_cast<std::size_t>(round) % entries.size()] + "\tround " + std::to_string(round) + "\n";
        listing += entry;
        for (Assertion& a : PMSetService::parse(header + entry, someTime()).assertions) expected.push_back(std::move(a));
    }
    // After the list: a section whose entry lines are not records, then a second list.
    listing += "Kernel Assertions: 0x4=USB\n   pid 5(after): [0x9] 00:00:01 BackgroundTask\n";
    const std::string again = "   pid 6(again): [0xA] 00:00:02 BackgroundTask named: \"x\"\n\tOne\n\tTwo\n";
    listing += "Listed by owning process:\n" + again;
    expected.push_back(PMSetService::parse(header + again, someTime()).assertions.at(0));

    const AssertionsSnapshot snapshot = PMSetService::parse(listing, someTime());
    ASSERT_EQ(snapshot.assertions.size(), expected.size());
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        Assertion a = snapshot.assertions[i];
        a.id = expected[i].id;
        ASSERT_EQ(a, expected[i]);
        ids.insert(snapshot.assertions[i].id);
    }
    EXPECT_EQ(ids.size(), expected.size());
}

TEST(ParseTest, EveryPrefixOfARealListingIsHandled) {
    const std::string text = readFixture("macos_listing.txt");
    for (std::size_t n = 0; n <= text.size(); ++n) {
        checkInvariants(text.substr(0, n));
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace lullwick

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Builders.h"
#include "reports/SummaryRules.h"

namespace lullwick {
namespace {

using testing::kAllSleep;
using testing::kIdle;
using testing::kIdleAndDisplay;
using testing::makeRow;
using testing::makeSnapshot;
using testing::RowFields;
using testing::testWords;

constexpr const char* kIdleActivity = "—Keeping the Mac awake while otherwise idle.";

TEST(SummaryHeadline, NamesBlockedKindsInBaseOrderAndOrdersKindsByFlag) {
    using K = SleepKind;
    struct Case {
        const char* name;
        std::vector<RowFields> assertions;
        bool isBlocked;
        std::string text;
        std::array<K, 3> blockedFirst;
        std::array<K, 3> clearFirst;
    };
    const std::vector<Case> cases = {
        {"no assertions", {}, false, "Nothing is preventing your Mac from sleeping.",
         {K::idleSystem, K::system, K::display}, {K::idleSystem, K::system, K::display}},
        {"only non-blocking", {{.pid = 1, .processName = "WindowServer"}, {.pid = 2, .processName = "x"}}, false,
         "Nothing is preventing your Mac from sleeping.",
         {K::idleSystem, K::system, K::display}, {K::idleSystem, K::system, K::display}},
        {"idle only", {{.blocks = kIdle, .processName = "caffeinate"}}, true,
         "Currently blocking: idle system sleep.",
         {K::idleSystem, K::system, K::display}, {K::system, K::display, K::idleSystem}},
        {"idle and display", {{.blocks = kIdleAndDisplay, .processName = "Player"}}, true,
         "Currently blocking: idle system sleep, display sleep.",
         {K::idleSystem, K::display, K::system}, {K::system, K::idleSystem, K::display}},
        {"all three", {{.blocks = kAllSleep, .processName = "backupd"}}, true,
         "Currently blocking: idle system sleep, all system sleep, display sleep.",
         {K::idleSystem, K::system, K::display}, {K::idleSystem, K::system, K::display}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = makeSnapshot(c.assertions);
        const auto h = summary::headline(snapshot);
        EXPECT_EQ(h.isBlocked, c.isBlocked);
        EXPECT_EQ(h.text, c.text);
        EXPECT_EQ(summary::orderedKinds(snapshot, false), c.blockedFirst);
        EXPECT_EQ(summary::orderedKinds(snapshot, true), c.clearFirst);
    }
}

TEST(SummaryDuration, ShortensExactlyThreeNumbers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"00:05:32", "5m 32s"},       {"01:02:03", "1h 2m"},     {"27:00:59", "27h 0m"},
        {"00:00:07", "7s"},           {"00:00:00", "0s"},        {"00:10:00", "10m 0s"},
        {"5:32", "5:32"},             {"", ""},                  {"1:2:3", "1h 2m"},
        {"::00:01:05", "1m 5s"},      {"aa:05:32", "aa:05:32"}, {"00:05:32:10", "00:05:32:10"},
        {"+00:00:09", "9s"},          {" 00:00:09", " 00:00:09"}, {"00:x:01:02", "1m 2s"},
        {"-1:05:00", "5m 0s"},        {"00:00:-3", "-3s"},       {"99999999999999999999:00:01", "99999999999999999999:00:01"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(summary::prettyDuration(input), expected) << "input '" << input << "'";
    }
}

TEST(SummaryDuration, BadgeShowsShortFormAndExplains) {
    const auto label = summary::heldDurationLabel("00:05:32");
    EXPECT_EQ(label.text, "Held 5m 32s");
    EXPECT_EQ(label.helpText, "How long this assertion has been held, since the moment the process created it.");
    EXPECT_EQ(summary::heldDurationLabel("odd").text, "Held odd");
}

// A row's own title, unless the process it was created for has an entry in the words'
// catalogue: then that entry's headline.
TEST(SummaryRow, TitlePrefersTheCreatedForProcessCatalogueEntry) {
    const ResolvedNames names = {{812, "Safari"}, {900, "Spotify"}, {901, "caffeinate"}};
    const RowFields worker{.blocks = kIdle, .processName = "Worker", .title = "Named reason"};
    const RowFields audio{.blocks = kIdle, .pid = 215, .processName = "coreaudiod",
                          .title = "An audio device or routing session is active"};
    const auto createdFor = [](RowFields row, Pid pid) {
        row.createdForPID = pid;
        return row;
    };
    struct Case {
        const char* name;
        RowFields fields;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"uncatalogued holder, catalogued created-for process", createdFor(worker, 900),
         "Spotify is playing or holding a session"},
        {"holder with a title of its own, another catalogued created-for process", createdFor(audio, 901),
         "The caffeinate tool is keeping your Mac awake"},
        {"created-for process resolved but not catalogued", createdFor(audio, 812),
         "An audio device or routing session is active"},
        {"created-for process not resolved", createdFor(worker, 3988), "Named reason"},
        {"not created for another process", worker, "Named reason"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary::rowTitle(makeRow(c.fields), names, testWords()), c.expected);
    }
    EXPECT_EQ(summary::rowTitle(makeRow(cases[0].fields), ResolvedNames{}, testWords()), "Named reason");
}

TEST(SummaryRow, ProcessAndAttributionLines) {
    const ResolvedNames names = {{812, "Safari"}};
    const auto resolved = makeRow({.blocks = kIdle, .pid = 215, .createdForPID = 812, .processName = "coreaudiod",
                                   .timeHeld = "00:12:07", .activity = kIdleActivity});
    const auto unresolved = makeRow({.blocks = kIdle, .pid = -4021, .createdForPID = 3988,
                                     .processName = "caffeinate", .timeHeld = "01:30:00", .activity = kIdleActivity});
    const auto none = makeRow({.blocks = kIdleAndDisplay, .pid = 1502, .processName = "SlideDeck"});

    EXPECT_EQ(summary::processLine(resolved), "coreaudiod (pid 215)—Keeping the Mac awake while otherwise idle.");
    EXPECT_EQ(summary::processLine(unresolved), "caffeinate (pid -4021)—Keeping the Mac awake while otherwise idle.");

    EXPECT_EQ(summary::createdForName(resolved, names), "Safari");
    EXPECT_EQ(summary::createdForName(resolved, {}), std::nullopt);
    EXPECT_EQ(summary::createdForName(unresolved, names), std::nullopt);
    EXPECT_EQ(summary::createdForName(none, {{1502, "SlideDeck"}}), std::nullopt);

    EXPECT_EQ(summary::createdForLine(resolved, names, testWords()), "Created for Safari (pid 812)");
    EXPECT_EQ(summary::createdForLine(unresolved, names, testWords()), "Created for pid 3988");
    EXPECT_EQ(summary::createdForLine(none, names, testWords()), std::nullopt);
}

}  // namespace
}  // namespace lullwick

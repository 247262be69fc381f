#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Builders.h"
#include "reports/SummaryRules.h"

namespace lullwick {
namespace {

using testing::AssertionFields;
using testing::makeAssertion;
using testing::makeSnapshot;

constexpr const char* kIdleDescription = "Keeping the Mac awake while otherwise idle.";

TEST(SummaryHeadline, NamesBlockedKindsInBaseOrderAndOrdersKindsByFlag) {
    using K = SleepKind;
    struct Case {
        const char* name;
        std::vector<AssertionFields> assertions;
        bool isBlocked;
        std::string text;
        std::array<K, 3> blockedFirst;
        std::array<K, 3> clearFirst;
    };
    const std::vector<Case> cases = {
        {"no assertions", {}, false, "Nothing is preventing your Mac from sleeping.",
         {K::idleSystem, K::system, K::display}, {K::idleSystem, K::system, K::display}},
        {"only non-blocking", {{1, "WindowServer", "UserIsActive"}, {2, "x", "PreventDiskIdle"}}, false,
         "Nothing is preventing your Mac from sleeping.",
         {K::idleSystem, K::system, K::display}, {K::idleSystem, K::system, K::display}},
        {"idle only", {{1, "caffeinate", "PreventUserIdleSystemSleep"}}, true,
         "Currently blocking: idle system sleep.",
         {K::idleSystem, K::system, K::display}, {K::system, K::display, K::idleSystem}},
        {"idle and display", {{1, "Player", "PreventUserIdleDisplaySleep"}}, true,
         "Currently blocking: idle system sleep, display sleep.",
         {K::idleSystem, K::display, K::system}, {K::system, K::idleSystem, K::display}},
        {"all three", {{1, "backupd", "PreventSystemSleep"}}, true,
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

TEST(SummaryReason, FriendlyMeansProseOrFewerThanTwoDots) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},           {"Playing audio", true}, {"backupd", true},
        {"com.example", true}, {"a.b", true},          {"a.b.c", false},
        {"a.b.c d", true},     {"com.example.audio.context42.idle", false},
        {"..", false},         {"a\tb.c.d", false},    {" ..", true},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(pmsetrows::looksLikeFriendlyReason(input), expected) << "input '" << input << "'";
    }
}

TEST(SummaryReason, LocalizedValueComesFromTheFirstMarkedLine) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {std::nullopt, std::nullopt},
        {"Details: x", std::nullopt},
        {"", std::nullopt},
        {"Localized=THE TOOL IS PREVENTING SLEEP.", "THE TOOL IS PREVENTING SLEEP."},
        {"Localized= \t Backing up \t", "Backing up"},
        {"Details: x\nLocalized=Backing up\nLocalized=Second", "Backing up"},
        // The first marked line is blank after trimming: the search stops there.
        {"Details: x\nLocalized=   \nLocalized=Backing up", std::nullopt},
        {"localized=lower case", std::nullopt},
        {"Note Localized=a Localized=b", "a Localized=b"},
        {"Localized=\u2003Wide space\u2003", "Wide space"},
    };
    for (const auto& [extras, expected] : cases) {
        SCOPED_TRACE(extras.value_or("<absent>"));
        EXPECT_EQ(pmsetrows::localizedReason(extras), expected);
    }
}

TEST(SummaryReason, ReasonTextPrecedence) {
    struct Case {
        const char* name;
        AssertionFields fields;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"catalogue headline beats every own text",
         {1, "caffeinate", "PreventUserIdleSystemSleep", "00:00:01", "Friendly reason",
          "Localized=Friendly localized"},
         "The caffeinate tool is keeping your Mac awake"},
        {"friendly localized value beats the named reason",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Named reason", "Localized=Backing up"},
         "Backing up"},
        {"unfriendly localized value skips the named reason",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Backing up your Mac",
          "Localized=com.example.backup.auto"},
         kIdleDescription},
        {"blank first marker lets the named reason in",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Backing up your Mac",
          "Details: x\nLocalized=   \nLocalized=Backing up"},
         "Backing up your Mac"},
        {"friendly named reason without extras",
         {1, "SlideDeck", "PreventUserIdleDisplaySleep", "00:00:01", "Presentation in progress", std::nullopt},
         "Presentation in progress"},
        {"unfriendly named reason",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "com.example.worker.idle", std::nullopt},
         kIdleDescription},
        {"empty named reason",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "", std::nullopt}, kIdleDescription},
        {"nothing at all, unknown type",
         {1, "Worker", "MadeUpType", "00:00:01", std::nullopt, std::nullopt}, "Assertion: MadeUpType."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary::reasonText(makeAssertion(c.fields)), c.expected);
    }
}

TEST(SummaryRow, TitlePrefersTheCreatedForProcessCatalogueEntry) {
    const ResolvedNames names = {{812, "Safari"}, {900, "Spotify"}, {901, "caffeinate"}};
    struct Case {
        const char* name;
        AssertionFields fields;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"uncatalogued holder, catalogued created-for process",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Named reason", "Created for PID: 900."},
         "Spotify is playing or holding a session"},
        {"catalogued holder, catalogued created-for process",
         {215, "coreaudiod", "PreventUserIdleSystemSleep", "00:00:01", std::nullopt, "Created for PID: 901"},
         "The caffeinate tool is keeping your Mac awake"},
        {"created-for process resolved but not catalogued",
         {215, "coreaudiod", "PreventUserIdleSystemSleep", "00:00:01", std::nullopt, "Created for PID: 812"},
         "An audio device or routing session is active"},
        {"created-for process not resolved",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Named reason", "Created for PID: 3988"},
         "Named reason"},
        {"no created-for line",
         {1, "Worker", "PreventUserIdleSystemSleep", "00:00:01", "Named reason", std::nullopt}, "Named reason"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary::rowTitle(makeAssertion(c.fields), names, macWords()), c.expected);
    }
    EXPECT_EQ(summary::rowTitle(makeAssertion(cases[0].fields), ResolvedNames{}, macWords()), "Named reason");
}

TEST(SummaryRow, ProcessAndAttributionLines) {
    const ResolvedNames names = {{812, "Safari"}};
    const auto resolved = makeAssertion({215, "coreaudiod", "PreventUserIdleSystemSleep", "00:12:07",
                                         std::nullopt, "Created for PID: 812"});
    const auto unresolved = makeAssertion({-4021, "caffeinate", "PreventUserIdleSystemSleep", "01:30:00",
                                           std::nullopt, "Details: x\nCreated for PID: 3988."});
    const auto none = makeAssertion({1502, "SlideDeck", "PreventUserIdleDisplaySleep"});

    EXPECT_EQ(summary::processLine(resolved), "coreaudiod (pid 215)—Keeping the Mac awake while otherwise idle.");
    EXPECT_EQ(summary::processLine(unresolved), "caffeinate (pid -4021)—Keeping the Mac awake while otherwise idle.");

    EXPECT_EQ(summary::createdForName(resolved, names), "Safari");
    EXPECT_EQ(summary::createdForName(resolved, {}), std::nullopt);
    EXPECT_EQ(summary::createdForName(unresolved, names), std::nullopt);
    EXPECT_EQ(summary::createdForName(none, {{1502, "SlideDeck"}}), std::nullopt);

    EXPECT_EQ(summary::createdForLine(resolved, names, macWords()), "Created for Safari (pid 812)");
    EXPECT_EQ(summary::createdForLine(unresolved, names, macWords()), "Created for pid 3988");
    EXPECT_EQ(summary::createdForLine(none, names, macWords()), std::nullopt);
}

}  // namespace
}  // namespace lullwick

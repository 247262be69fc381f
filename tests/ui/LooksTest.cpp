#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/Appearance.h"
#include "ui/Looks.h"
#include "ui/Presentation.h"

namespace lullwick::ui {
namespace {

using restartpresentation::VerdictLevel;

TEST(Looks, SummaryStates) {
    struct Case {
        const char* state;
        Look look;
        Look expected;
    };
    const std::vector<Case> cases{
        {"headline, something blocks or went unread", headlineLook(true), {"exclamationmark.triangle.fill", "orange"}},
        {"headline, all clear", headlineLook(false), {"moon.zzz.fill", "green"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(c.look, c.expected);
    }

    struct SectionCase {
        const char* state;
        SectionLook look;
        SectionLook expected;
    };
    const std::vector<SectionCase> sections{
        {"kind blocked", sectionLook(true), {"exclamationmark.triangle.fill", "orange", "orange"}},
        {"kind clear", sectionLook(false), {"checkmark.circle.fill", "green", "orange"}},
        // For reference only: neither the warning's colour nor the all-clear's.
        {"other assertions", othersLook(), {"info.circle.fill", "secondary", "secondary"}},
    };
    for (const SectionCase& c : sections) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(c.look, c.expected);
    }
}

TEST(Looks, RestartStates) {
    struct Case {
        VerdictLevel level;
        Look expected;
    };
    const std::vector<Case> verdicts{
        {VerdictLevel::likelyCause, {"exclamationmark.octagon.fill", "red"}},
        {VerdictLevel::worthChecking, {"magnifyingglass.circle.fill", "orange"}},
        {VerdictLevel::nothingFound, {"checkmark.circle.fill", "green"}},
    };
    for (const Case& c : verdicts) {
        SCOPED_TRACE(static_cast<int>(c.level));
        EXPECT_EQ(verdictLook(c.level), c.expected);
    }

    struct SeverityCase {
        RestartSeverity severity;
        SeverityLook expected;
    };
    const std::vector<SeverityCase> severities{
        {RestartSeverity::likely, {"exclamationmark.octagon.fill", "red", "Likely"}},
        {RestartSeverity::possible, {"exclamationmark.triangle.fill", "orange", "Possible"}},
        {RestartSeverity::info, {"info.circle", "blue", "For reference"}},
    };
    for (const SeverityCase& c : severities) {
        SCOPED_TRACE(static_cast<int>(c.severity));
        EXPECT_EQ(severityLook(c.severity), c.expected);
    }
}

// A misspelt symbol draws nothing and a colour the theme does not know falls back to the
// primary text colour, so every look must name what the icon table and the theme have.
TEST(Looks, EveryLookIsOneTheWindowCanDraw) {
    // The names the theme resolves (Theme.named).
    const std::set<std::string> colours{"primary", "secondary", "tertiary", "accent",
                                        "red",     "orange",    "green",    "blue"};
    std::vector<Look> looks{headlineLook(true), headlineLook(false)};
    for (const SectionLook& look : {sectionLook(true), sectionLook(false), othersLook()}) {
        looks.push_back({look.symbol, look.color});
        looks.push_back({look.symbol, look.countColor});
    }
    for (VerdictLevel level : {VerdictLevel::likelyCause, VerdictLevel::worthChecking, VerdictLevel::nothingFound}) {
        looks.push_back(verdictLook(level));
    }
    for (RestartSeverity severity : {RestartSeverity::likely, RestartSeverity::possible, RestartSeverity::info}) {
        const SeverityLook look = severityLook(severity);
        looks.push_back({look.symbol, look.color});
    }
    for (Tab tab : {Tab::summary, Tab::restart, Tab::details, Tab::history}) looks.push_back({tabSymbol(tab), "primary"});

    const Appearance appearance;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.symbol + " " + look.color);
        EXPECT_FALSE(appearance.iconSource(QString::fromStdString(look.symbol)).isEmpty());
        EXPECT_TRUE(colours.count(look.color));
    }
}

}  // namespace
}  // namespace lullwick::ui

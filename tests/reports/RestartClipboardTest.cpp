#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Builders.h"
#include "reports/Clipboards.h"
#include "reports/RestartPresentation.h"

namespace lullwick {
namespace {

using testing::kUsEnglishUtc;
using testing::testWords;
using testing::thursdayMorning;

constexpr const char* kLikelyVerdict = "Found a likely cause that's holding up restart.";
constexpr const char* kPossibleVerdict =
    "Nothing is conclusively blocking restart, but here are the things worth checking.";
constexpr const char* kNothingVerdict =
    "No obvious restart blocker found. If restart still hangs, it's most likely an app with an unsaved document.";

RestartFinding finding(RestartSeverity severity, std::string source, std::string title, std::string detail,
                       std::optional<std::string> advice = std::nullopt) {
    return RestartFinding::make(severity, std::move(source), std::move(title), std::move(detail),
                                std::move(advice));
}

RestartAnalysis analysisOf(std::vector<RestartFinding> findings) {
    RestartAnalysis analysis;
    analysis.words = &testWords();
    analysis.ranAt = thursdayMorning();
    analysis.findings = std::move(findings);
    return analysis;
}

// The lines down to the verdict and the empty line after it, as they stand before the
// first finding.
std::string head(const char* verdict) {
    return "Lullwick — Restart analysis\nChecked " + formatCompleteDateStandardTime(thursdayMorning(), kUsEnglishUtc) +
           "\n\n" + verdict + "\n\n";
}

TEST(RestartPresentation, VerdictFromLikelyAndPossibleCounts) {
    using S = RestartSeverity;
    using L = restartpresentation::VerdictLevel;
    struct Case {
        std::vector<S> severities;
        L level;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{}, L::nothingFound, kNothingVerdict},
        {{S::info, S::info}, L::nothingFound, kNothingVerdict},
        {{S::possible, S::info}, L::worthChecking, kPossibleVerdict},
        {{S::info, S::possible, S::likely}, L::likelyCause, kLikelyVerdict},
        {{S::likely}, L::likelyCause, kLikelyVerdict},
    };
    for (const auto& c : cases) {
        std::vector<RestartFinding> findings;
        for (S s : c.severities) findings.push_back(finding(s, "src", "t", "d"));
        const auto v = restartpresentation::verdict(analysisOf(findings));
        EXPECT_EQ(v.level, c.level) << c.text;
        EXPECT_EQ(v.text, c.text);
    }
    EXPECT_EQ(restartpresentation::severityWord(S::likely), "Likely");
    EXPECT_EQ(restartpresentation::severityWord(S::possible), "Possible");
    EXPECT_EQ(restartpresentation::severityWord(S::info), "For reference");
}

TEST(RestartClipboard, NoAnalysisIsOneLineWithoutLineFeed) {
    EXPECT_EQ(RestartClipboard::text(std::nullopt, kUsEnglishUtc), "(no analysis yet — click Analyze)");
}

TEST(RestartClipboard, NoFindingsGivesFiveLines) {
    const std::string expected = "Lullwick — Restart analysis\nChecked " +
                                 formatCompleteDateStandardTime(thursdayMorning(), kUsEnglishUtc) + "\n\n" +
                                 kNothingVerdict + "\n";
    EXPECT_EQ(RestartClipboard::text(analysisOf({}), kUsEnglishUtc), expected);
}

TEST(RestartClipboard, InfoFindingKeepsTheCalmVerdict) {
    const auto analysis = analysisOf({finding(RestartSeverity::info, "Running apps", "2 apps are open",
                                              "Mail\nPreview")});
    EXPECT_EQ(RestartClipboard::text(analysis, kUsEnglishUtc),
              head(kNothingVerdict) + "[For reference] 2 apps are open\n  Source: Running apps\n  Mail\n  Preview\n");
}

TEST(RestartClipboard, MultiLineDetailAdviceAndDecodedProcess) {
    auto analysis = analysisOf({
        finding(RestartSeverity::likely, "Software update", "An update is installing", "One line",
                "Let it finish."),
        finding(RestartSeverity::possible, std::string(testWords().texts.decodeCardSource),
                "A shutdown stalled", "First paragraph.\n\nSecond paragraph.\n", "Decode it."),
        finding(RestartSeverity::info, "Shutdown stall reports", "Not the stall source", "x"),
    });
    analysis.stallReportPath = "/reports/shutdown_stall.shutdownStall";
    analysis.decodedStallProcess = "DPSubmissionService [1244]";

    const std::string expected = head(kLikelyVerdict) +
                                 "[Likely] An update is installing\n"
                                 "  Source: Software update\n"
                                 "  One line\n"
                                 "  → Let it finish.\n"
                                 "\n"
                                 "[Possible] A shutdown stalled\n"
                                 "  Source: Shutdown stall report\n"
                                 "  First paragraph.\n"
                                 "  \n"
                                 "  Second paragraph.\n"
                                 "  \n"
                                 "  → Decode it.\n"
                                 "  Hung process: DPSubmissionService [1244]\n"
                                 "\n"
                                 "[For reference] Not the stall source\n"
                                 "  Source: Shutdown stall reports\n"
                                 "  x\n";
    EXPECT_EQ(RestartClipboard::text(analysis, kUsEnglishUtc), expected);

    // Before a decode there is no hung-process line at all.
    analysis.decodedStallProcess.reset();
    const std::string report = RestartClipboard::text(analysis, kUsEnglishUtc);
    EXPECT_EQ(report.find("Hung process"), std::string::npos) << report;
}

TEST(RestartClipboard, DecodeFailureMessageIsPrintedUnchanged) {
    const std::string failed =
        "Couldn’t decode automatically. Click “Reveal report” and open it in Console, or run spindump on it "
        "from Terminal with sudo.";
    auto analysis = analysisOf({finding(RestartSeverity::possible, std::string(testWords().texts.decodeCardSource),
                                        "A shutdown stalled", "d")});
    analysis.decodedStallProcess = failed;
    EXPECT_EQ(RestartClipboard::text(analysis, kUsEnglishUtc),
              head(kPossibleVerdict) + "[Possible] A shutdown stalled\n  Source: Shutdown stall report\n  d\n"
                                       "  Hung process: " + failed + "\n");
}

}  // namespace
}  // namespace lullwick

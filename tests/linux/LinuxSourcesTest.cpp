#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LinuxRestartTestSupport.h"
#include "base/Text.h"
#include "reports/Clipboards.h"
#include "reports/RestartPresentation.h"
#include "linux/LinuxAssertionSource.h"
#include "linux/LinuxRestartSource.h"
#include "linux/LinuxWords.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using testsupport::LinuxBusFixture;
using testing::TempDir;

// Gives the first match, or null when there is none. The pointer goes into the analysis passed in,
// so that object has to outlive it and keep its findings unchanged.
const RestartFinding* findingFrom(const RestartAnalysis& analysis, std::string_view source) {
    for (const RestartFinding& finding : analysis.findings) {
        if (finding.source == source) return &finding;
    }
    return nullptr;
}

// Keeps the order of the findings and any repeats, which the count of "Previous shutdown" cards
// below relies on.
std::vector<std::string> sourcesOf(const RestartAnalysis& analysis) {
    std::vector<std::string> sources;
    for (const RestartFinding& finding : analysis.findings) sources.push_back(finding.source);
    return sources;
}

// The whole Linux restart side as the window runs it: the buses, the package locks,
// the update files and a journal, each from a real part the test owns.
class LinuxRestart : public ::testing::Test {
protected:
    // Everything sits under m_files, so the locks, update files and journal of the machine running
    // the test stay out of the result. A test writes its files there before it calls analyze.
    LinuxRestartSource::Options options(const std::string& journalFile = {}) {
        LinuxRestartSource::Options o;
        o.filesRoot = m_files.path();
        o.packageLocks.lockFiles = {m_files / "var/lib/dpkg/lock-frontend"};
        // Without an argument this names a file that is never made, so the journal part has
        // nothing to read.
        o.journal.journalFile = journalFile.empty() ? m_files / "no-such.journal" : journalFile;
        o.journal.loginName = "alice";
        return o;
    }

    LinuxBusFixture m_bus{{.logind = true, .gnome = true, .kde = LinuxBusFixture::Kde::none}};
    TempDir m_files;
};

// The same with the real logind (its locks taken by systemd-inhibit, two login sessions)
// and the real gnome-session (a logout inhibitor taken by gnome-session-inhibit).
TEST_F(LinuxRestart, RanksShutdownLocksLogoutInhibitorsSessionsAndFiles) {
    // Both are off so that the real logind and gnome-session started below can take their places.
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    // This user's own session, and nobody's, not the active one, beside it.
    testsupport::RealLogind logind({{"2", ::getuid(), true}, {"7", 65534, false}});
    // Checked before any lock is taken. GTEST_SKIP returns from the test, so nothing below runs
    // without the service.
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::RealGnomeSession gnome;
    if (gnome.unavailable()) GTEST_SKIP() << *gnome.unavailable();
    // A block lock that covers shutdown has to come out as a likely cause; "sleep" beside it in
    // the list must not hide that.
    ASSERT_GT(logind.hold("shutdown:sleep", "PackageKit", "Package Update in Progress", "block"), 0);
    // A delay lock holds a shutdown only for a limited time, so this one is expected among the
    // possible findings.
    ASSERT_GT(logind.hold("shutdown", "Unattended Upgrades Shutdown",
                          "Stop ongoing upgrades or perform upgrades before shutdown", "delay"),
              0);
    // Covers sleep alone, so it must appear in no finding at all.
    ASSERT_GT(logind.hold("sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay"), 0);
    ASSERT_TRUE(gnome.hold("org.gnome.TextEditor", "There are unsaved documents", "logout"));
    m_files.write("run/reboot-required", "*** System restart required ***\n");
    m_files.write("run/reboot-required.pkgs", "linux-image-6.1.0-30-amd64\nlibc6\n");

    const LinuxRestartSource source(options());
    // The running app carries the same identifier as the logout inhibitor taken above.
    const RestartAnalysis analysis = source.analyze(std::nullopt, {{"Text Editor", std::string("org.gnome.TextEditor"), 4321}});
    // Compares addresses: the analysis has to point at the one shared set of Linux words, not at
    // an equal copy.
    EXPECT_EQ(analysis.words, &linuxWords());

    // Ranked: every likely finding before every possible one, then the references.
    std::vector<int> severities;
    for (const RestartFinding& finding : analysis.findings) severities.push_back(rawValue(finding.severity));
    // Walking backwards turns "never rises" into the ascending order is_sorted checks. Severities
    // 2, 2, 1, 0 are read as 0, 1, 2, 2 and pass; 2, 0, 1 is read as 1, 0, 2 and fails.
    EXPECT_TRUE(std::is_sorted(severities.rbegin(), severities.rend())) << ::testing::PrintToString(sourcesOf(analysis));

    const auto likely = analysis.likelyFindings();
    // Looks in both title and detail, so a check does not depend on which of the two holds the
    // words.
    const auto mentions = [](const std::vector<RestartFinding>& findings, std::string_view needle) {
        return std::any_of(findings.begin(), findings.end(), [&](const RestartFinding& f) {
            return text::contains(f.title, needle) || text::contains(f.detail, needle);
        });
    };
    EXPECT_TRUE(mentions(likely, "PackageKit")) << ::testing::PrintToString(sourcesOf(analysis));
    EXPECT_TRUE(mentions(likely, "There are unsaved documents"));
    // The session with uid 65534 has to be named by its user, even though it is not the active
    // one.
    EXPECT_TRUE(mentions(likely, "nobody")) << RestartClipboard::text(analysis);
    EXPECT_TRUE(mentions(analysis.possibleFindings(), "Unattended Upgrades Shutdown"));
    EXPECT_FALSE(mentions(analysis.findings, "NetworkManager needs to turn off networks"))
        << "a sleep delay lock does not hold a restart";

    const std::string report = RestartClipboard::text(analysis);
    EXPECT_TRUE(text::contains(report, "Found likely causes that are holding up restart.")) << report;
    EXPECT_TRUE(text::contains(report, "linux-image-6.1.0-30-amd64")) << report;

    // The previous-shutdown card is there before it is read, saying what it can see.
    const RestartFinding* card = findingFrom(analysis, "Previous shutdown");
    // Must stop here on null, since the next line reads through the pointer.
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->severity, RestartSeverity::info);
    // A journal that does not exist must not count as unseen evidence; otherwise the report would
    // cast doubt on a complete reading.
    EXPECT_FALSE(analysis.someEvidenceUnseen) << report;
}

TEST_F(LinuxRestart, ReadingThePreviousShutdownNamesWhatHeldItUp) {
    // makeJournal runs this program, so without it the test is skipped rather than failed.
    if (::access(testing::kJournalRemote, X_OK) != 0) GTEST_SKIP() << testing::kJournalRemote << " is not installed";
    TempDir journals;
    const LinuxRestartSource source(options(testing::makeJournal(journals, "two-boots")));
    // The first pass only finds that the journal is readable. The stall stays empty until
    // readPreviousShutdown is called.
    const RestartAnalysis first = source.analyze(std::nullopt, {});
    const RestartFinding* card = findingFrom(first, "Previous shutdown");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->detail, "The previous boot’s journal can be read.");
    EXPECT_FALSE(first.decodedStallProcess.has_value());

    const RestartAnalysis read = source.readPreviousShutdown(first);
    // The second step adds to the first analysis, so it keeps the time of that run.
    EXPECT_EQ(read.ranAt, first.ranAt);
    ASSERT_TRUE(read.decodedStallProcess.has_value());
    // In the made journal this unit takes 91 seconds to stop and cups.service takes one, so only
    // the first can be the stall.
    EXPECT_TRUE(text::contains(*read.decodedStallProcess, "unattended-upgrades.service")) << *read.decodedStallProcess;
    // One card still, now a possible finding with the slow stop.
    const std::vector<std::string> sources = sourcesOf(read);
    // The card has to be replaced, not joined by a second one, or findingFrom would return the old
    // one.
    EXPECT_EQ(std::count(sources.begin(), sources.end(), "Previous shutdown"), 1);
    const RestartFinding* slow = findingFrom(read, "Previous shutdown");
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->severity, RestartSeverity::possible);
    // In the report the stall has a line of its own, indented by two spaces.
    EXPECT_TRUE(text::contains(RestartClipboard::text(read), "  " + *read.decodedStallProcess));
}

TEST(LinuxSourcesWithoutABus, NothingIsAnAllClearAndTheSummaryFailsPlainly) {
    TempDir files;
    // The slash binds tighter than the plus, so the path is joined first and the prefix goes in
    // front. No socket is ever made there, so connecting fails.
    const std::string nowhere = "unix:path=" + files / "no-bus";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", nowhere.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", nowhere.c_str(), 1);

    const auto summary = LinuxAssertionSource().readAssertions();
    // Has to stop on success, as the lines below read the error.
    ASSERT_FALSE(summary.ok());
    EXPECT_EQ(summary.error().message,
              "Lullwick can’t reach systemd-logind: this session has no system bus. Run Lullwick inside your desktop "
              "session.")
        << summary.error().message;
    // The Details still say what was tried, and that the desktop was not looked at.
    ASSERT_EQ(summary.error().details.size(), 1u);
    EXPECT_EQ(summary.error().details[0].heading, "Sources read");
    const std::string& sources = summary.error().details[0].text;
    EXPECT_TRUE(text::contains(sources, "logind: couldn’t be read: this session has no system bus")) << sources;
    EXPECT_TRUE(text::contains(sources, "GNOME session: not checked:")) << sources;

    LinuxRestartSource::Options options;
    options.filesRoot = files.path();
    options.journal.journalFile = files / "none.journal";
    const RestartAnalysis analysis = LinuxRestartSource(options).analyze(std::nullopt, {});
    // With both buses gone, an empty list of likely causes proves nothing. This flag is what
    // carries that into the verdict.
    EXPECT_TRUE(analysis.someEvidenceUnseen);
    EXPECT_TRUE(analysis.likelyFindings().empty());
    EXPECT_EQ(restartpresentation::verdict(analysis).text,
              "No restart blocker found in what could be read, but some evidence could not be seen.");
    // The level has to agree with the text: no blocker was found, yet the result is still marked
    // as worth a look.
    EXPECT_EQ(restartpresentation::verdict(analysis).level, restartpresentation::VerdictLevel::worthChecking);
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace lullwick

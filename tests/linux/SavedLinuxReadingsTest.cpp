#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/LinuxWords.h"
#include "model/SavedReading.h"
#include "base/Text.h"
#include "reports/Clipboards.h"
#include "reports/SummaryRules.h"

namespace lullwick {
namespace {

// As systemd 252 prints it: columns padded to their widest cell, a space apart.
constexpr const char* kInhibitList =
    "WHO                          UID  USER  PID  COMM            WHAT                                                     WHY                                             MODE \n"
    "NetworkManager               0    root  812  NetworkManager  sleep                                                    NetworkManager needs to turn off networks       delay\n"
    "Photo backup                 1000 alice 4242 rsync           sleep:idle                                               Copying 40 GB to the NAS                        block\n"
    "root                         0    root  1822 gsd-media-keys  handle-power-key:handle-suspend-key:handle-hibernate-key GNOME handling keypresses                       block\n"
    "Unattended Upgrades Shutdown 0    root  912  unattended-upgr shutdown                                                 Stop ongoing upgrades or perform upgrades befor delay\n"
    "\n"
    "4 inhibitors listed.\n";

// As gnome-session 43's gnome-session-inhibit -l printed it here, with a bracket in the reason.
constexpr const char* kGnomeList =
    "org.example.Backup: Copying 40 GB: to the NAS (x) (suspend, idle)\n"
    "org.gnome.TextEditor: Unsaved (logout)\n";

Result<savedreading::SavedContent, savedreading::OpenError> open(std::string text) {
    return savedreading::read(SavedFile{std::move(text), Timestamp{}}, "/tmp/saved.txt", savedreading::savedReaders());
}

std::vector<std::string> blockerNames(const AssertionsSnapshot& snapshot, SleepKind kind) {
    std::vector<std::string> names;
    for (const Assertion& assertion : snapshot.blockers(kind)) names.emplace_back(assertion.processName());
    return names;
}

TEST(SavedInhibitList, ReadsEveryLockWithAndWithoutTheLegend) {
    std::string noLegend;
    for (std::string_view line : text::splitLines(kInhibitList)) {
        if (text::startsWith(line, "WHO ") || text::contains(line, "listed.") || line.empty()) continue;
        noLegend += std::string(line) + "\n";
    }
    for (const std::string& text : {std::string(kInhibitList), noLegend}) {
        SCOPED_TRACE(text);
        const auto opened = open(text);
        ASSERT_TRUE(opened) << opened.error().message;
        const AssertionsSnapshot& snapshot = opened.value().snapshot;
        EXPECT_EQ(snapshot.words, &linuxSavedListingWords());
        ASSERT_EQ(snapshot.assertions.size(), 4u);
        // A WHO with spaces and a comm cut by the kernel stay whole.
        EXPECT_EQ(snapshot.assertions[1].processName(), "Photo backup");
        EXPECT_EQ(snapshot.assertions[1].pid, 4242);
        EXPECT_EQ(snapshot.assertions[1].namedReason(), "Copying 40 GB to the NAS");
        EXPECT_EQ(snapshot.assertions[3].mode(), "delay");
        EXPECT_EQ(blockerNames(snapshot, SleepKind::system), std::vector<std::string>{"Photo backup"});
        // Whose session it was is not in the file: no password note is made up; nor when
        // the lock was taken, which it says.
        EXPECT_EQ(snapshot.assertions[1].note(), "Since when isn’t known: a saved listing doesn’t say.");
        EXPECT_EQ(snapshot.assertions[1].timeHeld(), "");
        // What the file can't hold is named as not seen, not as not blocked.
        EXPECT_EQ(snapshot.unseen, (std::vector<std::string>{"GNOME session", "KDE power management"}));
        EXPECT_TRUE(text::contains(summary::headline(snapshot).text,
                                   "Some sources aren’t in this file: GNOME session, KDE power management."))
            << summary::headline(snapshot).text;
        const std::string details = DetailsClipboard::text(snapshot, "", linuxWords());
        EXPECT_TRUE(text::contains(details, "GNOME session: not in this file")) << details;
        EXPECT_FALSE(text::contains(details, "logind settings")) << details;
    }
}

// systemd-inhibit writes "n/a" for a pid it finds no process for: the program that took
// the lock has ended and another kept it, which the row says, naming no pid to look for.
TEST(SavedInhibitList, AHolderTheToolFoundNoProcessForHasEnded) {
    const auto opened = open(
        "WHO         UID USER PID COMM WHAT  WHY                      MODE\n"
        "backup-tool 0   root 776 n/a  sleep Copying 40 GB to the NAS block\n"
        "\n"
        "1 inhibitors listed.\n");
    ASSERT_TRUE(opened) << opened.error().message;
    const AssertionsSnapshot& snapshot = opened.value().snapshot;
    ASSERT_EQ(snapshot.assertions.size(), 1u);
    const Assertion& row = snapshot.assertions[0];
    EXPECT_EQ(row.pid, std::nullopt);
    EXPECT_FALSE(text::contains(row.processLineRest(), "776")) << row.processLineRest();
    EXPECT_EQ(row.note(), "The listing names no program for pid 776 (“n/a”): that process had ended, and another kept "
                          "the lock. Since when isn’t known: a saved listing doesn’t say.");
}

TEST(SavedInhibitList, AnEmptyListIsReadAsEmptyAndStillNamesWhatItCantSee) {
    for (const char* text : {"WHO UID USER PID COMM WHAT WHY MODE\n\n0 inhibitors listed.\n", "No inhibitors.\n"}) {
        SCOPED_TRACE(text);
        const auto opened = open(text);
        ASSERT_TRUE(opened) << opened.error().message;
        EXPECT_TRUE(opened.value().snapshot.assertions.empty());
        EXPECT_FALSE(opened.value().snapshot.unseen.empty());
    }
}

TEST(SavedGnomeList, ReadsTheAppsTheirReasonsAndFlags) {
    const auto opened = open(kGnomeList);
    ASSERT_TRUE(opened) << opened.error().message;
    const AssertionsSnapshot& snapshot = opened.value().snapshot;
    ASSERT_EQ(snapshot.assertions.size(), 2u);
    EXPECT_EQ(snapshot.assertions[0].processName(), "org.example.Backup");
    EXPECT_EQ(snapshot.assertions[0].namedReason(), "Copying 40 GB: to the NAS (x)");
    EXPECT_EQ(blockerNames(snapshot, SleepKind::idleSystem), std::vector<std::string>{"org.example.Backup"});
    EXPECT_EQ(blockerNames(snapshot, SleepKind::system), std::vector<std::string>{"org.example.Backup"});
    EXPECT_TRUE(snapshot.blockers(SleepKind::display).size() == 1u);
    EXPECT_EQ(snapshot.unseen, (std::vector<std::string>{"logind", "KDE power management"}));

    const auto none = open("No inhibitors\n");
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_TRUE(none.value().snapshot.assertions.empty());
}

TEST(SavedLinuxReadings, FilesThatAreNoneOfThemSaySo) {
    std::string damaged = kInhibitList;
    damaged.insert(damaged.find("Photo backup"), "this line is not a lock at all\n");
    struct Case {
        const char* name;
        std::string text;
        std::string_view message;
    };
    const std::vector<Case> cases = {
        {"a hostname", "alices-laptop\n", linuxwords::kUnknownSavedFile},
        {"Lullwick's own Summary text", "Lullwick—Summary\nCaptured Thursday\n\nIdle system sleep\n  (not blocked)\n",
         linuxwords::kUnknownSavedFile},
        {"a GNOME list with a line of something else", std::string(kGnomeList) + "and then some prose\n",
         linuxwords::kUnknownSavedFile},
        {"a listing with a line that is no lock", damaged, linuxwords::kSavedInhibitListDamaged},
        // Cut off when it was saved: no all-clear from what is left of it.
        {"only the count", "5 inhibitors listed.\n", linuxwords::kSavedInhibitListCutOff},
        {"only the header", "WHO UID USER PID COMM WHAT WHY MODE\n", linuxwords::kSavedInhibitListCutOff},
        {"the header and a count of locks that aren't there", "WHO UID USER PID COMM WHAT WHY MODE\n\n2 inhibitors listed.\n",
         linuxwords::kSavedInhibitListCutOff},
        {"locks without their count", std::string(kInhibitList).substr(0, std::string(kInhibitList).find("\n\n") + 1),
         linuxwords::kSavedInhibitListCutOff},
        {"a Linux Details JSON without its rows",
         R"({"schema": 1, "report": "details", "origin": "linuxDesktop", "capturedAt": "2026-12-17T11:02:46+01:00",
             "sections": []})",
         linuxwords::kSavedJsonDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto opened = open(c.text);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message, c.message);
    }
}

// A listing that went through Windows reads as the tool wrote it.
TEST(SavedInhibitList, WindowsLineEndsAndAByteOrderMarkAreTheToolsOwnText) {
    std::string windows = "\xEF\xBB\xBF";
    for (std::string_view line : text::splitLines(kInhibitList)) windows += std::string(line) + "\r\n";
    const auto opened = open(windows);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(opened.value().snapshot.assertions.size(), 4u);
    EXPECT_EQ(opened.value().snapshot.assertions[3].mode(), "delay");
}

// What a saved report holds reaches headlines, the Details and the terminal as text only,
// and a pid the schema cannot hold is no pid.
TEST(SavedLinuxJson, OutsideTextsAreShownAndPidsStayWithinTheirRange) {
    const std::string json = R"({"schema": 1, "report": "details", "origin": "linuxDesktop",
        "capturedAt": "2026-12-17T11:02:46+01:00",
        "sections": [{"heading": "logind\r\u001b[2KNothing is preventing this computer from sleeping.", "text": "x\n"}],
        "rows": [{"source": "logind", "pid": 18446744073709551615, "processName": "tool", "assertionType": "sleep",
                  "blocks": ["idleSystem"], "headline": "Held", "processLine": "—logind block lock on sleep",
                  "action": "\u001b]52;c;cm0gLXJm\u0007Close it."}],
        "unseen": ["GNOME\rsession"], "sources": []})";
    const auto opened = open(json);
    ASSERT_TRUE(opened) << opened.error().message;
    const AssertionsSnapshot& snapshot = opened.value().snapshot;
    ASSERT_EQ(snapshot.assertions.size(), 1u);
    EXPECT_EQ(snapshot.assertions[0].pid, std::nullopt);
    EXPECT_EQ(snapshot.assertions[0].callToAction(), " ]52;c;cm0gLXJm Close it.");
    EXPECT_EQ(snapshot.unseen, std::vector<std::string>{"GNOME session"});
    ASSERT_FALSE(snapshot.rawSections.empty());
    EXPECT_EQ(snapshot.rawSections[0].heading, "logind  [2KNothing is preventing this computer from sleeping.");
    const std::string report = SummaryClipboard::text(snapshot, {}, {"en_US", "UTC"});
    EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
    EXPECT_EQ(report.find('\r'), std::string::npos) << report;
}

}  // namespace
}  // namespace lullwick

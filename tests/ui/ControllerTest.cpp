#include <gtest/gtest.h>

#include <QRegularExpression>

#include <atomic>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SignalledWatch.h"
#include "TestApp.h"
#include "reports/Clipboards.h"
#include "mac/MacWords.h"
#include "ui/ContentController.h"
#include "ui/preview/Scripted.h"

namespace lullwick::ui {
namespace {

using preview::Scenario;
using uitest::waitUntil;

const QString kSystemMonitor = "openSystemMonitor";

class ControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::ensureApplication(); }

    std::unique_ptr<Scenario> make(std::string assertions, std::string restart = "fixture") {
        Scenario::Options options;
        options.assertions = std::move(assertions);
        options.restart = std::move(restart);
        return std::make_unique<Scenario>(options);
    }

    static bool readingDone(const Scenario& s) {
        return waitUntil([&] {
            const AssertionsModel& m = *s.controller()->model();
            return (m.hasSnapshot() || m.hasLastError()) && !m.isFetching();
        });
    }
    static bool analysisDone(const Scenario& s) {
        return waitUntil([&] {
            const RestartModel& m = *s.controller()->restartModel();
            return m.hasAnalysis() && !m.isAnalyzing();
        });
    }
};

TEST_F(ControllerTest, CopyPutsExactlyTheSelectedTabsReport) {
    auto s = make("fixture");
    ContentController& c = *s->controller();
    c.start();
    ASSERT_TRUE(readingDone(*s));
    c.analyze();
    ASSERT_TRUE(analysisDone(*s));

    const AssertionsModel& model = *c.model();
    const QString summary = QString::fromStdString(
        SummaryClipboard::text(model.snapshot(), model.resolvedNames(), {"en_US", "UTC"}));
    const QString restart =
        QString::fromStdString(RestartClipboard::text(c.restartModel()->analysis(), {"en_US", "UTC"}));
    const QString details = QString::fromStdString(DetailsClipboard::text(model.snapshot(), model.settingsRaw(), model.words()));
    ASSERT_NE(summary, restart);
    ASSERT_NE(summary, details);
    ASSERT_NE(restart, details);

    const std::vector<std::pair<int, QString>> cases{{2, details}, {0, summary}, {1, restart}};
    int writes = 0;
    for (const auto& [tab, expected] : cases) {
        SCOPED_TRACE(tab);
        c.setSelectedTab(tab);
        c.copyVisibleTabContents();
        writes += 2;
        EXPECT_EQ(s->pasteboard(), expected);
        // Cleared first, then set once: whatever was there before is gone.
        const QStringList ops = s->pasteboardOperations();
        ASSERT_EQ(ops.size(), writes);
        EXPECT_EQ(ops[writes - 2], "clear");
        EXPECT_EQ(ops[writes - 1], "set:" + expected);
    }
}

TEST_F(ControllerTest, CopyDoesNothingWithoutASnapshotOnEveryTab) {
    auto s = make("fail");
    ContentController& c = *s->controller();
    c.start();
    ASSERT_TRUE(readingDone(*s));
    ASSERT_FALSE(c.model()->hasSnapshot());
    c.analyze();
    ASSERT_TRUE(analysisDone(*s));

    for (int tab = 0; tab < 3; ++tab) {
        c.setSelectedTab(tab);
        EXPECT_FALSE(c.header().copyEnabled);
        c.copyVisibleTabContents();
    }
    EXPECT_TRUE(s->pasteboardOperations().isEmpty());
}

TEST_F(ControllerTest, SystemMonitorCopiesTheRowsPidFirst) {
    auto s = make("fixture");
    ContentController& c = *s->controller();
    c.start();
    ASSERT_TRUE(readingDone(*s));

    // The coreaudiod row was created for Spotify (pid 2210): that PID is copied.
    QString pid;
    for (const SummarySectionValue& section : c.summary().sections) {
        const BlockerRowsModel* rows = section.rows;
        ASSERT_TRUE(rows);
        for (int i = 0; i < rows->count(); ++i) {
            const BlockerRowValue row = rows->get(i);
            if (row.processName == "coreaudiod") pid = row.pidToCopy;
        }
    }
    ASSERT_EQ(pid, "2210");
    c.revealInSystemMonitor(pid);
    EXPECT_EQ(s->pasteboardOperations(), (QStringList{"clear", "set:2210"}));
    EXPECT_EQ(s->desktopRequests(), QStringList{kSystemMonitor});

    // Text that is not a PID never reaches the pasteboard.
    c.revealInSystemMonitor("12; rm -rf /");
    EXPECT_EQ(s->pasteboardOperations().size(), 2);

    // The button of "Where to look next" leaves the pasteboard alone.
    c.openSystemMonitor();
    EXPECT_EQ(s->pasteboardOperations().size(), 2);
    EXPECT_EQ(s->desktopRequests(), (QStringList{kSystemMonitor, kSystemMonitor}));
}

// The screens change only where a reading differs: an arriving name touches the one row
// that shows its pid, a reading changes the Details once, and the same reading again
// changes nothing at all.
TEST_F(ControllerTest, ReadingsChangeOnlyWhatDiffers) {
    auto s = make("fixture");
    ContentController& c = *s->controller();
    auto* idle = c.findChild<BlockerRowsModel*>("idleSystem");
    ASSERT_TRUE(idle);
    std::vector<std::pair<int, int>> idleRowChanges;
    int rowListChanges = 0;  // any row change or reset in any section after the first reading
    int resets = 0, inserts = 0, summaryChanges = 0, detailsChanges = 0;
    bool firstDone = false;
    QObject::connect(idle, &BlockerRowsModel::dataChanged, &c, [&](const QModelIndex& a, const QModelIndex& b) {
        if (!firstDone) idleRowChanges.emplace_back(a.row(), b.row());
    });
    QObject::connect(idle, &BlockerRowsModel::modelReset, &c, [&] { ++resets; });
    QObject::connect(idle, &BlockerRowsModel::rowsInserted, &c, [&] { ++inserts; });
    for (BlockerRowsModel* model : c.findChildren<BlockerRowsModel*>()) {
        QObject::connect(model, &BlockerRowsModel::dataChanged, &c, [&] { rowListChanges += firstDone; });
        QObject::connect(model, &BlockerRowsModel::modelReset, &c, [&] { rowListChanges += firstDone; });
        QObject::connect(model, &BlockerRowsModel::rowsInserted, &c, [&] { rowListChanges += firstDone; });
        QObject::connect(model, &BlockerRowsModel::rowsRemoved, &c, [&] { rowListChanges += firstDone; });
    }
    QObject::connect(&c, &ContentController::summaryChanged, &c, [&] { ++summaryChanges; });
    QObject::connect(&c, &ContentController::detailsChanged, &c, [&] { ++detailsChanges; });

    c.start();
    ASSERT_TRUE(readingDone(*s));
    // The first reading's rows come in at once, without a reset.
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(detailsChanges, 1);
    // Spotify's name arrives for the coreaudiod row only.
    ASSERT_EQ(idleRowChanges.size(), 1u);
    const auto [first, last] = idleRowChanges.front();
    EXPECT_EQ(first, last);
    EXPECT_EQ(idle->get(first).processName, "coreaudiod");
    EXPECT_EQ(idle->get(first).createdForLine, "Created for Spotify (pid 2210)");
    const SummaryValue summary = c.summary();

    firstDone = true;
    summaryChanges = detailsChanges = 0;
    c.refresh();
    ASSERT_TRUE(waitUntil([&] { return s->assertionReadings() == 2; }));
    ASSERT_TRUE(readingDone(*s));
    EXPECT_EQ(summaryChanges, 0);
    EXPECT_EQ(detailsChanges, 0);
    EXPECT_EQ(rowListChanges, 0);
    EXPECT_EQ(c.summary(), summary);
}

// A later reading with as many rows changes the rows whose texts differ, and a row reads
// the new reading's texts, not the ones it was first shown with.
TEST_F(ControllerTest, AReadingOfTheSameShapeChangesOnlyTheRowsThatDiffer) {
    auto s = make("fixture");
    ContentController& c = *s->controller();
    c.start();
    ASSERT_TRUE(readingDone(*s));
    const QString listing = s->fixtureText("assertions.txt");
    ASSERT_TRUE(listing.contains("] 00:04:03 PreventUserIdleSystemSleep"));
    // Saved listings name no pids, so both show the same created-for lines.
    c.openSavedListing(s->saveFile("first.txt", listing));
    ASSERT_TRUE(waitUntil([&] { return c.model()->savedListingName() == "first.txt"; }));
    ASSERT_TRUE(readingDone(*s));

    auto* idle = c.findChild<BlockerRowsModel*>("idleSystem");
    ASSERT_TRUE(idle);
    int caffeinate = -1;
    for (int i = 0; i < idle->count(); ++i) {
        if (idle->get(i).processName == "caffeinate") caffeinate = i;
    }
    ASSERT_GE(caffeinate, 0);
    EXPECT_EQ(idle->get(caffeinate).heldText, "Held 4m 3s");
    std::map<std::string, std::vector<std::pair<int, int>>> changes;
    int resets = 0;
    for (BlockerRowsModel* model : c.findChildren<BlockerRowsModel*>()) {
        QObject::connect(model, &BlockerRowsModel::dataChanged, &c, [&, model](const QModelIndex& a, const QModelIndex& b) {
            changes[model->objectName().toStdString()].emplace_back(a.row(), b.row());
        });
        QObject::connect(model, &BlockerRowsModel::modelReset, &c, [&] { ++resets; });
    }

    QString later = listing;
    later.replace("] 00:04:03 PreventUserIdleSystemSleep", "] 00:09:03 PreventUserIdleSystemSleep");
    c.openSavedListing(s->saveFile("second.txt", later));
    ASSERT_TRUE(waitUntil([&] { return c.model()->savedListingName() == "second.txt"; }));
    ASSERT_TRUE(readingDone(*s));
    EXPECT_EQ(resets, 0);
    using Changes = std::map<std::string, std::vector<std::pair<int, int>>>;
    EXPECT_EQ(changes, (Changes{{"idleSystem", {{caffeinate, caffeinate}}}}));
    EXPECT_EQ(idle->get(caffeinate).heldText, "Held 9m 3s");
    EXPECT_EQ(idle->get(caffeinate).processName, "caffeinate");
}

// A row that goes, then comes back: only it leaves and enters, in its section's list and
// in the Summary's one list, and every other entry keeps its place.
TEST_F(ControllerTest, ARowThatGoesOrComesIsRemovedOrInsertedAlone) {
    auto s = make("fixture");
    ContentController& c = *s->controller();
    c.start();
    ASSERT_TRUE(readingDone(*s));
    const QString listing = s->fixtureText("assertions.txt");
    QStringList lines = listing.split('\n');
    const qsizetype at = lines.indexOf(QRegularExpression(".*\\(caffeinate\\):.*"));
    ASSERT_GE(at, 0);
    // The assertion and its continuation lines.
    qsizetype end = at + 1;
    while (end < lines.size() && lines[end].startsWith('\t')) ++end;
    QStringList without = lines;
    without.remove(at, end - at);
    c.openSavedListing(s->saveFile("full.txt", listing));
    ASSERT_TRUE(waitUntil([&] { return c.model()->savedListingName() == "full.txt"; }));
    ASSERT_TRUE(readingDone(*s));

    auto* idle = c.findChild<BlockerRowsModel*>("idleSystem");
    SummaryListModel* list = c.summaryList();
    int caffeinate = -1;
    for (int i = 0; i < idle->count(); ++i) {
        if (idle->get(i).processName == "caffeinate") caffeinate = i;
    }
    ASSERT_GE(caffeinate, 0);
    const int rowsBefore = idle->count();
    const int entriesBefore = list->rowCount();
    std::vector<std::string> events;
    QObject::connect(idle, &BlockerRowsModel::modelReset, &c, [&] { events.push_back("rows reset"); });
    QObject::connect(idle, &BlockerRowsModel::rowsRemoved, &c, [&](const QModelIndex&, int a, int b) {
        events.push_back("rows removed " + std::to_string(a) + "-" + std::to_string(b));
    });
    QObject::connect(idle, &BlockerRowsModel::rowsInserted, &c, [&](const QModelIndex&, int a, int b) {
        events.push_back("rows inserted " + std::to_string(a) + "-" + std::to_string(b));
    });
    QObject::connect(list, &SummaryListModel::modelReset, &c, [&] { events.push_back("list reset"); });
    int listRemoved = 0, listInserted = 0;
    QObject::connect(list, &SummaryListModel::rowsRemoved, &c, [&](const QModelIndex&, int a, int b) { listRemoved += b - a + 1; });
    QObject::connect(list, &SummaryListModel::rowsInserted, &c, [&](const QModelIndex&, int a, int b) { listInserted += b - a + 1; });

    c.openSavedListing(s->saveFile("without.txt", without.join('\n')));
    ASSERT_TRUE(waitUntil([&] { return c.model()->savedListingName() == "without.txt"; }));
    ASSERT_TRUE(readingDone(*s));
    const std::string at_ = std::to_string(caffeinate);
    EXPECT_EQ(events, std::vector<std::string>{"rows removed " + at_ + "-" + at_});
    EXPECT_EQ(idle->count(), rowsBefore - 1);
    EXPECT_EQ(listRemoved, 1);
    EXPECT_EQ(listInserted, 0);
    EXPECT_EQ(list->rowCount(), entriesBefore - 1);

    events.clear();
    c.openSavedListing(s->saveFile("again.txt", listing));
    ASSERT_TRUE(waitUntil([&] { return c.model()->savedListingName() == "again.txt"; }));
    ASSERT_TRUE(readingDone(*s));
    EXPECT_EQ(events, std::vector<std::string>{"rows inserted " + at_ + "-" + at_});
    EXPECT_EQ(list->rowCount(), entriesBefore);
    EXPECT_EQ(idle->get(caffeinate).processName, "caffeinate");
    // A saved reading is no live change: nothing is marked new.
    EXPECT_FALSE(idle->get(caffeinate).fresh);
}

// Rows a live change brought are marked new for a moment; the others are not.
TEST(BlockerRowsModelTest, RowsALiveChangeBringsAreMarkedNew) {
    const auto reading = [](std::vector<std::string> names) {
        auto snapshot = std::make_shared<AssertionsSnapshot>();
        snapshot->words = &macWords();
        for (std::size_t i = 0; i < names.size(); ++i) {
            Assertion a;
            a.pid = static_cast<Pid>(100 + names[i].size());
            a.setProcessName(names[i]);
            a.set(&Assertion::Fields::assertionID, "0x" + names[i]);
            a.blocks = a.listedUnder = {SleepKind::idleSystem};
            snapshot->assertions.push_back(a);
        }
        return std::shared_ptr<const AssertionsSnapshot>(snapshot);
    };
    const auto entries = [](const std::shared_ptr<const AssertionsSnapshot>& r) {
        std::vector<const Assertion*> rows;
        for (const Assertion& a : r->assertions) rows.push_back(&a);
        return rows;
    };
    const auto names = std::make_shared<const ResolvedNames>();
    BlockerRowsModel rows;
    const auto first = reading({"backupd", "coreaudiod"});
    rows.setRows(first, entries(first), names, true);
    const auto later = reading({"backupd", "caffeinate", "coreaudiod"});
    rows.setRows(later, entries(later), names, true);
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(rows.get(1).processName, "caffeinate");
    EXPECT_TRUE(rows.get(1).fresh);
    EXPECT_FALSE(rows.get(0).fresh);
    EXPECT_FALSE(rows.get(2).fresh);
    // Without a live change, a row that comes is not marked.
    const auto saved = reading({"backupd", "caffeinate", "coreaudiod", "powerd"});
    rows.setRows(saved, entries(saved), names, false);
    EXPECT_FALSE(rows.get(3).fresh);
}

TEST_F(ControllerTest, SettingsLinksOpenTheirPanes) {
    auto s = make("fixture");
    ContentController& c = *s->controller();
    const QList<SettingsLinkValue> links = c.settingsLinks();
    ASSERT_EQ(links.size(), 4);
    EXPECT_EQ(links[0].label, "Lock Screen settings (display sleep timer)");
    EXPECT_EQ(links[3].label, "Sharing (file sharing, screen sharing, remote management)");
    for (int i = -1; i <= 4; ++i) c.openSettingsLink(i);
    EXPECT_EQ(s->desktopRequests(),
              (QStringList{"openSettings:lockScreen", "openSettings:battery", "openSettings:bluetooth",
                           "openSettings:sharing"}));
}

TEST_F(ControllerTest, RevealReportShowsTheAnalysedStallReport) {
    auto s = make("fixture");
    ContentController& c = *s->controller();
    c.revealReport();  // no analysis yet: nothing to reveal
    EXPECT_TRUE(s->desktopRequests().isEmpty());
    c.analyze();
    ASSERT_TRUE(analysisDone(*s));
    c.revealReport();
    EXPECT_EQ(s->desktopRequests(),
              QStringList{"revealFile:" + s->reportsDir() + "/shutdown_stall_2026-05-18-151846_Mac.shutdownStall"});
}

TEST_F(ControllerTest, AnalyzeShortcutFollowsTabAndAnalysis) {
    auto s = make("fixture", "holdAnalyze");
    ContentController& c = *s->controller();
    EXPECT_FALSE(c.analyzeShortcutEnabled());
    c.setSelectedTab(1);
    EXPECT_TRUE(c.analyzeShortcutEnabled());
    c.analyze();
    ASSERT_TRUE(waitUntil([&] { return c.restartModel()->isAnalyzing(); }));
    EXPECT_FALSE(c.analyzeShortcutEnabled());
    s->releaseRestart();
    ASSERT_TRUE(analysisDone(*s));
    EXPECT_TRUE(c.analyzeShortcutEnabled());
    c.setSelectedTab(2);
    EXPECT_FALSE(c.analyzeShortcutEnabled());
}

// What a screen reader is told wherever the focus is: each lock a live change brings
// or takes, not the first reading or a refresh's same rows; the verdict of an analysis
// and the last shutdown it reads; a copy made. (A settings link that cannot open says so
// on Linux: tst_linux.qml.)
TEST_F(ControllerTest, NewsIsAnnouncedAsItHappens) {
    auto s = make("fixture");
    ContentController& c = *s->controller();
    QStringList said;
    QObject::connect(&c, &ContentController::announced, &c, [&said](const QString& text) { said.append(text); });
    std::atomic<int> signs{0};
    c.watchLiveReading([&signs] { return std::make_unique<lullwick::uitest::SignalledWatch>(&signs); });
    c.setWindowShown(true);
    c.start();
    ASSERT_TRUE(readingDone(*s));
    // The watch reads once as it starts, for what changed while nobody watched.
    ASSERT_TRUE(waitUntil([&] { return s->assertionReadings() == 2 && !c.model()->isFetching(); }));
    c.refresh();
    ASSERT_TRUE(waitUntil([&] { return s->assertionReadings() == 3 && !c.model()->isFetching(); }));
    EXPECT_EQ(said, QStringList{});

    const std::string listing = preview::readFixture("assertions.txt");
    std::string taken = listing;
    taken.insert(taken.find("Kernel Assertions:"),
                 "   pid 4242(Photo backup): [0x0000e11100019f01] 00:00:03 PreventSystemSleep named: \"Copying\" \n");
    s->replaceListing(taken);
    ++signs;
    ASSERT_TRUE(waitUntil([&] { return said.count() == 1; }));
    EXPECT_EQ(said.takeFirst().toStdString(),
              "Photo backup is now blocking idle system sleep, all system sleep and display sleep: “Copying”");
    s->replaceListing(listing);
    ++signs;
    ASSERT_TRUE(waitUntil([&] { return said.count() == 1; }));
    EXPECT_EQ(said.takeFirst().toStdString(), "Photo backup released its assertion");

    c.analyze();
    ASSERT_TRUE(analysisDone(*s));
    ASSERT_EQ(said.count(), 2);
    EXPECT_EQ(said.takeFirst().toStdString(), "Reading pmset, scanning loginwindow logs…");
    EXPECT_EQ(said.takeFirst(), c.restart().verdict.text);
    c.decodeStall();
    ASSERT_TRUE(waitUntil([&] { return said.count() == 1; }));
    EXPECT_EQ(said.takeFirst(), c.restart().stall.decodedLine);

    c.setSelectedTab(2);
    c.copyVisibleTabContents();
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said.takeFirst().toStdString(), "Details copied to the clipboard.");
    c.setWindowShown(false);
}

TEST_F(ControllerTest, RefreshIsIgnoredWhileAReadingRuns) {
    auto s = make("hold");
    ContentController& c = *s->controller();
    c.start();
    c.start();
    c.refresh();
    ASSERT_TRUE(waitUntil([&] { return s->assertionReadings() == 1; }));
    s->releaseAssertions();
    ASSERT_TRUE(readingDone(*s));
    EXPECT_EQ(s->assertionReadings(), 1);
    c.refresh();
    ASSERT_TRUE(waitUntil([&] { return s->assertionReadings() == 2; }));
}

}  // namespace
}  // namespace lullwick::ui

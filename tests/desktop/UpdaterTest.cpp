#include "desktop/Updater.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace lullwick {
namespace {

using Outcome = UpdateCheckResult::Outcome;

QString dataPath(const char* name) { return QStringLiteral(LULLWICK_TEST_DATA_DIR "/") + QString::fromUtf8(name); }

QByteArray readFeed(const char* name) {
    QFile file(dataPath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(UpdaterCompareVersions, OrdersDottedNumbersNumerically) {
    struct Case {
        const char* a;
        const char* b;
        int expected;  // sign
    };
    const std::vector<Case> cases = {
        {"1.10", "1.9", 1},
        {"1.0", "1", 0},
        {"2", "10", -1},
        {"1.0.1", "1.0", 1},
        {"0.1.0", "0.1.0", 0},
        {"01.2", "1.2", 0},
        {"1.2.0.0", "1.2", 0},
        {"2.0b1", "2.0", -1},
        {"2.0b1", "2.0b2", -1},
        {"1.123456789012345678901234567890", "1.99", 1},
        {" 1.2 ", "1.2", 0},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        const int forward = UpdaterController::compareVersions(a, b);
        const int backward = UpdaterController::compareVersions(b, a);
        EXPECT_EQ((forward > 0) - (forward < 0), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ((backward > 0) - (backward < 0), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(UpdaterEvaluateFeed, ReadsFeedFiles) {
    struct Case {
        const char* file;
        const char* current;
        Outcome outcome;
        const char* latest;        // upToDate / updateAvailable
        const char* downloadURL;   // updateAvailable
        const char* messageStart;  // failed
    };
    const std::vector<Case> cases = {
        {"newer.xml", "0.1.0", Outcome::updateAvailable, "0.2.0",
         "https://example.org/downloads/Lullwick-0.2.0.tar.gz", ""},
        {"same.xml", "0.1.0", Outcome::upToDate, "0.1.0", "", ""},
        {"older.xml", "0.1.0", Outcome::upToDate, "0.0.9", "", ""},
        // Neither the first, the last nor the text-wise largest item is the newest.
        {"several.xml", "1.9.9", Outcome::updateAvailable, "1.10.0",
         "https://example.org/downloads/Lullwick-1.10.0.tar.gz", ""},
        {"several.xml", "1.10", Outcome::upToDate, "1.10.0", "", ""},
        {"attribute-version.xml", "0.2.9", Outcome::updateAvailable, "0.3.0",
         "https://example.org/downloads/Lullwick-0.3.0.tar.gz", ""},
        {"element-beats-attribute.xml", "0.1.0", Outcome::updateAvailable, "0.4.0",
         "https://example.org/downloads/Lullwick-0.4.0.tar.gz", ""},
        {"link-only.xml", "0.1.0", Outcome::updateAvailable, "0.2.1", "https://example.org/releases/0.2.1", ""},
        {"malformed.xml", "0.1.0", Outcome::failed, "", "", "The update feed isn’t valid XML"},
        {"no-items.xml", "0.1.0", Outcome::failed, "", "", "The update feed lists no versions."},
        {"not-rss.xml", "0.1.0", Outcome::failed, "", "", "The update feed isn’t an RSS appcast."},
        {"javascript-link.xml", "0.1.0", Outcome::failed, "", "",
         "The update feed’s download link for Lullwick 0.5.0 isn’t a web or file address."},
        // An older entry's link is never offered, so its scheme does not matter.
        {"javascript-link.xml", "0.6.0", Outcome::upToDate, "0.5.0", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " against " + c.current);
        const UpdateCheckResult result = UpdaterController::evaluateFeed(readFeed(c.file), QString::fromUtf8(c.current));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.currentVersion, QString::fromUtf8(c.current));
        if (c.outcome == Outcome::failed) {
            EXPECT_TRUE(result.message.startsWith(QString::fromUtf8(c.messageStart))) << result.message.toStdString();
            EXPECT_TRUE(result.downloadURL.isEmpty());
        } else {
            EXPECT_EQ(result.latestVersion, QString::fromUtf8(c.latest));
            EXPECT_EQ(result.downloadURL, QUrl(QString::fromUtf8(c.downloadURL)));
        }
    }
}

TEST(UpdaterEvaluateFeed, RejectsDownloadLinksThatAreNotWebOrFileAddresses) {
    const QByteArray feedTemplate =
        "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
        "<sparkle:version>9.0</sparkle:version><enclosure url=\"%1\"/></item></channel></rss>";
    const std::vector<std::pair<const char*, Outcome>> cases = {
        {"https://example.org/a.tar.gz", Outcome::updateAvailable},
        {"http://example.org/a.tar.gz", Outcome::updateAvailable},
        {"file:///srv/releases/a.tar.gz", Outcome::updateAvailable},
        {"javascript:alert(1)", Outcome::failed},
        {"data:text/html,hello", Outcome::failed},
        {"x-apple.systempreferences:com.apple.BluetoothSettings", Outcome::failed},
        {"/releases/a.tar.gz", Outcome::failed},
        {"https:///no-host", Outcome::failed},
    };
    for (const auto& [link, outcome] : cases) {
        const QByteArray feed = QString::fromUtf8(feedTemplate).arg(QString::fromUtf8(link)).toUtf8();
        EXPECT_EQ(UpdaterController::evaluateFeed(feed, QStringLiteral("1.0")).outcome, outcome) << link;
    }
}

TEST(UpdaterDialog, TextsNameBothVersionsAndTheLink) {
    const UpdateCheckResult available =
        UpdaterController::evaluateFeed(readFeed("newer.xml"), QStringLiteral("0.1.0"));
    EXPECT_EQ(available.title(), QStringLiteral("A new version of Lullwick is available"));
    EXPECT_EQ(available.text(), QStringLiteral("Lullwick 0.2.0 is available (you have 0.1.0).\n"
                                               "Download it from: https://example.org/downloads/Lullwick-0.2.0.tar.gz"));

    const UpdateCheckResult current = UpdaterController::evaluateFeed(readFeed("older.xml"), QStringLiteral("0.1.0"));
    EXPECT_EQ(current.title(), QStringLiteral("You’re up to date"));
    EXPECT_EQ(current.text(), QStringLiteral("Lullwick 0.1.0 is the newest version available."));

    const UpdateCheckResult broken = UpdaterController::evaluateFeed(readFeed("no-items.xml"), QStringLiteral("0.1.0"));
    EXPECT_EQ(broken.title(), QStringLiteral("Couldn’t check for updates"));
    EXPECT_EQ(broken.text(), QStringLiteral("The update feed lists no versions."));
}

// Runs one check to its end and returns what it reported.
struct CheckRun {
    UpdateCheckResult result;
    QString dialogTitle, dialogText;
    int finishedCount = 0;
};

CheckRun runCheck(UpdaterController& controller) {
    QSignalSpy finished(&controller, &UpdaterController::checkFinished);
    QSignalSpy dialog(&controller, &UpdaterController::showDialog);
    controller.checkForUpdates();
    EXPECT_TRUE(controller.isChecking());
    controller.checkForUpdates();  // ignored while the first one runs
    EXPECT_EQ(finished.count(), 0) << "the check answers asynchronously";
    EXPECT_TRUE(finished.wait(20000));
    QTest::qWait(50);  // room for a second, unwanted answer
    EXPECT_FALSE(controller.isChecking());
    CheckRun run;
    run.finishedCount = static_cast<int>(finished.count());
    if (!finished.isEmpty()) run.result = finished.first().first().value<UpdateCheckResult>();
    EXPECT_EQ(dialog.count(), 1);
    if (!dialog.isEmpty()) {
        run.dialogTitle = dialog.first().at(0).toString();
        run.dialogText = dialog.first().at(1).toString();
    }
    return run;
}

TEST(UpdaterCheck, ReadsAFeedFromAFileURL) {
    UpdaterController controller(QUrl::fromLocalFile(dataPath("newer.xml")), QStringLiteral("0.1.0"));
    controller.startUpdater();
    EXPECT_TRUE(controller.isStarted());
    const CheckRun run = runCheck(controller);
    EXPECT_EQ(run.finishedCount, 1);
    EXPECT_EQ(run.result.outcome, Outcome::updateAvailable);
    EXPECT_EQ(run.result.latestVersion, QStringLiteral("0.2.0"));
    EXPECT_EQ(run.dialogTitle, QStringLiteral("A new version of Lullwick is available"));
    EXPECT_EQ(run.dialogText, run.result.text());

    // A second check runs again rather than replaying the first.
    UpdaterController same(QUrl::fromLocalFile(dataPath("same.xml")), QStringLiteral("0.1.0"));
    EXPECT_EQ(runCheck(same).result.outcome, Outcome::upToDate);
    EXPECT_EQ(runCheck(same).result.outcome, Outcome::upToDate);
}

TEST(UpdaterCheck, SaysSoWhenNoFeedIsConfigured) {
    UpdaterController controller(QUrl(), QStringLiteral("0.1.0"));
    const CheckRun run = runCheck(controller);
    EXPECT_EQ(run.finishedCount, 1);
    EXPECT_EQ(run.result.outcome, Outcome::notConfigured);
    EXPECT_EQ(run.dialogText, QStringLiteral("No update feed is configured for this build of Lullwick."));
}

TEST(UpdaterCheck, FailsOnAMissingOrBrokenFeed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UpdaterController missing(QUrl::fromLocalFile(dir.filePath(QStringLiteral("absent.xml"))), QStringLiteral("0.1.0"));
    const CheckRun missingRun = runCheck(missing);
    EXPECT_EQ(missingRun.result.outcome, Outcome::failed);
    EXPECT_TRUE(missingRun.result.message.startsWith(QStringLiteral("The update feed couldn’t be read")))
        << missingRun.result.message.toStdString();
    EXPECT_EQ(missingRun.dialogTitle, QStringLiteral("Couldn’t check for updates"));

    UpdaterController malformed(QUrl::fromLocalFile(dataPath("malformed.xml")), QStringLiteral("0.1.0"));
    EXPECT_EQ(runCheck(malformed).result.outcome, Outcome::failed);
}

}  // namespace
}  // namespace lullwick

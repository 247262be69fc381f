#include "desktop/Updater.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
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
         "The update feed’s download link for Lullwick 0.5.0 isn’t a secure web or file address."},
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

TEST(UpdaterEvaluateFeed, OffersOnlyHttpsLinksWithAHostAndNoUserInfo) {
    const QByteArray feedTemplate =
        "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
        "<sparkle:version>9.0</sparkle:version><enclosure url=\"%1\"/></item></channel></rss>";
    const std::vector<std::pair<const char*, Outcome>> cases = {
        {"https://example.org/a.tar.gz", Outcome::updateAvailable},
        {"http://example.org/a.tar.gz", Outcome::failed},  // plain http could be rewritten on the way
        {"HTTP://example.org/a.tar.gz", Outcome::failed},
        {"HTTPS://example.org/a.tar.gz", Outcome::updateAvailable},
        // A link that is opened must be a web address a reader can check by its host.
        {"file:///srv/releases/a.tar.gz", Outcome::failed},
        {"https://example.org@127.0.0.1/a.tar.gz", Outcome::failed},
        {"https://user:secret@example.org/a.tar.gz", Outcome::failed},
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

// Only versions of digits and dots are offered; an item with any other version is passed
// over, so a feed with nothing else lists no versions.
TEST(UpdaterEvaluateFeed, OffersOnlyPlainVersions) {
    const QString feedTemplate = QStringLiteral(
        "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
        "<item><sparkle:version>%1</sparkle:version><enclosure url=\"https://example.org/a\"/></item>"
        "<item><sparkle:version>0.5</sparkle:version><enclosure url=\"https://example.org/b\"/></item>"
        "</channel></rss>");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"2.0", "2.0"},
        {"10.20.30", "10.20.30"},
        {"2", "2"},
        {"2.0b1", "0.5"},
        {"2.0 beta", "0.5"},
        {"9.0-rc1", "0.5"},
        {"2.0&lt;b&gt;new&lt;/b&gt;", "0.5"},
        {"<![CDATA[3<img src=x>]]>", "0.5"},
        {"\uFF12.\uFF10", "0.5"},  // full-width digits are digits, but not ASCII ones
        {"\u0662.0", "0.5"},        // ARABIC-INDIC DIGIT TWO
        {".2", "0.5"},
        {"2.", "0.5"},
        {"2..0", "0.5"},
        {"+2", "0.5"},
        {"2,0", "0.5"},
    };
    for (const auto& [version, offered] : cases) {
        SCOPED_TRACE(version);
        const QByteArray feed = feedTemplate.arg(QString::fromUtf8(version)).toUtf8();
        const UpdateCheckResult result = UpdaterController::evaluateFeed(feed, QStringLiteral("0.1"));
        EXPECT_EQ(result.outcome, Outcome::updateAvailable) << result.message.toStdString();
        EXPECT_EQ(result.latestVersion, QString::fromUtf8(offered));
        EXPECT_TRUE(UpdaterController::isPlainVersion(result.latestVersion));
    }
    const QByteArray onlyBad =
        "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
        "<item><sparkle:version>3.0 final</sparkle:version><enclosure url=\"https://example.org/a\"/></item>"
        "</channel></rss>";
    EXPECT_EQ(UpdaterController::evaluateFeed(onlyBad, QStringLiteral("0.1")).message,
              QStringLiteral("The update feed lists no versions."));
}

// A title is outside text: one short plain line; a byte that is not UTF-8 is replaced
// rather than failing the feed.
TEST(UpdaterEvaluateFeed, TitleIsOnePlainLine) {
    const QByteArray feedTemplate =
        "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
        "<title>%1</title><sparkle:version>2.0</sparkle:version><enclosure url=\"https://example.org/a\"/>"
        "</item></channel></rss>";
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"Lullwick 2.0", QStringLiteral("Lullwick 2.0")},
        {"  Two\n  lines\t\r\n", QStringLiteral("Two lines")},
        {"&lt;b&gt;bold&lt;/b&gt; <i>it</i>", QStringLiteral("<b>bold</b> it")},
        {"caf\xff", QStringLiteral("caf\uFFFD")},
        {QByteArray(300, 'x'), QString(120, u'x') + QChar(0x2026)},
        {"", QString()},
    };
    for (const auto& [title, expected] : cases) {
        SCOPED_TRACE(title.toStdString());
        QByteArray feed = feedTemplate;
        feed.replace("%1", title);
        const UpdateCheckResult result = UpdaterController::evaluateFeed(feed, QStringLiteral("1.0"));
        ASSERT_EQ(result.outcome, Outcome::updateAvailable) << result.message.toStdString();
        EXPECT_EQ(result.itemTitle, expected);
    }
}

TEST(UpdaterDialog, TextsNameBothVersionsAndTheLink) {
    const UpdateCheckResult available =
        UpdaterController::evaluateFeed(readFeed("newer.xml"), QStringLiteral("0.1.0"));
    EXPECT_EQ(available.title(), QStringLiteral("A new version of Lullwick is available"));
    EXPECT_EQ(available.text(), QStringLiteral("Lullwick 0.2.0 is available (you have 0.1.0).\n"
                                               "Lullwick 0.2.0\n"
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

// A feed server on 127.0.0.1 speaking https with a certificate made for the test, which
// this process alone is told to trust. It stops by itself after a minute, and by its pid
// when the test is over.
class FeedServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_server.setProgram(QStringLiteral("/usr/bin/python3"));
        m_server.setArguments({dataPath("feed_server.py"), m_dir.path(), QStringLiteral("60")});
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        ASSERT_TRUE(m_server.waitForStarted(10000));
        while (!m_server.canReadLine() && m_server.waitForReadyRead(20000)) {
        }
        m_port = m_server.readLine().trimmed().toInt();
        ASSERT_GT(m_port, 0) << "the feed server gave no port";

        m_savedTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration tls = m_savedTls;
        const QList<QSslCertificate> certificate = QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("cert.pem")));
        ASSERT_EQ(certificate.size(), 1);
        tls.addCaCertificates(certificate);
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    void TearDown() override {
        QSslConfiguration::setDefaultConfiguration(m_savedTls);
        if (m_server.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_server.processId()), SIGTERM);
            m_server.waitForFinished(5000);
        }
    }

    QUrl url(const char* path, const char* scheme = "https") const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(QString::fromUtf8(scheme)).arg(m_port).arg(QString::fromUtf8(path)));
    }

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QSslConfiguration m_savedTls;
};

TEST_F(FeedServer, ReadsAnHttpsFeedAndFollowsHttpsRedirects) {
    for (const char* path : {"/feed", "/redirect-https"}) {
        SCOPED_TRACE(path);
        UpdaterController controller(url(path), QStringLiteral("0.1.0"));
        const CheckRun run = runCheck(controller);
        EXPECT_EQ(run.result.outcome, Outcome::updateAvailable) << run.result.message.toStdString();
        EXPECT_EQ(run.result.latestVersion, QStringLiteral("0.2.0"));
    }
}

TEST_F(FeedServer, RefusesWhatWouldBreakTheLimits) {
    struct Case {
        const char* name;
        QUrl feed;
        UpdateCheckLimits limits;
        QString message;
    };
    UpdateCheckLimits small;
    small.maxFeedBytes = 256 * 1024;
    UpdateCheckLimits shortDeadline;
    shortDeadline.deadlineMs = 2000;
    const std::vector<Case> cases = {
        // Reading stops at the limit: the feed never ends, yet the check does.
        {"endless feed", url("/endless"), small, QStringLiteral("The update feed is larger than 256 KiB.")},
        {"declared length over the limit", url("/declared-large"), UpdateCheckLimits{},
         QStringLiteral("The update feed is larger than 4 MiB.")},
        // A byte every 100 ms is never silent for long; the deadline ends it all the same.
        {"trickling feed", url("/trickle"), shortDeadline,
         QStringLiteral("The update check didn’t finish within 2 seconds.")},
        {"redirect to plain http", url("/redirect-http"), UpdateCheckLimits{},
         QStringLiteral("The update feed redirected to an address that isn’t secure.")},
        {"plain http feed", url("/feed", "http"), UpdateCheckLimits{},
         QStringLiteral("The update feed’s address isn’t a secure web or file address.")},
        {"redirect loop", url("/redirect-loop"), UpdateCheckLimits{},
         QStringLiteral("The update feed redirected in a loop.")},
        {"gzip bomb", url("/gzip-bomb"), UpdateCheckLimits{},
         QStringLiteral("The update feed couldn’t be unpacked: it is damaged or far too large.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdaterController controller(c.feed, QStringLiteral("0.1.0"), c.limits);
        QElapsedTimer clock;
        clock.start();
        const CheckRun run = runCheck(controller);
        EXPECT_EQ(run.result.outcome, Outcome::failed);
        EXPECT_EQ(run.result.message, c.message) << run.result.message.toStdString();
        EXPECT_EQ(run.dialogText, c.message);
        EXPECT_LT(clock.elapsed(), 15000);
    }
}

// However a chain of redirects ends, what comes back is never read as a broken feed.
TEST_F(FeedServer, AnEndlessChainOfRedirectsEndsPlainly) {
    UpdaterController controller(url("/chain/1"), QStringLiteral("0.1.0"));
    const CheckRun run = runCheck(controller);
    EXPECT_EQ(run.result.outcome, Outcome::failed);
    const std::string message = run.result.message.toStdString();
    EXPECT_EQ(message.find("valid XML"), std::string::npos) << message;
    EXPECT_TRUE(message.starts_with("The update feed")) << message;
}

TEST(UpdaterCheck, RefusesAFeedFileOverTheLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray feed = readFeed("newer.xml");
    file.write(feed);
    file.write(QByteArray(1024, ' '));
    file.close();

    UpdateCheckLimits limits;
    limits.maxFeedBytes = feed.size() + 1023;
    UpdaterController tooBig(QUrl::fromLocalFile(path), QStringLiteral("0.1.0"), limits);
    EXPECT_EQ(runCheck(tooBig).result.message, QStringLiteral("The update feed is larger than %1 bytes.").arg(limits.maxFeedBytes));

    limits.maxFeedBytes = feed.size() + 1024;  // exactly at the limit is fine
    UpdaterController atLimit(QUrl::fromLocalFile(path), QStringLiteral("0.1.0"), limits);
    EXPECT_EQ(runCheck(atLimit).result.outcome, Outcome::updateAvailable);
}

}  // namespace
}  // namespace lullwick

#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace lullwick {

// Outcome of one update check, ready for one dialog.
struct UpdateCheckResult {
    enum class Outcome { upToDate, updateAvailable, failed, notConfigured };
    Outcome outcome = Outcome::notConfigured;
    QString latestVersion;   // updateAvailable / upToDate: the feed's newest version
    QString itemTitle;       // updateAvailable: that item's title, one plain line (may be empty)
    QUrl downloadURL;        // updateAvailable: an https or file URL
    QString message;         // failed: why; notConfigured: what to say
    QString currentVersion;  // the running build's version

    // Dialog texts.
    QString title() const;
    QString text() const;
};

// What one update check may take. A feed is outside input: it must neither fill the
// memory nor keep a check open, however the server behaves.
struct UpdateCheckLimits {
    qint64 maxFeedBytes = 4 * 1024 * 1024;  // reading stops at this size and the check fails
    int deadlineMs = 30000;                 // the whole check, however the bytes trickle in
    int silenceMs = 15000;                  // no byte at all for this long
};

// Our own software-update controller: created once at start-up and started at once;
// it never polls. A check reads an RSS appcast (items with a version and a download
// link) from the feed URL fixed at build time and compares versions.
//
// Appcast: <rss><channel><item>…, each item's version from <sparkle:shortVersionString>
// or else <sparkle:version>, as elements or as attributes of <enclosure> (elements
// win); its link from <enclosure url="…"> or else <link>; its title from <title>.
class UpdaterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(bool hasFeed READ hasFeed CONSTANT)
public:
    // An empty feed URL means no feed is configured. Only https and file feeds are read.
    UpdaterController(QUrl feedURL, QString currentVersion, QObject* parent = nullptr);
    UpdaterController(QUrl feedURL, QString currentVersion, UpdateCheckLimits limits, QObject* parent = nullptr);
    // The build's feed and version.
    explicit UpdaterController(QObject* parent = nullptr);

    void startUpdater();
    bool isStarted() const { return m_started; }
    bool isChecking() const { return m_checking; }
    // Whether this build names a feed to check at all.
    bool hasFeed() const { return !m_feedURL.isEmpty(); }

    // Asynchronous; emits checkFinished, then showDialog, once per check. A call
    // while a check runs is ignored.
    Q_INVOKABLE void checkForUpdates();

    // Pure parts, tested on their own.
    static UpdateCheckResult evaluateFeed(const QByteArray& appcast, const QString& currentVersion);
    // <0, 0, >0 like strcmp, on dotted numeric versions ("1.10" > "1.9").
    static int compareVersions(const QString& a, const QString& b);
    // Digits and dots only, starting and ending with a digit ("1.10.2"): the only
    // versions a feed may offer.
    static bool isPlainVersion(const QString& version);

signals:
    void isCheckingChanged();
    void checkFinished(const lullwick::UpdateCheckResult& result);
    // Texts for the one dialog the menu command shows.
    void showDialog(const QString& title, const QString& text);

private:
    void finish(UpdateCheckResult result);
    void readAvailable(QNetworkReply* reply);
    void replyFinished(QNetworkReply* reply);
    // Ends the running check with `reason`: the transfer is aborted, nothing more is read.
    void abortCheck(QNetworkReply* reply, const QString& reason);

    QNetworkAccessManager* m_network = nullptr;
    QTimer* m_deadline = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    std::optional<QString> m_abortReason;
    QUrl m_feedURL;
    QString m_currentVersion;
    UpdateCheckLimits m_limits;
    bool m_started = false;
    bool m_checking = false;
};

}  // namespace lullwick

Q_DECLARE_METATYPE(lullwick::UpdateCheckResult)

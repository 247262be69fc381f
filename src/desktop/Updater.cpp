#include "desktop/Updater.h"

#include <memory>
#include <set>

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Text.h"

#ifndef LULLWICK_UPDATE_FEED_URL
#define LULLWICK_UPDATE_FEED_URL ""
#endif
#ifndef LULLWICK_VERSION
#define LULLWICK_VERSION "0.0.0"
#endif

namespace lullwick {

namespace {

const QString kSparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

bool isSparkle(const QXmlStreamReader& xml, QStringView localName) {
    if (xml.name() != localName) return false;
    return xml.namespaceUri() == kSparkleNamespace || xml.prefix() == u"sparkle";
}

QString sparkleAttribute(const QXmlStreamAttributes& attributes, const QString& localName) {
    if (attributes.hasAttribute(kSparkleNamespace, localName))
        return attributes.value(kSparkleNamespace, localName).toString().trimmed();
    return attributes.value(QStringLiteral("sparkle:") + localName).toString().trimmed();
}

struct FeedItem {
    QString elementVersion, elementShortVersion;
    QString attributeVersion, attributeShortVersion;
    QString enclosureURL, link, title;

    // The version people see first: it is the one this build carries too.
    QString version() const {
        for (const QString* candidate :
             {&elementShortVersion, &attributeShortVersion, &elementVersion, &attributeVersion}) {
            if (!candidate->isEmpty()) return *candidate;
        }
        return {};
    }
    QString downloadLink() const { return enclosureURL.isEmpty() ? link : enclosureURL; }
};

// The longest item title the dialog shows; a feed is outside text and gets one short line.
constexpr qsizetype kMaxTitleLength = 120;

// One line of plain text: control characters (line breaks included) become spaces,
// runs of white space one space, and a long title is cut with an ellipsis.
QString oneLine(const QString& text) {
    QString line;
    line.reserve(std::min(text.size(), kMaxTitleLength + 1));
    for (const QChar c : text) {
        const bool blank = c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        line += blank ? QChar(u' ') : c;
    }
    line = line.simplified();
    if (line.size() > kMaxTitleLength) {
        qsizetype cut = kMaxTitleLength;
        if (line.at(cut - 1).isHighSurrogate()) --cut;
        line = line.left(cut) + QChar(0x2026);
    }
    return line;
}

void readItem(QXmlStreamReader& xml, std::vector<FeedItem>& items) {
    FeedItem item;
    while (xml.readNextStartElement()) {
        if (isSparkle(xml, u"version")) {
            item.elementVersion = xml.readElementText().trimmed();
        } else if (isSparkle(xml, u"shortVersionString")) {
            item.elementShortVersion = xml.readElementText().trimmed();
        } else if (xml.name() == u"enclosure" && xml.namespaceUri().isEmpty()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            item.enclosureURL = attributes.value(QStringLiteral("url")).toString().trimmed();
            item.attributeVersion = sparkleAttribute(attributes, QStringLiteral("version"));
            item.attributeShortVersion = sparkleAttribute(attributes, QStringLiteral("shortVersionString"));
            xml.skipCurrentElement();
        } else if (xml.name() == u"link" && xml.namespaceUri().isEmpty()) {
            item.link = xml.readElementText().trimmed();
        } else if (xml.name() == u"title" && xml.namespaceUri().isEmpty()) {
            item.title = oneLine(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else {
            xml.skipCurrentElement();
        }
    }
    if (UpdaterController::isPlainVersion(item.version())) items.push_back(item);
}

UpdateCheckResult failure(const QString& reason, const QString& currentVersion) {
    UpdateCheckResult result;
    result.outcome = UpdateCheckResult::Outcome::failed;
    result.message = reason;
    result.currentVersion = currentVersion;
    return result;
}

// A feed comes from outside: its link is shown and may be opened, so only secure web
// addresses pass. Plain http could be rewritten on the way.
bool isAcceptableDownloadURL(const QUrl& url) {
    if (!url.isValid()) return false;
    // https with a host a reader can check, and nothing before it: "https://example.org@evil/"
    // reads as example.org but goes to evil. A feed's file address is not opened either.
    return url.scheme().toLower() == u"https" && !url.host().isEmpty() && url.userInfo().isEmpty();
}

// Feeds are read only over https or from a file: a plain http feed (or a redirect to
// one) could be rewritten on the way.
bool isAcceptableFeedURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https") return !url.host().isEmpty();
    return scheme == u"file";
}

QString sizeText(qint64 bytes) {
    constexpr qint64 kKiB = 1024;
    if (bytes % (kKiB * kKiB) == 0) return QStringLiteral("%1 MiB").arg(bytes / (kKiB * kKiB));
    if (bytes % kKiB == 0) return QStringLiteral("%1 KiB").arg(bytes / kKiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString secondsText(int ms) {
    const int seconds = (ms + 999) / 1000;
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

// Splits a version part into its leading digits and the rest ("3b1" → "3", "b1").
std::pair<QStringView, QStringView> splitPart(QStringView part) {
    qsizetype digits = 0;
    while (digits < part.size() && part[digits].isDigit()) ++digits;
    return {part.left(digits), part.mid(digits)};
}

// Compares digit strings of any length without converting them.
int compareNumbers(QStringView a, QStringView b) {
    while (a.size() > 1 && a.front() == u'0') a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0') b = b.mid(1);
    if (a.isEmpty()) a = u"0";
    if (b.isEmpty()) b = u"0";
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

QString UpdateCheckResult::title() const {
    switch (outcome) {
    case Outcome::upToDate: return QStringLiteral("You’re up to date");
    case Outcome::updateAvailable: return QStringLiteral("A new version of Lullwick is available");
    case Outcome::failed: return QStringLiteral("Couldn’t check for updates");
    case Outcome::notConfigured: return QStringLiteral("Updates aren’t set up");
    }
    return {};
}

QString UpdateCheckResult::text() const {
    switch (outcome) {
    case Outcome::upToDate:
        return QStringLiteral("Lullwick %1 is the newest version available.").arg(currentVersion);
    case Outcome::updateAvailable: {
        QString text = QStringLiteral("Lullwick %1 is available (you have %2).\n").arg(latestVersion, currentVersion);
        if (!itemTitle.isEmpty()) text += itemTitle + u'\n';
        return text + QStringLiteral("Download it from: ") + downloadURL.toString(QUrl::FullyEncoded);
    }
    case Outcome::failed:
    case Outcome::notConfigured: return message;
    }
    return {};
}

UpdaterController::UpdaterController(QUrl feedURL, QString currentVersion, QObject* parent)
    : UpdaterController(std::move(feedURL), std::move(currentVersion), UpdateCheckLimits{}, parent) {}

UpdaterController::UpdaterController(QUrl feedURL, QString currentVersion, UpdateCheckLimits limits, QObject* parent)
    : QObject(parent), m_feedURL(std::move(feedURL)), m_currentVersion(std::move(currentVersion)), m_limits(limits) {}

UpdaterController::UpdaterController(QObject* parent)
    : UpdaterController(QUrl(QString::fromUtf8(LULLWICK_UPDATE_FEED_URL)), QString::fromUtf8(LULLWICK_VERSION),
                        parent) {}

void UpdaterController::startUpdater() { m_started = true; }

bool UpdaterController::isPlainVersion(const QString& version) {
    if (version.isEmpty() || version.front() == u'.' || version.back() == u'.') return false;
    QChar previous;
    for (const QChar c : version) {
        const bool digit = c >= u'0' && c <= u'9';
        if (!digit && c != u'.') return false;
        if (c == u'.' && previous == u'.') return false;
        previous = c;
    }
    return true;
}

int UpdaterController::compareVersions(const QString& a, const QString& b) {
    const QStringList partsA = a.trimmed().split(u'.');
    const QStringList partsB = b.trimmed().split(u'.');
    const qsizetype count = std::max(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < count; ++i) {
        // A missing part counts as 0, so "1.0" equals "1".
        const QStringView partA = i < partsA.size() ? QStringView(partsA[i]) : QStringView(u"0");
        const QStringView partB = i < partsB.size() ? QStringView(partsB[i]) : QStringView(u"0");
        const auto [numberA, restA] = splitPart(partA);
        const auto [numberB, restB] = splitPart(partB);
        if (const int order = compareNumbers(numberA, numberB); order != 0) return order;
        if (restA == restB) continue;
        // "2.0b1" comes before "2.0".
        if (restA.isEmpty()) return 1;
        if (restB.isEmpty()) return -1;
        return restA.compare(restB) < 0 ? -1 : 1;
    }
    return 0;
}

UpdateCheckResult UpdaterController::evaluateFeed(const QByteArray& appcast, const QString& currentVersion) {
    // Bytes that are not UTF-8 become U+FFFD rather than failing the whole feed.
    const std::string decoded =
        text::decodeUtf8Lossy(std::string_view(appcast.constData(), static_cast<std::size_t>(appcast.size())));
    QXmlStreamReader xml(QString::fromUtf8(decoded.data(), static_cast<qsizetype>(decoded.size())));
    std::vector<FeedItem> items;
    bool isRSS = false;
    if (xml.readNextStartElement()) {
        isRSS = xml.name() == u"rss";
        if (isRSS) {
            while (xml.readNextStartElement()) {
                if (xml.name() != u"channel") {
                    xml.skipCurrentElement();
                    continue;
                }
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"item") readItem(xml, items);
                    else xml.skipCurrentElement();
                }
            }
        }
    }
    // Read to the end so that a fault after the items still counts.
    while (!xml.atEnd() && !xml.hasError()) xml.readNext();
    if (xml.hasError()) {
        return failure(QStringLiteral("The update feed isn’t valid XML (line %1: %2).")
                           .arg(xml.lineNumber())
                           .arg(xml.errorString()),
                       currentVersion);
    }
    if (!isRSS) return failure(QStringLiteral("The update feed isn’t an RSS appcast."), currentVersion);
    if (items.empty()) return failure(QStringLiteral("The update feed lists no versions."), currentVersion);

    const FeedItem* newest = &items.front();
    for (const FeedItem& item : items) {
        if (compareVersions(item.version(), newest->version()) > 0) newest = &item;
    }

    UpdateCheckResult result;
    result.currentVersion = currentVersion;
    result.latestVersion = newest->version();
    if (compareVersions(result.latestVersion, currentVersion) <= 0) {
        result.outcome = UpdateCheckResult::Outcome::upToDate;
        return result;
    }
    const QString link = newest->downloadLink();
    if (link.isEmpty()) {
        return failure(QStringLiteral("The update feed gives no download link for Lullwick %1.").arg(result.latestVersion),
                       currentVersion);
    }
    const QUrl url(link, QUrl::StrictMode);
    if (!isAcceptableDownloadURL(url)) {
        return failure(QStringLiteral("The update feed’s download link for Lullwick %1 isn’t a secure web or file address.")
                           .arg(result.latestVersion),
                       currentVersion);
    }
    result.outcome = UpdateCheckResult::Outcome::updateAvailable;
    result.downloadURL = url;
    result.itemTitle = newest->title;
    return result;
}

void UpdaterController::checkForUpdates() {
    if (m_checking) return;
    m_checking = true;
    emit isCheckingChanged();

    auto finishLater = [this](UpdateCheckResult result) {
        QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
    };
    if (m_feedURL.isEmpty()) {
        UpdateCheckResult result;
        result.outcome = UpdateCheckResult::Outcome::notConfigured;
        result.message = QStringLiteral("No update feed is configured for this build of Lullwick.");
        result.currentVersion = m_currentVersion;
        finishLater(result);
        return;
    }
    if (!m_feedURL.isValid()) {
        finishLater(failure(QStringLiteral("The update feed’s address isn’t valid."), m_currentVersion));
        return;
    }
    if (!isAcceptableFeedURL(m_feedURL)) {
        finishLater(failure(QStringLiteral("The update feed’s address isn’t a secure web or file address."),
                            m_currentVersion));
        return;
    }

    if (m_network == nullptr) m_network = new QNetworkAccessManager(this);
    if (m_deadline == nullptr) {
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] {
            if (m_reply) {
                abortCheck(m_reply, QStringLiteral("The update check didn’t finish within %1.")
                                        .arg(secondsText(m_limits.deadlineMs)));
            }
        });
    }
    m_body.clear();
    m_abortReason.reset();

    QNetworkRequest request(m_feedURL);
    request.setTransferTimeout(m_limits.silenceMs);
    // Each redirect is looked at before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = m_network->get(request);
    // Qt holds at most this much unread; the rest waits in the socket.
    reply->setReadBufferSize(64 * 1024);
    m_reply = reply;
    m_deadline->start(m_limits.deadlineMs);

    // Every address the chain has reached: one reached again is a loop. (Qt 6.4 would end
    // a loop as if the feed had answered with nothing.)
    auto reached = std::make_shared<std::set<QUrl>>(std::set<QUrl>{m_feedURL});
    connect(reply, &QNetworkReply::redirected, this, [this, reply, reached](const QUrl& target) {
        if (!reached->insert(target).second) {
            abortCheck(reply, QStringLiteral("The update feed redirected in a loop."));
            return;
        }
        // A file is never a place a web server may send us.
        if (target.scheme().toLower() == u"https" && !target.host().isEmpty()) {
            emit reply->redirectAllowed();
        } else {
            abortCheck(reply, QStringLiteral("The update feed redirected to an address that isn’t secure."));
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_limits.maxFeedBytes) {
            abortCheck(reply, QStringLiteral("The update feed is larger than %1.").arg(sizeText(m_limits.maxFeedBytes)));
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { readAvailable(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void UpdaterController::readAvailable(QNetworkReply* reply) {
    if (reply != m_reply || m_abortReason) return;
    // One byte past the limit is enough to know the feed is too large.
    const qint64 room = m_limits.maxFeedBytes + 1 - m_body.size();
    if (room > 0) m_body += reply->read(room);
    if (m_body.size() > m_limits.maxFeedBytes) {
        m_body.clear();
        abortCheck(reply, QStringLiteral("The update feed is larger than %1.").arg(sizeText(m_limits.maxFeedBytes)));
    }
}

void UpdaterController::abortCheck(QNetworkReply* reply, const QString& reason) {
    if (reply != m_reply || m_abortReason) return;
    m_abortReason = reason;
    // Emits finished at once, which ends the check with the reason.
    reply->abort();
}

void UpdaterController::replyFinished(QNetworkReply* reply) {
    if (reply != m_reply) return;
    reply->deleteLater();
    m_deadline->stop();
    std::optional<QString> reason = std::exchange(m_abortReason, std::nullopt);
    if (!reason && reply->error() == QNetworkReply::OperationCanceledError) {
        reason = QStringLiteral("The update feed didn’t answer within %1.").arg(secondsText(m_limits.silenceMs));
    } else if (!reason && reply->errorString().startsWith(u"Decompression failed")) {
        // Qt gives no reason of its own here; a body that will not inflate within its
        // bounds is damaged or a bomb.
        reason = QStringLiteral("The update feed couldn’t be unpacked: it is damaged or far too large.");
    } else if (!reason && reply->error() != QNetworkReply::NoError) {
        reason = QStringLiteral("The update feed couldn’t be read: %1").arg(reply->errorString());
    }

    // An answer that is not the feed (Qt 6.4 ends a long chain of redirects so, without an
    // error): said plainly, not read as a broken feed. A file has no status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!reason && status != 0 && (status < 200 || status >= 300)) {
        reason = QStringLiteral("The update feed’s server didn’t send the feed (HTTP status %1).").arg(status);
    }
    if (!reason) {
        const qint64 room = m_limits.maxFeedBytes + 1 - m_body.size();
        if (room > 0) m_body += reply->read(room);
        if (m_body.size() > m_limits.maxFeedBytes) {
            reason = QStringLiteral("The update feed is larger than %1.").arg(sizeText(m_limits.maxFeedBytes));
        }
    }
    m_reply = nullptr;
    const QByteArray body = std::exchange(m_body, QByteArray());
    finish(reason ? failure(*reason, m_currentVersion) : evaluateFeed(body, m_currentVersion));
}

void UpdaterController::finish(UpdateCheckResult result) {
    m_checking = false;
    emit isCheckingChanged();
    emit checkFinished(result);
    emit showDialog(result.title(), result.text());
}

}  // namespace lullwick

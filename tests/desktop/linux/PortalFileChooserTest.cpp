// The desktop portal's file chooser, asked over a private session bus where a portal of
// the test's own answers: what it is asked for, and what comes back of its answer.
#include "linux/desktop/PortalFileChooser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <functional>
#include <optional>

namespace lullwick {
namespace {

bool pumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A session bus of the test's own.
class PrivateBus {
public:
    PrivateBus() {
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address")});
        if (m_daemon.waitForReadyRead(5000)) m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : m_names) QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    bool running() const { return !m_address.isEmpty(); }
    QDBusConnection connect(const QString& name) {
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// A portal's FileChooser: it keeps what OpenFile was called with, and answers with
// `response` and `uris` on the request object, or with an error.
class FakePortal final : public QDBusVirtualObject {
public:
    uint response = 0;
    QStringList uris;
    bool fails = false;
    std::optional<QDBusMessage> call;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("org.freedesktop.portal.FileChooser") ||
            message.member() != QStringLiteral("OpenFile")) {
            return false;
        }
        call = message;
        if (fails) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                                     QStringLiteral("no chooser")));
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().at(2));
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' +
                             options.value(QStringLiteral("handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        QTimer::singleShot(20, [connection, path, this] {
            QDBusMessage answer =
                QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            answer << response << QVariantMap{{QStringLiteral("uris"), uris}};
            QDBusConnection(connection).send(answer);
        });
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

// What the chooser said: the file, or that it failed, or nothing.
struct Heard {
    std::optional<QUrl> chosen;
    bool failed = false;
};

class PortalFileChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not installed";
    }
    // The portal on the bus, and a chooser that asks it.
    void startPortal() {
        QDBusConnection service = bus.connect(QStringLiteral("portal"));
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    PortalFileChooser* chooser(Heard& heard) {
        auto* made = new PortalFileChooser(bus.connect(QStringLiteral("client")), &owner);
        QObject::connect(made, &PortalFileChooser::chosen, &owner, [&heard](const QUrl& url) { heard.chosen = url; });
        QObject::connect(made, &PortalFileChooser::failed, &owner, [&heard] { heard.failed = true; });
        return made;
    }
    const QList<DesktopServices::FileFilter> filters{{"Text files", {"*.txt"}}, {"All files", {"*"}}};

    PrivateBus bus;
    FakePortal portal;
    QObject owner;
};

// The file chosen opens; the portal is asked with the window's title and filters, modal.
TEST_F(PortalFileChooserTest, AskedWithTheTitleAndFiltersItAnswersTheFileChosen) {
    startPortal();
    portal.uris = {QStringLiteral("file:///home/me/saved%20reading.txt")};
    Heard heard;
    ASSERT_TRUE(chooser(heard)->open(QStringLiteral("Open Saved Listing"), filters, nullptr));
    ASSERT_TRUE(pumpUntil([&] { return heard.chosen.has_value(); }));
    EXPECT_EQ(heard.chosen->toLocalFile(), QStringLiteral("/home/me/saved reading.txt"));
    EXPECT_FALSE(heard.failed);

    ASSERT_TRUE(portal.call.has_value());
    const QList<QVariant> arguments = portal.call->arguments();
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments[0].toString(), QString());  // no X11 window offscreen
    EXPECT_EQ(arguments[1].toString(), QStringLiteral("Open Saved Listing"));
    const QVariantMap options = qdbus_cast<QVariantMap>(arguments[2]);
    EXPECT_TRUE(options.value(QStringLiteral("modal")).toBool());
    EXPECT_FALSE(options.value(QStringLiteral("multiple")).toBool());
    EXPECT_FALSE(options.value(QStringLiteral("handle_token")).toString().isEmpty());
    // a(sa(us)): each filter's name and its glob patterns.
    const QDBusArgument given = options.value(QStringLiteral("filters")).value<QDBusArgument>();
    EXPECT_EQ(given.currentSignature(), QStringLiteral("a(sa(us))"));
    QStringList read;
    given.beginArray();
    while (!given.atEnd()) {
        QString name;
        given.beginStructure();
        given >> name;
        given.beginArray();
        while (!given.atEnd()) {
            uint kind = 9;
            QString pattern;
            given.beginStructure();
            given >> kind >> pattern;
            given.endStructure();
            read.append(name + u':' + QString::number(kind) + u':' + pattern);
        }
        given.endArray();
        given.endStructure();
    }
    given.endArray();
    EXPECT_EQ(read, (QStringList{"Text files:0:*.txt", "All files:0:*"}));
}

// Cancelled, nothing opens and nothing fails; a portal that cannot show a chooser fails,
// and the window shows its own; without a portal there is nothing to ask.
TEST_F(PortalFileChooserTest, CancelledFailedOrMissing) {
    {
        Heard heard;
        EXPECT_FALSE(chooser(heard)->open(QStringLiteral("Open"), filters, nullptr));
    }
    startPortal();
    {
        portal.response = 1;
        Heard heard;
        ASSERT_TRUE(chooser(heard)->open(QStringLiteral("Open"), filters, nullptr));
        pumpUntil([] { return false; }, 300);
        EXPECT_FALSE(heard.chosen.has_value());
        EXPECT_FALSE(heard.failed);
    }
    {
        portal.fails = true;
        Heard heard;
        ASSERT_TRUE(chooser(heard)->open(QStringLiteral("Open"), filters, nullptr));
        EXPECT_TRUE(pumpUntil([&] { return heard.failed; }));
        EXPECT_FALSE(heard.chosen.has_value());
    }
}

}  // namespace
}  // namespace lullwick

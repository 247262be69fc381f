#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "desktop/DesktopServices.h"

class QWindow;

namespace lullwick {

// The desktop's own file chooser, through the XDG desktop portal (GNOME's, KDE's, a
// sandbox's): OpenFile on org.freedesktop.portal.FileChooser, its answer a Response
// signal on the request object it names.
class PortalFileChooser : public QObject {
    Q_OBJECT
public:
    explicit PortalFileChooser(QDBusConnection bus, QObject* parent = nullptr);

    // Whether a portal is on the session bus, running or to be started by it.
    bool available() const;
    // Asks for one file; false when no portal is there to ask. Then chosen, nothing on
    // cancel, or failed when the portal could not show one.
    bool open(const QString& title, const QList<DesktopServices::FileFilter>& filters, QWindow* window);

signals:
    void chosen(const QUrl& url);
    void failed();

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    void follow(const QString& requestPath);

    QDBusConnection m_bus;
    QString m_requestPath;
    int m_requests = 0;
};

}  // namespace lullwick

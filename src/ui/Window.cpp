#include "ui/Window.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include "ui/Accessibility.h"
#include "ui/ContentController.h"

namespace lullwick::ui {

namespace {

// A read-only text claims Ctrl+C even with nothing selected, and would copy nothing. Then
// the key is left to the window's Copy, which copies the shown tab, as from any other
// control.
class CopyWithoutSelection : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) return false;
        const auto* text = qobject_cast<QQuickItem*>(receiver);
        if (!text || !text->inherits("QQuickTextEdit") || !text->property("readOnly").toBool() ||
            !text->property("selectedText").toString().isEmpty()) {
            return false;
        }
        event->ignore();
        return true;
    }
};

}  // namespace

void configureApplication(QGuiApplication& app) {
    installAccessibility();
    if (!app.findChild<QObject*>(QStringLiteral("copyWithoutSelection"), Qt::FindDirectChildrenOnly)) {
        auto* copy = new CopyWithoutSelection(&app);
        copy->setObjectName(QStringLiteral("copyWithoutSelection"));
        app.installEventFilter(copy);
    }
    app.setApplicationName(QStringLiteral("Lullwick"));
    app.setApplicationDisplayName(QStringLiteral("Lullwick"));
    app.setApplicationVersion(QStringLiteral(LULLWICK_VERSION));
    app.setDesktopFileName(QStringLiteral("app.lullwick.Lullwick"));
    // Fusion follows the system palette, light or dark, and needs no desktop
    // integration, so the window looks the same under a bare X server.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/app.lullwick.Lullwick.svg")));
}

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, ContentController* controller, UpdaterController* updater) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)},
                                 {QStringLiteral("updater"), QVariant::fromValue(updater)}});
    engine.load(QUrl(QStringLiteral("qrc:/Lullwick/Main.qml")));
    if (engine.rootObjects().isEmpty()) return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    // A screen reader that turns to the window says the window, and then only what takes
    // the focus after it: the control the keyboard starts on is told again once the
    // window is active, so the reader says it too.
    if (window) {
        QObject::connect(window, &QWindow::activeChanged, window, [window] {
            if (!window->isActive() || !window->activeFocusItem()) return;
            QAccessibleEvent focus(window->activeFocusItem(), QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        });
    }
    // The reading follows changes only while someone can see it.
    if (window && controller) {
        const auto followVisibility = [window, controller] {
            const QWindow::Visibility visibility = window->visibility();
            controller->setWindowShown(visibility != QWindow::Hidden && visibility != QWindow::Minimized);
        };
        QObject::connect(window, &QWindow::visibilityChanged, controller, followVisibility);
        followVisibility();
    }
    return window;
}

}  // namespace lullwick::ui

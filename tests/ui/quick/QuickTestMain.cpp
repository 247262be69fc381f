// Qt Quick tests of the screens. The setup gives the tests a factory of scenarios:
// window contents whose models run over scripted tools.
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <atomic>
#include <QtQml/qqml.h>
#include <QtQuickTest/quicktest.h>

#include "ui/HistoryController.h"
#include "ui/Window.h"
#include "ui/preview/Render.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace {

class Scenarios : public QObject {
    Q_OBJECT
public:
    // See Scenario::Options for the modes.
    Q_INVOKABLE QObject* make(const QString& assertions, const QString& restart) {
        lullwick::preview::Scenario::Options options;
        options.assertions = assertions.toStdString();
        options.restart = restart.toStdString();
        // Kept until the end of the run, after every view that used it is gone.
        return new lullwick::preview::Scenario(options, this);
    }
    // Drags files onto the middle of `onto` and drops them there, through the window's
    // own event delivery, as a file manager's drop arrives. False when the window
    // refused the drag or the drop.
    Q_INVOKABLE bool dropUrls(QQuickItem* onto, const QVariantList& urls) {
        if (!onto || !onto->window()) return false;
        QList<QUrl> list;
        for (const QVariant& url : urls) list.append(url.toUrl());
        QMimeData mime;
        mime.setUrls(list);
        QQuickWindow* window = onto->window();
        const QPoint at = onto->mapToScene(QPointF(onto->width() / 2, onto->height() / 2)).toPoint();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        if (!enter.isAccepted()) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
            return false;
        }
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        return drop.isAccepted();
    }
    // The palettes the screens are checked on: the rendered pictures' light and dark,
    // and the one the application started with.
    Q_INVOKABLE void usePalette(const QString& name) {
        static const QPalette started = QGuiApplication::palette();
        QGuiApplication::setPalette(name == u"light"  ? lullwick::preview::lightPalette()
                                    : name == u"dark" ? lullwick::preview::darkPalette()
                                                      : started);
    }
    // A history controller over a switch that turns at once, off to begin with.
    Q_INVOKABLE QObject* history() {
        struct Switch final : lullwick::HistorySwitch {
            lullwick::HistorySwitchState state() const override {
                return {true, on, "History", on ? "A history is kept." : "Keep a history?", on ? "Stop" : "Keep"};
            }
            std::optional<std::string> turn(bool wanted) override {
                on = wanted;
                return std::nullopt;
            }
            std::atomic<bool> on{false};
        };
        auto* controller = new lullwick::ui::HistoryController(std::make_unique<Switch>(), this);
        controller->check();
        return controller;
    }
    void disposeAll() {
        qDeleteAll(findChildren<lullwick::preview::Scenario*>(Qt::FindDirectChildrenOnly));
        qDeleteAll(findChildren<lullwick::ui::HistoryController*>(Qt::FindDirectChildrenOnly));
    }
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        lullwick::ui::configureApplication(*qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Every test file gets its own engine; the type is registered once.
        static const bool registered =
            qmlRegisterSingletonInstance("LullwickTest", 1, 0, "Scenarios", &m_scenarios) >= 0;
        Q_UNUSED(registered);
    }
    // The scenarios' models need the application, which goes away right after this.
    void cleanupTestCase() { m_scenarios.disposeAll(); }

private:
    QTemporaryDir m_runtime;
    Scenarios m_scenarios;
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(screens, Setup)

#include "QuickTestMain.moc"

// Renders each tab of the window, light and dark, with the preview fixtures:
//   lullwick-render OUTPUT_DIR
// writes summary-light.png, restart-light.png, details-light.png and the -dark ones.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include <cstdio>

#include "ui/Window.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace {

QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xec, 0xec, 0xec));
    p.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Button, QColor(0xf6, 0xf6, 0xf6));
    p.setColor(QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Highlight, QColor(0x00, 0x7a, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x1e, 0x1e, 0x1e);
    const QColor base(0x28, 0x28, 0x28);
    const QColor text(0xf2, 0xf2, 0xf2);
    const QColor button(0x3a, 0x3a, 0x3a);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, button);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0xf2, 0xf2, 0xf2, 0x80));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x44));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(0x0a, 0x84, 0xff));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lullwick-render OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    for (const bool dark : {false, true}) {
        QGuiApplication::setPalette(dark ? darkPalette() : lightPalette());
        lullwick::ui::followPaletteWithIconTheme();
        lullwick::preview::Scenario::Options options;
        options.locale = {"en_US", "Europe/Berlin"};
        lullwick::preview::Scenario scenario(options);
        lullwick::ui::ContentController* controller = scenario.controller();

        QQmlApplicationEngine engine;
        QQuickWindow* window = lullwick::ui::loadMainWindow(engine, controller, nullptr);
        if (!window) return 1;

        const bool ready =
            lullwick::preview::waitUntil([&] { return controller->model()->hasSnapshot() && !controller->model()->isFetching(); });
        controller->analyze();
        const bool analyzed = ready && lullwick::preview::waitUntil([&] {
            return controller->restartModel()->hasAnalysis() && !controller->restartModel()->isAnalyzing();
        });
        controller->decodeStall();
        const bool decoded = analyzed && lullwick::preview::waitUntil([&] {
            const auto& analysis = controller->restartModel()->analysis();
            return analysis && analysis->decodedStallProcess && !controller->restartModel()->isDecoding();
        });
        if (!decoded) {
            std::fprintf(stderr, "the scripted readings did not finish\n");
            return 1;
        }

        const char* names[] = {"summary", "restart", "details"};
        for (int tab = 0; tab < 3; ++tab) {
            controller->setSelectedTab(tab);
            lullwick::preview::settle(300);
            const QImage image = window->grabWindow();
            const QString path =
                out.filePath(QString::fromLatin1(names[tab]) + (dark ? "-dark.png" : "-light.png"));
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s\n", qPrintable(path));
        }
    }
    return 0;
}

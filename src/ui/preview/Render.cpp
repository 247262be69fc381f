#include "ui/preview/Render.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

#include "ui/Appearance.h"
#include "ui/Window.h"

namespace lullwick::preview {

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


int renderTabs(const QDir& out, const Scenario::Options& options, const QString& prefix) {
    for (const bool dark : {false, true}) {
        QGuiApplication::setPalette(dark ? darkPalette() : lightPalette());
        Scenario scenario(options);
        ui::ContentController* controller = scenario.controller();

        QQmlApplicationEngine engine;
        QQuickWindow* window = ui::loadMainWindow(engine, controller, nullptr);
        if (!window) return 1;

        const bool ready =
            waitUntil([&] { return controller->model()->hasSnapshot() && !controller->model()->isFetching(); });
        controller->analyze();
        const bool analyzed = ready && waitUntil([&] {
            return controller->restartModel()->hasAnalysis() && !controller->restartModel()->isAnalyzing();
        });
        controller->decodeStall();
        const bool decoded = analyzed && waitUntil([&] {
            const auto& analysis = controller->restartModel()->analysis();
            return analysis && analysis->decodedStallProcess && !controller->restartModel()->isDecoding();
        });
        if (!decoded) {
            std::fprintf(stderr, "the scripted readings did not finish\n");
            return 1;
        }

        // The History tab tells the scripted Mac's saved power log, so it is drawn only
        // with the scripted readings, not with a live Linux desktop's.
        const char* names[] = {"summary", "restart", "details", "history"};
        const int tabs = options.liveModels ? 3 : 4;
        for (int tab = 0; tab < tabs; ++tab) {
            controller->setSelectedTab(tab);
            settle(300);
            if (tab == 3 && !waitUntil([&] { return controller->history()->hasStory() && !controller->history()->reading(); })) {
                std::fprintf(stderr, "the history was not read\n");
                return 1;
            }
            settle(100);
            const QImage image = window->grabWindow();
            const QString path =
                out.filePath(prefix + QString::fromLatin1(names[tab]) + (dark ? "-dark.png" : "-light.png"));
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s\n", qPrintable(path));
        }
    }
    return 0;
}

}  // namespace lullwick::preview

// Renders each tab of the window reading a Linux laptop live, light and dark:
//   lullwick-render-linux OUTPUT_DIR
// writes linux-summary-light.png, linux-restart-light.png, linux-details-light.png and
// the -dark ones. Needs root and the test packages (scripts/deps.sh test): the laptop runs
// on the real systemd-logind and gnome-session.
#include <QDir>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>

#include <cstdio>

#include "LaptopDesktop.h"
#include "ui/Window.h"
#include "ui/preview/Render.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lullwick-render-linux OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    lullwick::testing::LaptopDesktop desktop;
    if (desktop.unavailable()) {
        std::fprintf(stderr, "cannot set up the laptop: %s\n", desktop.unavailable()->c_str());
        return 1;
    }
    lullwick::preview::Scenario::Options options = desktop.options();
    options.locale = {"en_US", "Europe/Berlin"};
    return lullwick::preview::renderTabs(out, options, QStringLiteral("linux-"));
}

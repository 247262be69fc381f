// The application's own icon, as the window gets it: set while the application is
// configured, drawn from the built-in resource at the sizes desktops ask for, with the
// rounded tile's corners clear and both the night-blue tile and the moon visible.
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdio>

#include "ui/Window.h"

namespace {

struct Colours {
    int tile = 0;
    int moon = 0;
};

Colours countColours(const QImage& image) {
    Colours found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 200) continue;
            if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60) ++found.tile;
            if (c.red() > 200 && c.green() > 160 && c.blue() < 140) ++found.moon;
        }
    }
    return found;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);

    const QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull()) {
        std::fprintf(stderr, "FAIL: the application sets no window icon\n");
        return 1;
    }

    int failures = 0;
    for (const int size : {16, 32, 48, 128}) {
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.size() != QSize(size, size)) {
            std::fprintf(stderr, "FAIL: at %d px the icon is drawn %dx%d\n", size, image.width(), image.height());
            ++failures;
            continue;
        }
        const int area = size * size;
        const Colours colours = countColours(image);
        const bool cornerClear = image.pixelColor(0, 0).alpha() == 0;
        // The tile fills most of the square, the moon a fair part of it.
        const bool tileShows = colours.tile * 4 >= area;
        const bool moonShows = colours.moon * 12 >= area;
        if (!cornerClear || !tileShows || !moonShows) {
            std::fprintf(stderr, "FAIL: at %d px: corner clear %d, tile pixels %d, moon pixels %d of %d\n", size,
                         cornerClear, colours.tile, colours.moon, area);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

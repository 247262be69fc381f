// Contrast as it is drawn: the real window rendered offscreen at twice the size (so a
// glyph's strokes reach their full colour), light and dark, on the Summary with a row
// marked New, the Restart tab with its cards, the Details and the History. Every text shown reads at
// 4.5:1 or more against what is behind it, and every control the keyboard reaches shows
// a focus ring at 3:1 or more against what the ring covers.
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "../TestApp.h"
#include "../SignalledWatch.h"
#include "ui/ContentController.h"
#include "ui/Window.h"
#include "ui/preview/Render.h"
#include "ui/preview/Scripted.h"

Q_IMPORT_QML_PLUGIN(LullwickPlugin)

namespace {

using lullwick::preview::settle;
using lullwick::uitest::waitUntil;

double channel(int value) {
    const double v = value / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double luminance(QRgb c) { return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c)); }
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most frequent colour among `pixels`.
QRgb mode(const std::vector<QRgb>& pixels) {
    std::map<QRgb, int> count;
    for (QRgb p : pixels) ++count[p & 0xffffff];
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, n] : count) {
        if (n > most) best = colour, most = n;
    }
    return best | 0xff000000;
}

// A rectangle of an item (all of it by default) in the image, cut to what the image holds.
QRect inImage(const QQuickItem* item, const QImage& image, QRectF local = {}) {
    if (local.isNull()) local = QRectF(0, 0, item->width(), item->height());
    // The grab is at the scale factor's size, whatever it says of its pixel ratio.
    const qreal ratio = static_cast<qreal>(image.width()) / item->window()->width();
    const QRectF scene = item->mapRectToScene(local);
    const QRect pixels(qRound(scene.x() * ratio), qRound(scene.y() * ratio), qRound(scene.width() * ratio),
                       qRound(scene.height() * ratio));
    return pixels.intersected(image.rect());
}

// Seen: visible, enabled (disabled text need not read), not clipped away by a view.
bool shown(const QQuickItem* item) {
    if (!item->isVisible() || !item->isEnabled() || qFuzzyIsNull(item->opacity())) return false;
    for (const QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
        if (!above->clip()) continue;
        const QRectF mine = item->mapRectToItem(above, QRectF(0, 0, item->width(), item->height()));
        if (!QRectF(0, 0, above->width(), above->height()).contains(mine.center())) return false;
    }
    return true;
}

void collect(QQuickItem* item, const std::function<void(QQuickItem*)>& each) {
    each(item);
    for (QQuickItem* child : item->childItems()) collect(child, each);
}

// The pixels of `area`.
std::vector<QRgb> pixelsOf(const QImage& image, const QRect& area) {
    std::vector<QRgb> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) pixels.push_back(image.pixel(x, y));
    }
    return pixels;
}

// A text's contrast in one colour: its strongest pixel against its background, the most
// frequent colour where its glyphs are. At twice the size a glyph's strokes are two
// pixels wide, so their middle shows the text's own colour.
double textContrast(const std::vector<QRgb>& pixels, QString* where) {
    if (pixels.empty()) return 99;
    const QRgb background = mode(pixels);
    QRgb ink = background;
    for (QRgb p : pixels) {
        if (contrast(p, background) > contrast(ink, background)) ink = p;
    }
    *where = QStringLiteral("%1 on %2").arg(QColor(ink).name(), QColor(background).name());
    return contrast(ink, background);
}

// Where a text's glyphs are: inside its padding, as wide and tall as its content.
QRectF glyphs(const QQuickItem* text) {
    const qreal left = text->property("leftPadding").toReal();
    const qreal top = text->property("topPadding").toReal();
    const qreal width = std::min(text->property("contentWidth").toReal(), text->width() - left);
    const qreal height = std::min(text->property("contentHeight").toReal(), text->height() - top);
    return {left, top, width, height};
}

class RenderedContrast : public ::testing::TestWithParam<bool> {};

TEST_P(RenderedContrast, TextReadsAndEveryFocusRingShows) {
    const bool dark = GetParam();
    QGuiApplication::setPalette(dark ? lullwick::preview::darkPalette() : lullwick::preview::lightPalette());
    lullwick::preview::Scenario scenario{lullwick::preview::Scenario::Options{}};
    lullwick::ui::ContentController* controller = scenario.controller();
    std::atomic<int> signs{0};
    controller->watchLiveReading([&signs] { return std::make_unique<lullwick::uitest::SignalledWatch>(&signs); });
    QQmlApplicationEngine engine;
    QQuickWindow* window = lullwick::ui::loadMainWindow(engine, controller, nullptr);
    ASSERT_NE(window, nullptr);
    window->resize(760, 900);
    ASSERT_TRUE(waitUntil([&] { return controller->model()->hasSnapshot() && !controller->model()->isFetching(); }));
    controller->analyze();
    ASSERT_TRUE(waitUntil([&] { return controller->restartModel()->hasAnalysis() && !controller->restartModel()->isAnalyzing(); }));
    controller->decodeStall();
    ASSERT_TRUE(waitUntil([&] { return !controller->restartModel()->isDecoding(); }));
    // A lock taken: its row is marked New for a few seconds.
    std::string listing = lullwick::preview::readFixture("assertions.txt");
    listing.insert(listing.find("   pid 98217"), "   pid 4242(Photo backup): [0x0000e11100019f01] 00:00:03 "
                                                 "PreventUserIdleSystemSleep named: \"Copying\" \n");
    scenario.replaceListing(listing);
    ++signs;
    ASSERT_TRUE(waitUntil([&] { return controller->summaryList()->rowCount() > 0 && controller->summary().sections.size() > 0 &&
                                       controller->findChild<lullwick::ui::BlockerRowsModel*>("idleSystem")->count() == 5; }));

    // Where the focus rests between controls: an item of no look of its own.
    auto* rest = new QQuickItem(window->contentItem());
    rest->setSize(QSizeF(1, 1));
    int texts = 0;
    int rings = 0;
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        controller->setSelectedTab(tab);
        // The History tab tells its story once it has read the saved power log.
        if (tab == 3) {
            ASSERT_TRUE(waitUntil([&] { return controller->history()->hasStory() && !controller->history()->reading(); }));
        }
        rest->forceActiveFocus();
        settle(300);
        const QImage image = window->grabWindow();
        ASSERT_FALSE(image.isNull());

        collect(window->contentItem(), [&](QQuickItem* item) {
            if (!item->inherits("QQuickText") || item->property("text").toString().trimmed().isEmpty() || !shown(item)) {
                return;
            }
            const QRect area = inImage(item, image, glyphs(item));
            if (area.width() < 4 || area.height() < 4) return;
            ++texts;
            QString where;
            const double ratio = textContrast(pixelsOf(image, area), &where);
            EXPECT_GE(ratio, 4.5) << "“" << item->property("text").toString().left(40).toStdString() << "”: "
                                   << where.toStdString() << (dark ? " (dark)" : " (light)");
        });
        // The Details text holds lines in several colours: each colour its document draws
        // in, where it is drawn, against the text's background.
        if (tab == 2) {
            QQuickItem* details = nullptr;
            collect(window->contentItem(), [&](QQuickItem* item) {
                if (item->objectName() == QStringLiteral("detailsText")) details = item;
            });
            ASSERT_NE(details, nullptr);
            const std::vector<QRgb> pixels = pixelsOf(image, inImage(details, image));
            const QRgb background = mode(pixels);
            const QString document = controller->details()->document();
            static const QRegularExpression colours(QStringLiteral("color:(#[0-9a-f]{6})"));
            std::set<QString> seen;
            for (const QRegularExpressionMatch& match : colours.globalMatch(document)) seen.insert(match.captured(1));
            int drawn = 0;
            for (const QString& name : seen) {
                const QRgb colour = QColor(name).rgb();
                if (std::count(pixels.begin(), pixels.end(), colour) < 20) continue;
                ++drawn;
                EXPECT_GE(contrast(colour, background), 4.5) << "Details in " << name.toStdString() << " on "
                                                             << QColor(background).name().toStdString();
            }
            EXPECT_GE(drawn, 3);
        }

        // Each control Tab reaches, in turn as the keyboard goes, against itself unfocused.
        rest->forceActiveFocus();
        std::vector<QQuickItem*> seen;
        for (int step = 0; step < 60; ++step) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
            QCoreApplication::sendEvent(window, &release);
            settle(80);
            QQuickItem* control = window->activeFocusItem();
            if (!control || std::find(seen.begin(), seen.end(), control) != seen.end()) break;
            seen.push_back(control);
            const QImage focused = window->grabWindow();
            rest->forceActiveFocus();
            settle(60);
            const QImage unfocused = window->grabWindow();
            control->forceActiveFocus();
            const QRect area = inImage(control, focused).adjusted(-12, -12, 12, 12).intersected(focused.rect());
            std::vector<QRgb> ring;
            std::vector<QRgb> under;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (focused.pixel(x, y) == unfocused.pixel(x, y)) continue;
                    ring.push_back(focused.pixel(x, y));
                    under.push_back(unfocused.pixel(x, y));
                }
            }
            const std::string name = (control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                                      : control->objectName())
                                         .toStdString();
            ++rings;
            EXPECT_GT(ring.size(), 40u) << name << " shows no focus ring" << (dark ? " (dark)" : " (light)");
            if (ring.size() <= 40u) continue;
            const double ratio = contrast(mode(ring), mode(under));
            EXPECT_GE(ratio, 3.0) << name << "'s focus ring " << QColor(mode(ring)).name().toStdString() << " on "
                                  << QColor(mode(under)).name().toStdString() << (dark ? " (dark)" : " (light)");
        }
    }
    EXPECT_GT(texts, 40);
    EXPECT_GT(rings, 12);
    controller->setWindowShown(false);
}

INSTANTIATE_TEST_SUITE_P(Palettes, RenderedContrast, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

}  // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Twice the size: a glyph's strokes are two pixels wide and show their own colour.
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    lullwick::ui::configureApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

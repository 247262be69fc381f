/*
 * Puts known content on the application's clipboard, acts through SystemPasteboard, then reads the
 * clipboard back through Qt.
 */
#include "desktop/Pasteboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lullwick {
namespace {

TEST(SystemPasteboard, LeavesExactlyTheTextOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership in setMimeData, so nothing deletes this here. The HTML is
    // there to show whether an earlier format survives the replacement.
    auto* earlier = new QMimeData;
    earlier->setHtml(QStringLiteral("<b>earlier</b>"));
    earlier->setText(QStringLiteral("earlier"));
    clipboard->setMimeData(earlier);
    ASSERT_EQ(clipboard->text(), QStringLiteral("earlier")) << "the offscreen clipboard keeps no data";

    // The dash, bullet and curly apostrophe are outside ASCII, and the final newline must survive
    // too.
    const QString report = QStringLiteral("Lullwick — Summary\n• caffeinate (PID 98217)\nDon’t sleep\n");
    SystemPasteboard pasteboard;
    pasteboard.replaceWith(report);

    EXPECT_EQ(clipboard->text(), report);
    const QMimeData* now = clipboard->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_FALSE(now->hasHtml());
}

TEST(SystemPasteboard, ClearingEmptiesTheClipboard) {
    QGuiApplication::clipboard()->setText(QStringLiteral("12345"));
    SystemPasteboard pasteboard;
    pasteboard.clearContents();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

}  // namespace
}  // namespace lullwick

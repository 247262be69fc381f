#include "desktop/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lullwick {

namespace {

// The clipboard exists only in a GUI application; without one there is nothing to write.
QClipboard* systemClipboard() { return qGuiApp != nullptr ? QGuiApplication::clipboard() : nullptr; }

}  // namespace

void SystemPasteboard::clearContents() {
    if (QClipboard* clipboard = systemClipboard()) clipboard->clear(QClipboard::Clipboard);
}

void SystemPasteboard::setString(const QString& text) {
    if (QClipboard* clipboard = systemClipboard()) clipboard->setText(text, QClipboard::Clipboard);
}

}  // namespace lullwick

#pragma once

#include <QString>

namespace lullwick {

// The general pasteboard: cleared, then given one plain-text string. Results are
// ignored by callers, so nothing is returned.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void clearContents() = 0;
    virtual void setString(const QString& text) = 0;
    // Clear, then set: the one way the app writes the pasteboard.
    void replaceWith(const QString& text) {
        clearContents();
        setString(text);
    }
};

// The system clipboard (QGuiApplication::clipboard()).
class SystemPasteboard final : public Pasteboard {
public:
    void clearContents() override;
    void setString(const QString& text) override;
};

}  // namespace lullwick

#pragma once

#include <optional>

#include <QString>

namespace lullwick {

// Which of the screens' links may be opened, decided here so that every platform's
// desktop services, and their tests, agree.

// The URL text to open for `urlText`: only the links the screens show, System Settings
// panes ("x-apple.systempreferences:…") and web pages. Nothing for any other scheme
// (file URLs could start programs) or for a text that is no valid URL.
std::optional<QString> openableLinkText(const QString& urlText);

// The application bundle to open for `path`: an absolute path naming a ".app", cleaned.
// Nothing for a bare name or any other file.
std::optional<QString> applicationBundlePath(const QString& path);

}  // namespace lullwick

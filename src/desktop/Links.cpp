/*
 * Checks link texts against a short list of schemes and application paths by their form alone,
 * without looking at the disk; a refusal is nullopt.
 */
#include "desktop/Links.h"

#include <QDir>
#include <QUrl>

namespace lullwick {

std::optional<QString> openableLinkText(const QString& urlText) {
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    if (scheme != u"x-apple.systempreferences" && scheme != u"http" && scheme != u"https") return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QString> applicationBundlePath(const QString& path) {
    // Cleaning comes first so that "/Apps/X.app/" loses its trailing slash and passes the suffix
    // test.
    const QString clean = QDir::cleanPath(path);
    // "/.app" is five characters long, so the size test refuses it.
    if (!QDir::isAbsolutePath(clean) || !clean.endsWith(u".app") || clean.size() <= 5) return std::nullopt;
    return clean;
}

}  // namespace lullwick

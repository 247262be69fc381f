// The update feed (an RSS appcast) and the version comparison.
#include <QByteArray>
#include <QString>

#include "FuzzSupport.h"
#include "desktop/Updater.h"

using namespace lullwick;

namespace {

// Reduces a comparison to -1, 0 or 1, because only the sign of its result matters and not the
// size.
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray feed(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The feed is judged as if version 1.0 were installed, so an update is offered only for
    // something newer.
    const UpdateCheckResult result = UpdaterController::evaluateFeed(feed, QStringLiteral("1.0"));
    using Outcome = UpdateCheckResult::Outcome;
    LULLWICK_FUZZ_CHECK(result.outcome != Outcome::notConfigured);
    if (result.outcome == Outcome::updateAvailable) {
        const QString scheme = result.downloadURL.scheme();
        // Any other scheme must keep the item from being offered as an update at all.
        LULLWICK_FUZZ_CHECK(scheme == u"https" || scheme == u"file");
        LULLWICK_FUZZ_CHECK(UpdaterController::isPlainVersion(result.latestVersion));
        LULLWICK_FUZZ_CHECK(UpdaterController::compareVersions(result.latestVersion, QStringLiteral("1.0")) > 0);
    }
    (void)result.title();
    (void)result.text();

    // The input's two halves as versions: the order is antisymmetric.
    const QString text = QString::fromUtf8(feed);
    const QString a = text.left(text.size() / 2);
    // Takes the odd character: five characters split into two and three. The cut can fall
    // anywhere, so the halves are mostly not well-formed versions, and the order must hold for
    // them too.
    const QString b = text.mid(text.size() / 2);
    LULLWICK_FUZZ_CHECK(sign(UpdaterController::compareVersions(a, b)) == -sign(UpdaterController::compareVersions(b, a)));
    LULLWICK_FUZZ_CHECK(UpdaterController::compareVersions(a, a) == 0);
    return 0;
}

/*
 * Checks two filters that stand between a piece of text and opening it: one for links, one for
 * application paths. Each test runs a table of inputs through its function and compares the result
 * with the cleaned-up text, or with nothing where the input is refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/Links.h"

namespace lullwick {
namespace {

// Shared by both tables. In the second, `opened` holds a path instead of a link.
struct LinkCase {
    QString text;
    std::optional<QString> opened;
};

TEST(OpenableLinkText, OpensTheScreensLinksAndNothingElse) {
    const std::vector<LinkCase> cases{
        // The System Settings links of the Summary screen, unchanged.
        {"x-apple.systempreferences:com.apple.Lock-Screen-Settings.extension",
         "x-apple.systempreferences:com.apple.Lock-Screen-Settings.extension"},
        {"x-apple.systempreferences:com.apple.Battery-Settings.extension",
         "x-apple.systempreferences:com.apple.Battery-Settings.extension"},
        {"x-apple.systempreferences:com.apple.BluetoothSettings", "x-apple.systempreferences:com.apple.BluetoothSettings"},
        {"x-apple.systempreferences:com.apple.Sharing-Settings.extension",
         "x-apple.systempreferences:com.apple.Sharing-Settings.extension"},
        // Schemes compare without case; what is opened is the URL's normal form.
        {"X-Apple.SystemPreferences:com.apple.BluetoothSettings", "x-apple.systempreferences:com.apple.BluetoothSettings"},
        {"https://example.com/release-notes?v=1.2", "https://example.com/release-notes?v=1.2"},
        {"http://example.com/", "http://example.com/"},
        // Anything that could start a program or script, and anything that is no URL.
        {"file:///System/Applications/Calculator.app", std::nullopt},
        {"file:///tmp/run.command", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"ssh://host", std::nullopt},
        {"com.apple.BluetoothSettings", std::nullopt},
        {"https://exa mple.com/", std::nullopt},
        {"", std::nullopt},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A refusal must be nullopt; an optional holding an empty string would not compare equal
        // to it.
        EXPECT_EQ(openableLinkText(c.text), c.opened);
    }
}

TEST(ApplicationBundlePath, TakesOnlyAnAbsoluteAppPath) {
    // Paths are tidied as well as checked: the second row loses its ".." step and its closing
    // slash. The refused rows include a relative path, a file inside a bundle and a bare "/.app"
    // with no name before the ending.
    const std::vector<LinkCase> cases{
        {"/System/Applications/Utilities/Activity Monitor.app", "/System/Applications/Utilities/Activity Monitor.app"},
        {"/System/Applications/Utilities/../Utilities/Activity Monitor.app/",
         "/System/Applications/Utilities/Activity Monitor.app"},
        {"Activity Monitor.app", std::nullopt},
        {"/bin/sh", std::nullopt},
        {"/System/Applications/Utilities/Activity Monitor.app/Contents/MacOS/Activity Monitor", std::nullopt},
        {"/.app", std::nullopt},
        {"", std::nullopt},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(applicationBundlePath(c.text), c.opened);
    }
}

}  // namespace
}  // namespace lullwick

#include "base/ShownText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lullwick {
namespace {

// What a bus, a file or a process name can hold, as a report or the window shows it.
TEST(ShownText, ControlsBidiAndBadBytesNeverReachTheScreen) {
    struct Case {
        const char* name;
        std::string outside;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"plain text stays", "Playing video", "Playing video"},
        {"accents and symbols stay", "Caf\u00e9 \u201cSync\u201d \u2192 \u2026", "Caf\u00e9 \u201cSync\u201d \u2192 \u2026"},
        {"an escape sequence cannot clear the screen", "\x1b[2J\x1b[HNothing", " [2J [HNothing"},
        {"bell, backspace, carriage return, tab", "a\x07" "b\x08" "c\rd\te", "a b c d e"},
        {"a line feed cannot split a row", "name\nforged row", "name forged row"},
        {"DEL and C1 controls", "x\x7fy\u0085z\u009b", "x y z "},
        {"right-to-left override dropped", "backup\u202etxt.exe", "backuptxt.exe"},
        {"isolates and marks dropped", "\u2066a\u2069\u200eb\u200f\u061c", "ab"},
        {"bytes that are not UTF-8", "ok\xff\xfe!", "ok\ufffd\ufffd!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::shown(c.outside), c.shown);
    }
}

TEST(ShownText, LongTextIsCutAtACharacterWithAnEllipsis) {
    EXPECT_EQ(text::shown(std::string(2000, 'x'), 10), "xxxxxxxxxx\u2026");
    // Nine ASCII bytes, then a two-byte character that does not fit in ten.
    EXPECT_EQ(text::shown("123456789\u00e9", 10), "123456789\u2026");
    EXPECT_EQ(text::shown("1234567890", 10), "1234567890");
    EXPECT_EQ(text::shown(std::string(64 * 1024, 'y')).size(), text::kShownBytes + 3);
}

TEST(ShownText, LinesKeepTheirLineFeedsAndTabsEachCutOnItsOwn) {
    EXPECT_EQ(text::shownLines("\tCreated for PID: 1.\n\x1b]0;title\x07\nlast", 100),
              "\tCreated for PID: 1.\n ]0;title \nlast");
    EXPECT_EQ(text::shownLines("abcdef\nab\n", 3), "abc\u2026\nab\n");
}

}  // namespace
}  // namespace lullwick

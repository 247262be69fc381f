#include "base/Sentence.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace lullwick::text {
namespace {

TEST(TextFilled, FillsEachNamedPlaceOnce) {
    struct Case {
        std::string_view sentence;
        std::string expected;
    };
    // The fills of every case: a user and a kind, one of them holding braces itself.
    const std::vector<Case> cases = {
        {"Held by another user ({user}): suspending will ask for a password.",
         "Held by another user (alice): suspending will ask for a password."},
        {"{user} is blocking {kind}", "alice is blocking {user}"},  // a value is not read again
        {"{kind} and {kind}", "{user} and {user}"},
        {"{user}", "alice"},
        {"no places at all", "no places at all"},
        {"", ""},
        // Braces that name no given place, or no place at all, stay as written.
        {"{other} for {user}", "{other} for alice"},
        {"{ user } {} {user", "{ user } {} {user"},
        {"{{user}}", "{alice}"},
        {"“{user}”", "“alice”"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filled(c.sentence, {{"user", "alice"}, {"kind", "{user}"}}), c.expected) << c.sentence;
    }
}

TEST(TextFilled, AppendsToWhatIsThere) {
    std::string out = "12:00  ";
    appendFilled(out, "{holder} released its lock", {{"holder", "firefox"}});
    EXPECT_EQ(out, "12:00  firefox released its lock");
    // An empty value empties its place.
    EXPECT_EQ(filled("[{user}]", {{"user", ""}}), "[]");
}

TEST(TextPlaceNames, NamesThePlacesInOrder) {
    EXPECT_EQ(placeNames("{holder} is now blocking {kinds}: “{reason}”"),
              (std::vector<std::string_view>{"holder", "kinds", "reason"}));
    EXPECT_EQ(placeNames("{a}{a} {not one} {b"), (std::vector<std::string_view>{"a", "a"}));
    EXPECT_TRUE(placeNames("Nothing is preventing this computer from sleeping.").empty());
}

}  // namespace
}  // namespace lullwick::text

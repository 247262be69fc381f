#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mac/MacDetailsLines.h"

namespace lullwick::macdetails {
namespace {

TEST(DetailsLines, RulesInOrder) {
    struct Case {
        std::string line;
        LineRuns runs;
    };
    const std::vector<Case> cases{
        {"", {{" ", "primary", false}}},
        {"Listed by owning process:", {{"Listed by owning process:", "primary", true}}},
        // A header stays a header whatever it goes on to name.
        {"Kernel Assertions: 0x4=USB PreventUserIdleSystemSleep",
         {{"Kernel Assertions: 0x4=USB PreventUserIdleSystemSleep", "primary", true}}},
        {"AC Power:", {{"AC Power:", "primary", true}}},
        // A tab line is dimmed even when it names a known type.
        {"\tDetails: PreventUserIdleSystemSleep", {{"\tDetails: PreventUserIdleSystemSleep", "secondary", false}}},
        {"   PreventUserIdleSystemSleep     1", {{"   PreventUserIdleSystemSleep     1", "orange", false}}},
        // The count beside a name makes no difference.
        {"   BackgroundTask                 0", {{"   BackgroundTask                 0", "blue", false}}},
        // Every orange name wins over every blue one.
        {"BackgroundTask PreventSystemSleep", {{"BackgroundTask PreventSystemSleep", "orange", false}}},
        {"   pid 1(x): [0x1] 00:00:01 PreventSystemSleep named: \"Backing up\" ",
         {{"   pid 1(x): [0x1] 00:00:01 PreventSystemSleep", "orange", false},
          {" named: \"Backing up\" ", "secondary", false}}},
        // Two separators: no split at all.
        {"a PreventSystemSleep named: \"x named: \"y\"",
         {{"a PreventSystemSleep named: \"x named: \"y\"", "orange", false}}},
        {"   pid 1(x): [0x1] Mystery named: \"why\"",
         {{"   pid 1(x): [0x1] Mystery", "primary", false}, {" named: \"why\"", "secondary", false}}},
        {"Idle sleep preventers: IODisplayWrangler", {{"Idle sleep preventers: IODisplayWrangler", "primary", false}}},
        // Case matters for headers and type names.
        {"listed by owning process:", {{"listed by owning process:", "primary", false}}},
        {"backgroundtask", {{"backgroundtask", "primary", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(renderedLine(c.line), c.runs);
    }
}

TEST(DetailsLines, LinesSplitAtEveryLineFeed) {
    const std::vector<LineRuns> lines = coloredText("same\nsame\n\nlast\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0], (LineRuns{{"same", "primary", false}}));
    EXPECT_EQ(lines[2], (LineRuns{{" ", "primary", false}}));
    EXPECT_EQ(lines[3], (LineRuns{{"last", "primary", false}}));
    // The final line feed gives exactly one blank row.
    EXPECT_EQ(lines[4], (LineRuns{{" ", "primary", false}}));
    EXPECT_EQ(coloredText("one").size(), 1u);
}

}  // namespace
}  // namespace lullwick::macdetails

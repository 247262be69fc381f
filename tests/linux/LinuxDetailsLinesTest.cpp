#include <gtest/gtest.h>

#include <vector>

#include "linux/LinuxDetailsLines.h"

namespace lullwick::linuxdesktop {
namespace {

TEST(LinuxDetailsLines, LineColoursAsATable) {
    struct Case {
        const char* line;
        const char* color;
        bool bold;
    };
    const std::vector<Case> cases{
        {"WHO UID USER PID COMM WHAT WHY MODE", "primary", true},
        {"APP     REASON        FLAGS", "primary", true},
        {"x 0 root 1 y sleep why delay", "blue", false},
        {"x 0 root 1 y sleep:idle why block", "orange", false},
        {"x 0 root 1 y handle-lid-switch why block", "secondary", false},
        {"x 0 root 1 y handle-power-key why block", "secondary", false},
        {"firefox video-playing idle", "orange", false},
        {"app reason logout", "primary", false},
        {"3 inhibitors listed.", "secondary", false},
    };
    for (const Case& c : cases) {
        const LineRuns runs = renderedLinuxLine(c.line);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].color, c.color) << c.line;
        EXPECT_EQ(runs[0].bold, c.bold) << c.line;
        EXPECT_EQ(runs[0].text, c.line);
    }
}

}  // namespace
}  // namespace lullwick::linuxdesktop

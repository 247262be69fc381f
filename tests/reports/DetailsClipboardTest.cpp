#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Builders.h"
#include "reports/Clipboards.h"

namespace lullwick {
namespace {

std::optional<AssertionsSnapshot> withRaw(std::string raw) {
    auto snapshot = testing::makeSnapshot({});
    snapshot.setRawOutput(std::move(raw));
    return snapshot;
}

TEST(DetailsClipboard, Layouts) {
    struct Case {
        const char* name;
        std::optional<AssertionsSnapshot> snapshot;
        std::string settings;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no snapshot and empty settings", std::nullopt, "",
         "=== pmset -g assertions ===\n(no output)\n\n=== pmset -g ===\n(no output)\n"},
        {"raw output with final line feed", withRaw("line 1\nline 2\n"), "sleep 1\n",
         "=== pmset -g assertions ===\nline 1\nline 2\n\n=== pmset -g ===\nsleep 1\n"},
        {"raw output without final line feed gets exactly one", withRaw("line 1\nline 2"), "sleep 1\n",
         "=== pmset -g assertions ===\nline 1\nline 2\n\n=== pmset -g ===\nsleep 1\n"},
        {"empty raw output has no placeholder", withRaw(""), "sleep 1\n",
         "=== pmset -g assertions ===\n\n=== pmset -g ===\nsleep 1\n"},
        {"raw output is not trimmed", withRaw("  padded  \n\n"), "x\n",
         "=== pmset -g assertions ===\n  padded  \n\n\n=== pmset -g ===\nx\n"},
        {"settings without final line feed", withRaw("a\n"), " sleep  5\n displaysleep 10",
         "=== pmset -g assertions ===\na\n\n=== pmset -g ===\n sleep  5\n displaysleep 10"},
        {"blank-only settings are copied unchanged", withRaw("a\n"), " \t ",
         "=== pmset -g assertions ===\na\n\n=== pmset -g ===\n \t "},
        {"line feed only settings", std::nullopt, "\n",
         "=== pmset -g assertions ===\n(no output)\n\n=== pmset -g ===\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetailsClipboard::text(c.snapshot, c.settings, testing::testWords()), c.expected);
    }
}

TEST(DetailsClipboard, UsesOnlyTheRawOutput) {
    auto snapshot = testing::makeSnapshot({{.blocks = testing::kIdle, .processName = "caffeinate"}});
    snapshot.setRawOutput("raw\n");
    EXPECT_EQ(DetailsClipboard::text(snapshot, "s", testing::testWords()), "=== pmset -g assertions ===\nraw\n\n=== pmset -g ===\ns");
}

}  // namespace
}  // namespace lullwick

#pragma once

// What the golden tests of both platforms share: the cases in a folder, the comparison
// with an expected file, and the check that a Details JSON reopens as the same reading.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateFormat.h"
#include "base/Types.h"
#include "model/Assertion.h"

namespace lullwick::golden {

// en_US in UTC, as every expected file is written.
extern const LocaleSettings kUsEnglishUtc;
// Thursday, December 17, 2026, 10:02:46 UTC: when every saved listing was captured and
// every analysis ran.
extern const Timestamp kCaseTime;

struct GoldenCase {
    std::string platform;  // "mac" or "linux", the folder
    std::string name;
    std::filesystem::path input;

    std::filesystem::path beside(std::string_view suffix) const {
        return input.parent_path() / (name + std::string(suffix));
    }
};

void PrintTo(const GoldenCase& c, std::ostream* os);

// The cases of a platform's folder: one per file ending in `inputSuffix`, by name.
std::vector<GoldenCase> casesIn(const std::string& platform, std::string_view inputSuffix);
std::optional<std::string> readIfThere(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

// Compares one report with its expected file CASE.REPORT, or writes that file when
// LULLWICK_GOLDEN_UPDATE is set.
void expectReport(const GoldenCase& c, std::string_view report, const std::string& actual);

// Test names allow letters, digits and underscores only.
std::string testName(const ::testing::TestParamInfo<GoldenCase>& info);

// The Details JSON of a reading, saved and opened again, is the same reading: the same
// Summary, Details and JSON. (A saved reading's pids name nothing here, so no names.)
void expectJsonReopensTheSame(const AssertionsSnapshot& snapshot, std::string_view settings);

// The Summary JSON of a reading, saved and opened again, is the same Summary (its text and
// its JSON), and its Details say what the file leaves out instead of showing none.
void expectSummaryJsonReopensTheSame(const AssertionsSnapshot& snapshot);

}  // namespace lullwick::golden

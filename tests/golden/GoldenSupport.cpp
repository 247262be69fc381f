#include "GoldenSupport.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "../mac/RestartTestSupport.h"
#include "base/ProcessRunner.h"
#include "base/Text.h"
#include "model/SavedReading.h"
#include "reports/Clipboards.h"
#include "reports/JsonReports.h"

namespace lullwick::golden {

namespace fs = std::filesystem;

const LocaleSettings kUsEnglishUtc{"en_US", "UTC"};
const Timestamp kCaseTime{std::chrono::seconds(1797501766)};

namespace {

const fs::path kGoldenDir{LULLWICK_GOLDEN_DIR};

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

std::string readText(const fs::path& path) { return testing::readFile(path.string()); }

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.platform << '/' << c.name; }

std::vector<GoldenCase> casesIn(const std::string& platform, std::string_view inputSuffix) {
    std::vector<GoldenCase> cases;
    for (const auto& entry : fs::directory_iterator(kGoldenDir / platform)) {
        const std::string file = entry.path().filename().string();
        if (file.size() <= inputSuffix.size() || !file.ends_with(inputSuffix)) continue;
        cases.push_back({platform, file.substr(0, file.size() - inputSuffix.size()), entry.path()});
    }
    std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return cases;
}

std::optional<std::string> readIfThere(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    return readText(path);
}

void expectReport(const GoldenCase& c, std::string_view report, const std::string& actual) {
    const fs::path expected = c.beside("." + std::string(report));
    const fs::path failed = fs::path(expected.string() + ".fail");
    if (std::getenv("LULLWICK_GOLDEN_UPDATE") != nullptr) {
        writeText(expected, actual);
        fs::remove(failed);
        return;
    }
    const auto want = readIfThere(expected);
    if (want && *want == actual) {
        fs::remove(failed);
        return;
    }
    writeText(failed, actual);
    std::string diff;
    if (want) {
        const ProcessResult run =
            PosixProcessRunner().run("/usr/bin/diff", {"-u", expected.string(), failed.string()});
        diff = run.standardOutput;
    }
    ADD_FAILURE() << (want ? "differs from " : "has no expected file ") << expected.string()
                  << " (got " << failed.string() << "; LULLWICK_GOLDEN_UPDATE=1 rewrites it)\n"
                  << diff;
}

std::string testName(const ::testing::TestParamInfo<GoldenCase>& info) {
    std::string name = info.param.name;
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

void expectJsonReopensTheSame(const AssertionsSnapshot& snapshot, std::string_view settings) {
    const std::string json = jsonreports::details(snapshot, settings, "saved.json", kUsEnglishUtc);
    const auto reopened = savedreading::read(SavedFile{json, Timestamp{}}, "saved.json", savedreading::savedReaders());
    ASSERT_TRUE(reopened) << reopened.error().message;
    const AssertionsSnapshot& again = reopened.value().snapshot;
    const std::string settingsAgain = reopened.value().settings.value_or("");
    EXPECT_EQ(SummaryClipboard::text(again, {}, kUsEnglishUtc), SummaryClipboard::text(snapshot, {}, kUsEnglishUtc));
    EXPECT_EQ(DetailsClipboard::text(again, settingsAgain, *again.words),
              DetailsClipboard::text(snapshot, settings, *snapshot.words));
    EXPECT_EQ(jsonreports::summary(again, {}, "saved.json", kUsEnglishUtc),
              jsonreports::summary(snapshot, {}, "saved.json", kUsEnglishUtc));
    EXPECT_EQ(jsonreports::details(again, settingsAgain, "saved.json", kUsEnglishUtc), json);
}

void expectSummaryJsonReopensTheSame(const AssertionsSnapshot& snapshot) {
    const std::string json = jsonreports::summary(snapshot, {}, "saved.json", kUsEnglishUtc);
    const auto reopened = savedreading::read(SavedFile{json, Timestamp{}}, "saved.json", savedreading::savedReaders());
    ASSERT_TRUE(reopened) << reopened.error().message;
    const AssertionsSnapshot& again = reopened.value().snapshot;
    EXPECT_EQ(SummaryClipboard::text(again, {}, kUsEnglishUtc), SummaryClipboard::text(snapshot, {}, kUsEnglishUtc));
    EXPECT_EQ(jsonreports::summary(again, {}, "saved.json", kUsEnglishUtc), json);
    const std::string details = DetailsClipboard::text(again, reopened.value().settings.value_or(""), *again.words);
    EXPECT_TRUE(text::contains(details, savedreading::kSummaryJsonHoldsNoDetails)) << details;
}

}  // namespace lullwick::golden

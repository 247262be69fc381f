// Any file the window is handed, as the window opens it: read as a saved reading, its
// Summary laid out row by row and its Details made into the tab's document. What the
// window shows of it stays in proportion to the file and to what the tab lays out.
#include <chrono>
#include <string>

#include "FuzzSupport.h"
#include "model/SavedReading.h"
#include "base/Text.h"
#include "ui/DetailsDocument.h"
#include "ui/Presentation.h"

using namespace lullwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Timestamp modified{std::chrono::seconds(1797501766)};
    const savedreading::SavedReaders& known = savedreading::savedReaders();
    const auto opened = savedreading::read(SavedFile{std::string(fuzz::bytes(data, size)), modified}, "f", known);
    if (!opened) {
        // Refused in one sentence, never an empty reading.
        LULLWICK_FUZZ_CHECK(!opened.error().message.empty());
        return 0;
    }
    const savedreading::SavedContent& content = opened.value();
    const AssertionsSnapshot& snapshot = content.snapshot;

    const ui::SummaryScreen summary = ui::summaryScreen(snapshot, std::nullopt, {}, false);
    LULLWICK_FUZZ_CHECK(summary.showsSnapshot);
    for (const ui::SleepSection& section : summary.sections) {
        for (const ui::BlockerRow& row : section.rows) {
            // Every text of a row is shown text, whatever the file said.
            for (const std::string* text : {&row.title, &row.processName, &row.processLineRest}) {
                LULLWICK_FUZZ_CHECK(text::isValidUtf8(*text));
                LULLWICK_FUZZ_CHECK(text->find('\x1b') == std::string::npos);
            }
        }
    }

    const std::string settings = content.settings.value_or("");
    const std::vector<ui::DetailsSource> sources = ui::detailsSources(&snapshot, settings, *snapshot.words);
    ui::DetailsStyle style;
    style.noOutput = "(no output)";
    style.characterWidth = 7;
    style.tableWidth = 700;
    const std::string document = ui::detailsDocument(sources, style);
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(document));
    // The tab lays out a bounded number of lines, each of bounded length, however long
    // the file: at most its longest lines, marked up, and the headings around them.
    constexpr std::size_t kMarkupAByte = 8;
    LULLWICK_FUZZ_CHECK(document.size() <= kMarkupAByte * std::min(size, ui::kDetailsShownLines * text::kShownLineBytes) +
                                               64 * 1024 + 512 * ui::kDetailsShownLines);
    return 0;
}

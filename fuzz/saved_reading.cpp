// Any file opened as a saved reading: recognised as one kind or refused with a sentence;
// what is read reports as valid text, and its Details JSON opens again as the same Summary.
#include <chrono>
#include <string>

#include "FuzzSupport.h"
#include "model/SavedReading.h"
#include "base/Text.h"
#include "reports/Clipboards.h"
#include "reports/JsonReports.h"

using namespace lullwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Timestamp modified{std::chrono::seconds(1797501766)};
    const LocaleSettings locale{"en_US", "UTC"};
    const savedreading::SavedReaders& known = savedreading::savedReaders();

    const auto opened = savedreading::read(SavedFile{std::string(fuzz::bytes(data, size)), modified}, "f", known);
    if (!opened) {
        LULLWICK_FUZZ_CHECK(!opened.error().message.empty());
        return 0;
    }
    const AssertionsSnapshot& snapshot = opened.value().snapshot;
    LULLWICK_FUZZ_CHECK(snapshot.words != nullptr);
    const std::string summary = SummaryClipboard::text(snapshot, {}, locale);
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(summary));
    const std::string settings = opened.value().settings.value_or("");
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(DetailsClipboard::text(snapshot, settings, *snapshot.words)));

    const std::string json = jsonreports::details(snapshot, settings, "f", locale);
    const auto again = savedreading::read(SavedFile{json, modified}, "f.json", known);
    LULLWICK_FUZZ_CHECK(again.ok());
    LULLWICK_FUZZ_CHECK(SummaryClipboard::text(again.value().snapshot, {}, locale) == summary);
    return 0;
}

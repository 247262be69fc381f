// A `pmset -g assertions` listing through the parser and both text reports.
#include <chrono>
#include <string>

#include "FuzzSupport.h"
#include "mac/MacWords.h"
#include "mac/PMSetService.h"
#include "base/Text.h"
#include "reports/Clipboards.h"
#include "reports/SummaryRules.h"

using namespace lullwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    const Timestamp capturedAt{std::chrono::seconds(1797501766)};
    const LocaleSettings locale{"en_US", "UTC"};

    // The raw bytes too: the parser takes any text and must never read out of bounds.
    const AssertionsSnapshot raw = PMSetService::parse(input, capturedAt);
    LULLWICK_FUZZ_CHECK(raw.rawOutput() == input);

    const std::string decoded = text::decodeUtf8Lossy(input);
    const AssertionsSnapshot snapshot = PMSetService::parse(decoded, capturedAt);
    LULLWICK_FUZZ_CHECK(snapshot.rawOutput() == decoded);

    // Every "Created for" process resolved, or (for odd sizes) none, as for a saved listing.
    ResolvedNames names;
    if (size % 2 == 0) {
        for (const Pid pid : snapshot.createdForPIDs()) names.emplace(pid, "Resolved " + std::to_string(pid));
    }
    const std::string summary = SummaryClipboard::text(snapshot, names, locale);
    LULLWICK_FUZZ_CHECK(text::startsWith(summary, "Lullwick"));
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(summary));
    const summary::Headline headline = summary::headline(snapshot);
    LULLWICK_FUZZ_CHECK(!headline.text.empty());
    for (const Assertion& assertion : snapshot.assertions) {
        LULLWICK_FUZZ_CHECK(text::isValidUtf8(summary::rowTitle(assertion, names, macWords())));
        (void)summary::processLine(assertion);
        (void)summary::createdForLine(assertion, names, macWords());
    }

    const std::string details = DetailsClipboard::text(snapshot, decoded, macWords());
    // The listing as shown lines: nothing of it but text reaches a terminal.
    LULLWICK_FUZZ_CHECK(text::startsWith(details, "=== pmset -g assertions ===\n" + text::shownLines(decoded, text::kShownLineBytes)));
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(details));
    for (const std::string* report : {&summary, &details}) {
        for (char c : *report) {
            LULLWICK_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t');
        }
    }
    (void)SummaryClipboard::text(std::nullopt, {}, locale);
    (void)DetailsClipboard::text(std::nullopt, {}, macWords());
    return 0;
}

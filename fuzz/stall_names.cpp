// Shutdown stall report names: the date read from the name and the finding built on it.
#include <string>

#include "FuzzSupport.h"
#include "base/Text.h"
#include "mac/RestartBlockerService.h"

using namespace lullwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name = fuzz::bytes(data, size);
    // Most names hold no date and give none; where one is found, it comes as a phrase ready to
    // follow other words.
    if (const auto date = RestartBlockerService::dateFromStallFilename(name)) {
        LULLWICK_FUZZ_CHECK(text::startsWith(*date, "on "));
    }
    const RestartBlockerService::Options options{nullptr, "/nonexistent", "/nonexistent", {}};
    // Built on the first call and kept, so later inputs don't pay for it again. The options are
    // the same on each call.
    static const RestartBlockerService service(options);
    const RestartFinding finding = service.stallFinding("/Library/Logs/DiagnosticReports/" + std::string(name));
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(finding.title));
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(finding.detail));
    const std::string file = RestartBlockerService::stallOutputFileName(std::string(name));
    // The name may hold slashes, but the result has to stay a single file name and not a path.
    LULLWICK_FUZZ_CHECK(text::startsWith(file, "lullwick-stall-") && file.find('/') == std::string::npos);
    return 0;
}

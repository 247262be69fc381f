// Desktop entries: the main group of a file, escapes, and the program an Exec names.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "FuzzSupport.h"
#include "linux/DesktopEntry.h"
#include "linux/LinuxWorkspace.h"
#include "base/Text.h"

using namespace lullwick;

namespace {

// The entry is read from a file; an anonymous in-memory one spares the disk.
std::string asFile(std::string_view contents) {
    static const int fd = ::memfd_create("lullwick-fuzz-entry", MFD_CLOEXEC);
    LULLWICK_FUZZ_CHECK(fd >= 0);
    LULLWICK_FUZZ_CHECK(::ftruncate(fd, 0) == 0);
    LULLWICK_FUZZ_CHECK(::pwrite(fd, contents.data(), contents.size(), 0) == static_cast<ssize_t>(contents.size()));
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    const auto group = desktopentry::readMainGroup(asFile(input));
    for (const auto& [key, value] : group) {
        LULLWICK_FUZZ_CHECK(!key.empty() && key.find('\n') == std::string::npos);
        const std::string unescaped = desktopentry::unescape(value);
        LULLWICK_FUZZ_CHECK(unescaped.size() <= value.size());
        LULLWICK_FUZZ_CHECK(text::isValidUtf8(text::decodeUtf8Lossy(unescaped)));
        (void)desktopentry::execArguments(unescaped);
        if (const auto program = desktopExecProgram(value)) LULLWICK_FUZZ_CHECK(!program->empty());
    }
    // The value parsers on the whole input as well, as if it were one long Exec value.
    if (const auto arguments = desktopentry::execArguments(input)) {
        for (const std::string& argument : *arguments) LULLWICK_FUZZ_CHECK(argument.size() <= input.size());
    }
    (void)desktopExecProgram(input);
    return 0;
}

// The desktop id in /proc/PID/cgroup, and systemd's unit-name escapes.
//
// The input is also used as an id of its own: escaped as systemd escapes a unit name and
// put in the cgroup line GNOME's launcher writes, it comes back unchanged whenever it can
// name a desktop entry at all.
#include <string>

#include "FuzzSupport.h"
#include "linux/ProcessAttribution.h"

using namespace lullwick;
using namespace lullwick::linuxbus;

namespace {

bool isPlain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == ':';
}

// systemd-escape's rules, with ':' kept as unit names may hold it.
std::string escaped(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isPlain(c) && !(i == 0 && c == '.')) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 0xfu];
        }
    }
    return out;
}

bool usableId(std::string_view id) {
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

void checkId(const std::optional<std::string>& id) {
    if (!id) return;
    LULLWICK_FUZZ_CHECK(usableId(*id));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);

    checkId(desktopIdFromCgroup(input));

    const std::string unescaped = unescapeUnitName(input);
    LULLWICK_FUZZ_CHECK(unescaped.size() <= input.size());
    if (input.find('\\') == std::string_view::npos) LULLWICK_FUZZ_CHECK(unescaped == input);
    LULLWICK_FUZZ_CHECK(unescapeUnitName(escaped(input)) == input);

    const std::string id = std::string(input.substr(0, 256));
    for (const std::string& unit : {"app-gnome-" + escaped(id) + "-4242.scope",
                                    "app-flatpak-" + escaped(id) + "-77.scope",
                                    "app-" + escaped(id) + "@3f1c2b.service"}) {
        const std::string cgroup = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + unit + "\n";
        const std::optional<std::string> found = desktopIdFromCgroup(cgroup);
        checkId(found);
        if (usableId(id)) {
            LULLWICK_FUZZ_CHECK(found.has_value());
            LULLWICK_FUZZ_CHECK(*found == id);
        } else {
            LULLWICK_FUZZ_CHECK(!found.has_value());
        }
    }
    return 0;
}

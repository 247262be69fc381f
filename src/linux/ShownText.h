#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lullwick::linuxrestart {

// Bytes from a file, the journal or the bus, made safe to show as one line of text:
// invalid UTF-8 becomes U+FFFD, control characters (line breaks included) become a
// space, and the result is cut to at most `maxBytes` at a character boundary.
std::string shownText(std::string_view bytes, std::size_t maxBytes = 4096);

}  // namespace lullwick::linuxrestart

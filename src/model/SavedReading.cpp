#include "model/SavedReading.h"

#include <algorithm>
#include <utility>

#include "base/Text.h"

namespace lullwick::savedreading {

namespace {

// Text files hold no NUL and few bytes that are not UTF-8; a listing with a stray bad
// byte is still a listing. The start of the file decides.
bool looksBinary(std::string_view bytes) {
    const std::string_view start = bytes.substr(0, std::min<std::size_t>(bytes.size(), 64 * 1024));
    if (start.find('\0') != std::string_view::npos) return true;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < start.size();) {
        const std::size_t length = text::sequenceLength(start, i);
        if (length == 0) {
            ++bad;
            ++i;
        } else {
            i += length;
        }
    }
    return bad * 10 > start.size();
}

// A file that went through Windows: its byte order mark dropped, its CR LF line ends made
// line feeds, so every reader sees the tool's own text.
std::string withUnixLines(std::string text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    if (text.find("\r\n") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

OpenError notAReading(const std::string& path, std::string_view message) {
    return {OpenError::Kind::notReading, {}, path, std::string(message)};
}

}  // namespace

Result<SavedContent, OpenError> read(SavedFile file, const std::string& path, const SavedReaders& known,
                                     bool entries) {
    if (text::trimWhiteSpaceAndLineBreaks(file.bytes).empty()) return notAReading(path, kEmptyFile);
    if (looksBinary(file.bytes)) return notAReading(path, kBinaryFile);
    std::string text = withUnixLines(text::decodeUtf8Lossy(std::move(file.bytes)));
    // Lullwick's report that holds no reading, whatever platform wrote it.
    if (const auto json = lullwickJson(text); json && json->report == "restart") return notAReading(path, kRestartJson);
    for (const SavedReader reader : known.readers) {
        std::optional<Reading> reading = reader(text, file.modified, entries);
        if (!reading) continue;
        if (!reading->content) return notAReading(path, reading->problem);
        return std::move(*reading->content);
    }
    return notAReading(path, known.unknownFile);
}

std::string settingsPathFor(const std::string& listingPath) {
    const std::size_t slash = listingPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = listingPath.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart) dot = listingPath.size();
    return listingPath.substr(0, dot) + "-settings" + listingPath.substr(dot);
}

std::string fileName(const std::string& path) { return std::string(text::baseName(path)); }

Result<SavedListing, OpenError> open(const std::string& path, const SavedReaders& known,
                                     std::optional<std::uintmax_t> maxBytes) {
    auto file = readSavedFile(path, maxBytes);
    if (!file) return OpenError{OpenError::Kind::file, file.error(), path, {}};
    auto reading = read(std::move(file).value(), path, known);
    if (!reading) return reading.error();
    SavedContent content = std::move(reading).value();

    SavedListing result;
    result.snapshot = std::move(content.snapshot);
    result.fileName = fileName(path);
    if (content.settings) {
        result.settings = std::move(*content.settings);
    } else if (auto settings = readSavedFile(settingsPathFor(path), maxBytes)) {
        result.settings = text::decodeUtf8Lossy(std::move(settings).value().bytes);
    }
    return result;
}

}  // namespace lullwick::savedreading

#include "mac/PMSetService.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "mac/MacWords.h"
#include "mac/PMSetRows.h"

// The parser of `pmset -g assertions`: one pass over the listing, line by line.
namespace lullwick {

namespace {

constexpr std::string_view kSystemWideHeader = "Assertion status system-wide:";
constexpr std::string_view kPerProcessHeader = "Listed by owning process:";
constexpr std::string_view kKernelHeader = "Kernel Assertions:";
constexpr std::string_view kNoTimeoutHeader = "No timeout-based assertions";
constexpr std::string_view kEntryPrefix = "   pid ";
constexpr std::string_view kNamedMarker = "named: \"";

using PartialAssertion = pmsetrows::Entry;

// The first space-free piece of `s` after skipping spaces, and where it ends.
// Only U+0020 separates; tabs stay inside pieces.
std::string_view nextPiece(std::string_view s, std::size_t& position) {
    while (position < s.size() && s[position] == ' ') ++position;
    const std::size_t begin = position;
    while (position < s.size() && s[position] != ' ') ++position;
    return s.substr(begin, position - begin);
}

std::optional<PartialAssertion> parsePerProcessLine(std::string_view line) {
    std::string_view trimmed = text::trimWhiteSpace(line);
    if (!trimmed.starts_with("pid ")) return std::nullopt;
    const std::string_view r = trimmed.substr(4);

    // The first "(", the first ")" and the first ":" must come in that order; one walk
    // to the colon finds all three.
    constexpr std::size_t npos = std::string_view::npos;
    std::size_t open = npos;
    std::size_t close = npos;
    std::size_t colon = 0;
    for (; colon < r.size() && r[colon] != ':'; ++colon) {
        if (r[colon] == '(' && open == npos) open = colon;
        else if (r[colon] == ')' && close == npos) close = colon;
    }
    if (colon == r.size() || open == npos || close == npos || open > close) return std::nullopt;

    PartialAssertion entry;
    const auto pid = text::parseInt64(text::trimWhiteSpace(r.substr(0, open)));
    if (!pid) return std::nullopt;
    entry.pid = *pid;
    entry.processName = r.substr(open + 1, close - open - 1);

    const std::string_view t = text::trimWhiteSpace(r.substr(colon + 1));
    // The first "[" must come before the first "]".
    std::size_t leftBracket = npos;
    std::size_t rightBracket = 0;
    for (; rightBracket < t.size() && t[rightBracket] != ']'; ++rightBracket) {
        if (t[rightBracket] == '[' && leftBracket == npos) leftBracket = rightBracket;
    }
    if (rightBracket == t.size() || leftBracket == npos) return std::nullopt;
    entry.assertionID = t.substr(leftBracket + 1, rightBracket - leftBracket - 1);

    // At most three pieces: time, type, and the unsplit rest after the type.
    const std::string_view a = text::trimWhiteSpace(t.substr(rightBracket + 1));
    std::size_t position = 0;
    entry.timeHeld = nextPiece(a, position);
    entry.rawType = nextPiece(a, position);
    if (entry.timeHeld.empty() || entry.rawType.empty()) return std::nullopt;
    const std::string_view rest =
        position < a.size() ? a.substr(position + 1) : std::string_view{};

    if (!rest.empty()) {
        // Nearly always the marker opens the rest; the search is for what is not.
        const std::size_t marker = rest.starts_with(kNamedMarker) ? 0 : rest.find(kNamedMarker);
        if (marker != std::string_view::npos) {
            const std::size_t start = marker + kNamedMarker.size();
            const std::size_t quote = rest.find('"', start);
            if (quote != std::string_view::npos) {
                entry.namedReason = rest.substr(start, quote - start);
            }
        }
    }
    return entry;
}

enum class Section { none, systemWide, perProcess, ignored };

// One pass over the listing, line by line: the section it is in, the entry being read,
// and that entry's continuation lines. An entry becomes a record when the next entry or
// header begins, or the listing ends.
class Parser {
public:
    explicit Parser(AssertionsSnapshot& snapshot) : m_snapshot(snapshot), m_rows(snapshot.text()) {}

    void line(std::string_view line) {
        if (line.starts_with(kSystemWideHeader)) {
            // A pending entry stays pending here; it ends at the next entry boundary.
            m_section = Section::systemWide;
        } else if (line.starts_with(kPerProcessHeader)) {
            finishEntry();
            m_section = Section::perProcess;
        } else if (line.starts_with(kKernelHeader) || line.starts_with(kNoTimeoutHeader)) {
            finishEntry();
            m_section = Section::ignored;
        } else if (m_section == Section::systemWide) {
            countLine(line);
        } else if (m_section == Section::perProcess) {
            perProcessLine(line);
        }
    }

    void finishEntry() {
        if (!m_pending) return;
        PartialAssertion& entry = *m_pending;
        if (m_continuation.size() == 1) {
            entry.extras = m_continuation.front();
        } else if (!m_continuation.empty()) {
            std::string joined;
            for (std::string_view piece : m_continuation) {
                if (!joined.empty()) joined += '\n';
                joined += piece;
            }
            entry.extras = m_snapshot.text()->keep(std::move(joined));
        }
        m_snapshot.assertions.push_back(m_rows.rowOf(entry));
        m_pending.reset();
        m_continuation.clear();
    }

private:
    // "   Name    1": the last space-separated piece is the count, the pieces before it,
    // joined by one space, the name.
    void countLine(std::string_view line) {
        std::vector<std::string_view> pieces = text::splitOnSpaces(text::trimWhiteSpace(line));
        if (pieces.size() < 2) return;
        const auto count = text::parseInt64(pieces.back());
        if (!count) return;
        pieces.pop_back();
        std::vector<std::string> words(pieces.begin(), pieces.end());
        m_snapshot.systemWideCounts.push_back({text::join(words, " "), *count});
    }

    void perProcessLine(std::string_view line) {
        if (line.starts_with(kEntryPrefix)) {
            finishEntry();
            m_pending = parsePerProcessLine(line);
            return;
        }
        const std::string_view continuation = text::trimWhiteSpace(line);
        if (!continuation.empty() && m_pending) m_continuation.push_back(continuation);
    }

    AssertionsSnapshot& m_snapshot;
    pmsetrows::RowMaker m_rows;
    Section m_section = Section::none;
    std::optional<PartialAssertion> m_pending;
    std::vector<std::string_view> m_continuation;
};

}  // namespace

AssertionsSnapshot PMSetService::parse(std::string_view text, Timestamp capturedAt) {
    return parse(std::string(text), capturedAt);
}

AssertionsSnapshot PMSetService::parse(std::string&& rawOutput, Timestamp capturedAt) {
    AssertionsSnapshot snapshot;
    snapshot.words = &macWords();
    snapshot.capturedAt = capturedAt;
    snapshot.setRawOutput(std::move(rawOutput));
    // The records are views of the snapshot's own text, which stays put.
    const std::string_view text = snapshot.rawOutput();
    // Sized once, for one entry a line at most: regrowing a long list would hold two
    // copies of it at its peak, and room never written takes no memory.
    snapshot.assertions.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);

    Parser parser(snapshot);
    std::size_t start = 0;
    while (true) {
        const std::size_t lineFeed = text.find('\n', start);
        parser.line(text.substr(start, lineFeed == std::string_view::npos ? lineFeed : lineFeed - start));
        if (lineFeed == std::string_view::npos) break;
        start = lineFeed + 1;
    }
    parser.finishEntry();
    pmsetrows::listUnderKinds(snapshot.assertions);
    return snapshot;
}

}  // namespace lullwick

#include "assertions/PMSetService.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Memory.h"
#include "platform/SideBySide.h"
#include "platform/Text.h"

namespace lullwick {

namespace {

constexpr std::string_view kSystemWideHeader = "Assertion status system-wide:";
constexpr std::string_view kPerProcessHeader = "Listed by owning process:";
constexpr std::string_view kKernelHeader = "Kernel Assertions:";
constexpr std::string_view kNoTimeoutHeader = "No timeout-based assertions";
constexpr std::string_view kEntryPrefix = "   pid ";
constexpr std::string_view kNamedMarker = "named: \"";

// The entry being read. Every field is a slice of the listing, so reading an entry
// allocates nothing until it is turned into a record.
struct PartialAssertion {
    Pid pid = 0;
    std::string_view processName;
    std::string_view assertionID;
    std::string_view timeHeld;
    std::string_view rawType;
    std::optional<std::string_view> namedReason;
};

// Inline, so that with a constant prefix the comparison compiles to a few loads.
inline bool hasPrefix(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// White-space trim with a shortcut for the common ASCII edges: there only space and
// tab count, so the full Unicode test is needed just when an edge byte is not ASCII.
std::string_view trimWhiteSpace(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    s = s.substr(begin, end - begin);
    if (!s.empty() && (static_cast<unsigned char>(s.front()) >= 0x80 ||
                       static_cast<unsigned char>(s.back()) >= 0x80)) {
        return text::trimWhiteSpace(s);
    }
    return s;
}

// The first space-free piece of `s` after skipping spaces, and where it ends.
// Only U+0020 separates; tabs stay inside pieces.
std::string_view nextPiece(std::string_view s, std::size_t& position) {
    while (position < s.size() && s[position] == ' ') ++position;
    const std::size_t begin = position;
    while (position < s.size() && s[position] != ' ') ++position;
    return s.substr(begin, position - begin);
}

std::optional<PartialAssertion> parsePerProcessLine(std::string_view line) {
    std::string_view trimmed = trimWhiteSpace(line);
    if (!hasPrefix(trimmed, "pid ")) return std::nullopt;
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
    const auto pid = text::parseInt64(trimWhiteSpace(r.substr(0, open)));
    if (!pid) return std::nullopt;
    entry.pid = *pid;
    entry.processName = r.substr(open + 1, close - open - 1);

    const std::string_view t = trimWhiteSpace(r.substr(colon + 1));
    // The first "[" must come before the first "]".
    std::size_t leftBracket = npos;
    std::size_t rightBracket = 0;
    for (; rightBracket < t.size() && t[rightBracket] != ']'; ++rightBracket) {
        if (t[rightBracket] == '[' && leftBracket == npos) leftBracket = rightBracket;
    }
    if (rightBracket == t.size() || leftBracket == npos) return std::nullopt;
    entry.assertionID = t.substr(leftBracket + 1, rightBracket - leftBracket - 1);

    // At most three pieces: time, type, and the unsplit rest after the type.
    const std::string_view a = trimWhiteSpace(t.substr(rightBracket + 1));
    std::size_t position = 0;
    entry.timeHeld = nextPiece(a, position);
    entry.rawType = nextPiece(a, position);
    if (entry.timeHeld.empty() || entry.rawType.empty()) return std::nullopt;
    const std::string_view rest =
        position < a.size() ? a.substr(position + 1) : std::string_view{};

    if (!rest.empty()) {
        // Nearly always the marker opens the rest; the search is for what is not.
        const std::size_t marker = hasPrefix(rest, kNamedMarker) ? 0 : rest.find(kNamedMarker);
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

class Parser {
public:
    // Records appended to the snapshot, their texts in the snapshot's text.
    explicit Parser(AssertionsSnapshot& snapshot, Section start = Section::none)
        : m_snapshot(&snapshot), m_listing(*snapshot.text()), m_made(snapshot.text().get()), m_section(start) {
        // Room for the usual handful of continuation lines, so short listings do not regrow.
        m_extras.reserve(8);
    }
    // One part of a long listing read beside the others: records into `slots` (one per
    // entry line of the part, each holding the snapshot's text already), joined texts
    // into `made`, moved to the snapshot's text when the parts are put together. The
    // records get their ids then, too. The caller keeps parts for listings every slice
    // can reach.
    Parser(const ReadingText& listing, Assertion* slots, ReadingText& made)
        : m_listing(listing), m_made(&made), m_slots(slots), m_section(Section::perProcess) {
        m_extras.reserve(8);
    }

    std::size_t recordsMade() const { return m_used; }

    void line(std::string_view line) {
        // Every header begins with a capital letter; entry and detail lines never do.
        const bool mayBeHeader = !line.empty() && line.front() >= 'A' && line.front() <= 'Z';
        if (!mayBeHeader) {
            if (m_section == Section::perProcess) perProcessLine(line);
            else if (m_section == Section::systemWide) countLine(line);
            return;
        }
        if (hasPrefix(line, kSystemWideHeader)) {
            // A pending entry stays pending here; it ends at the next entry boundary.
            m_section = Section::systemWide;
            // The tool lists about a dozen counts.
            if (m_snapshot) m_snapshot->systemWideCounts.reserve(16);
        } else if (hasPrefix(line, kPerProcessHeader)) {
            flush();
            m_section = Section::perProcess;
        } else if (hasPrefix(line, kKernelHeader) ||
                   hasPrefix(line, kNoTimeoutHeader)) {
            flush();
            m_section = Section::ignored;
        } else if (m_section == Section::systemWide) {
            countLine(line);
        } else if (m_section == Section::perProcess) {
            perProcessLine(line);
        }
    }

    void flush() {
        if (!m_pending) return;
        const PartialAssertion& p = *m_pending;
        Assertion& a = m_slots ? m_slots[m_used++] : m_snapshot->assertions.emplace_back();
        if (!m_slots) a.id = Uuid::unique();
        a.pid = p.pid;
        a.kind = AssertionKind(p.rawType);
        if (!cut(a, p)) {
            if (m_slots) throw std::length_error("a part of a listing past what a slice reaches");
            // Past what a slice can reach (a listing over 2 GiB): the record keeps copies.
            a.setProcessName(p.processName);
            a.setAssertionID(p.assertionID);
            a.setTimeHeld(p.timeHeld);
            a.setNamedReason(p.namedReason);
            if (!m_extras.empty()) {
                std::string joined;
                joinExtras([&joined](std::string_view piece) { joined += piece; });
                a.setExtras(joined);
            }
        }
        m_pending.reset();
        m_extras.clear();
    }

private:
    // "   Name    1": the last space-separated piece is the count, the pieces before it
    // (runs of spaces between them read as one) the name. One pass, no piece list.
    void countLine(std::string_view line) {
        const std::string_view trimmed = trimWhiteSpace(line);
        const std::size_t lastSpace = trimmed.rfind(' ');
        if (lastSpace == std::string_view::npos) return;
        const auto count = text::parseInt64(trimmed.substr(lastSpace + 1));
        if (!count) return;
        std::string_view head = trimmed.substr(0, lastSpace);
        while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
        SystemWideCount& pair = m_snapshot->systemWideCounts.emplace_back();
        // Word by word; the head starts and ends with a word.
        std::size_t position = 0;
        while (true) {
            const std::string_view word = nextPiece(head, position);
            pair.name += word;
            if (position >= head.size()) break;
            pair.name += ' ';
        }
        pair.count = *count;
    }

    void perProcessLine(std::string_view line) {
        if (hasPrefix(line, kEntryPrefix)) {
            flush();
            m_pending = parsePerProcessLine(line);
            return;
        }
        const std::string_view continuation = trimWhiteSpace(line);
        if (!continuation.empty() && m_pending) m_extras.push_back(continuation);
    }

    // The record's fields as slices of the listing; continuation lines are one slice when
    // there is one, else joined into the made text. A part's record holds the shared text
    // already; its slices of the part's made text are moved when the parts are put
    // together.
    bool cut(Assertion& a, const PartialAssertion& p) {
        const auto processName = m_listing.sliceOfListing(p.processName);
        const auto assertionID = m_listing.sliceOfListing(p.assertionID);
        const auto timeHeld = m_listing.sliceOfListing(p.timeHeld);
        if (!processName || !assertionID || !timeHeld) return false;
        Assertion::Fields fields{*processName, *assertionID, *timeHeld, TextSlice{}, TextSlice{}};
        if (p.namedReason) {
            const auto named = m_listing.sliceOfListing(*p.namedReason);
            if (!named) return false;
            fields.namedReason = *named;
        }
        if (m_extras.size() == 1) {
            const auto extras = m_listing.sliceOfListing(m_extras.front());
            if (!extras) return false;
            fields.extras = *extras;
        } else if (!m_extras.empty()) {
            ReadingText& made = *m_made;
            // The first joined text makes room for a good many more at once.
            if (made.beginMade() == 0) made.reserveMade(4096);
            const std::size_t begin = made.beginMade();
            joinExtras([&made](std::string_view piece) { made.appendMade(piece); });
            const auto extras = made.finishMade(begin);
            if (!extras) return false;
            fields.extras = *extras;
        }
        if (m_snapshot) {
            a.cutFrom(m_snapshot->text(), fields);
        } else {
            a.recut(fields);
        }
        return true;
    }

    // The continuation lines joined with line feeds, handed over piece by piece.
    template <typename Append>
    void joinExtras(Append append) const {
        for (std::size_t i = 0; i < m_extras.size(); ++i) {
            if (i != 0) append("\n");
            append(m_extras[i]);
        }
    }

    AssertionsSnapshot* m_snapshot = nullptr;  // null for a part
    const ReadingText& m_listing;
    ReadingText* m_made;  // where joined continuation lines go
    Assertion* m_slots = nullptr;
    std::size_t m_used = 0;
    Section m_section;
    std::optional<PartialAssertion> m_pending;
    // Kept across entries so its capacity is reused.
    std::vector<std::string_view> m_extras;
};

// The last component of a slash-separated path: trailing slashes are ignored, a
// text of only slashes gives "/", and a text without "/" is returned whole.
std::string lastPathComponent(std::string_view path) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return path.empty() ? std::string() : std::string("/");
    const std::string_view body = path.substr(0, end + 1);
    const std::size_t slash = body.rfind('/');
    return std::string(slash == std::string_view::npos ? body : body.substr(slash + 1));
}

}  // namespace

PMSetService::PMSetService(std::shared_ptr<ProcessRunner> runner, Clock clock)
    : m_runner(runner ? std::move(runner) : defaultProcessRunner()),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

Result<std::string, PMSetError> PMSetService::runPMSet(
    const std::vector<std::string>& arguments) const {
    RunOptions options;
    options.timeLimit = pmsetTimeLimit;
    ProcessResult result = m_runner->run(executablePath, arguments, options);
    if (result.launchError) return PMSetError::launchFailed(std::move(*result.launchError));
    if (result.timedOutAfter) return PMSetError::timedOut(*result.timedOutAfter);
    if (result.exitStatus == 0) return text::decodeUtf8Lossy(std::move(result.standardOutput));
    return PMSetError::nonZeroExit(static_cast<std::int32_t>(result.exitStatus),
                                   text::decodeUtf8Lossy(std::move(result.standardError)));
}

Result<AssertionsSnapshot, PMSetError> PMSetService::fetchAssertions() const {
    auto output = runPMSet({"-g", "assertions"});
    if (!output) return output.error();
    // Taken only now, after the tool has exited and its output has been read.
    const Timestamp capturedAt = m_clock();
    return parse(std::move(output).value(), capturedAt);
}

Result<std::string, PMSetError> PMSetService::fetchSettings() const { return runPMSet({"-g"}); }

std::optional<std::string> PMSetService::resolveProcessName(Pid pid) const {
    RunOptions options;
    options.timeLimit = psTimeLimit;
    ProcessResult result = m_runner->run(psPath, {"-p", std::to_string(pid), "-o", "comm="}, options);
    if (result.launchError || result.timedOut()) return std::nullopt;
    // The exit status says nothing useful: a process that is gone just prints nothing.
    const std::string output = text::decodeUtf8Lossy(std::move(result.standardOutput));
    const std::string_view trimmed = text::trimWhiteSpaceAndLineBreaks(output);
    if (trimmed.empty()) return std::nullopt;
    return lastPathComponent(trimmed);
}

AssertionsSnapshot PMSetService::parse(std::string_view text, Timestamp capturedAt) {
    return parse(std::string(text), capturedAt);
}

namespace {

void readLines(Parser& parser, std::string_view text) {
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            parser.line(text.substr(start));
            break;
        }
        parser.line(text.substr(start, lf - start));
        start = lf + 1;
    }
}

// A long listing's per-process list is read in parts side by side; each part is at
// least this long, and starts at an entry line.
constexpr std::size_t kShortestPart = 1u << 20;
constexpr unsigned kMostParts = 16;

struct Part {
    std::size_t begin = 0;  // offset of its first entry line
    std::size_t entryLines = 0;
};

// One walk over the line starts of a long listing: how many entry lines there are (the
// record list is sized once, as regrowing it would hold two copies at the peak), and
// where the first per-process list runs, from its first entry line to the next header,
// cut into parts.
struct Plan {
    std::size_t entryLines = 0;
    std::size_t runEnd = 0;
    std::vector<Part> parts;
};

Plan planOf(std::string_view text, std::size_t partBytes) {
    enum class Stage { seeking, waiting, running, done };
    Plan plan;
    Stage stage = Stage::seeking;
    std::size_t nextCut = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::string_view rest = text.substr(start);
        if (hasPrefix(rest, kEntryPrefix)) {
            ++plan.entryLines;
            if (stage == Stage::waiting) stage = Stage::running;
            if (stage == Stage::running) {
                if (plan.parts.empty() || start >= nextCut) {
                    plan.parts.push_back(Part{start, 0});
                    nextCut = start + partBytes;
                }
                ++plan.parts.back().entryLines;
            }
        } else if (rest.front() >= 'A' && rest.front() <= 'Z' && stage != Stage::done) {
            // The same headers, tested the same way, as the parser's.
            const bool perProcess = hasPrefix(rest, kPerProcessHeader);
            if (perProcess || hasPrefix(rest, kSystemWideHeader) || hasPrefix(rest, kKernelHeader) ||
                hasPrefix(rest, kNoTimeoutHeader)) {
                if (stage == Stage::running) {
                    plan.runEnd = start;
                    stage = Stage::done;
                } else {
                    stage = perProcess ? Stage::waiting : Stage::seeking;
                }
            }
        }
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    if (stage == Stage::running) plan.runEnd = text.size();
    return plan;
}

// Reads the planned parts on threads of their own into the snapshot's record list, then
// joins their texts to the snapshot's and hands out ids, in listing order.
void readParts(AssertionsSnapshot& snapshot, std::string_view text, const Plan& plan) {
    const std::size_t first = snapshot.assertions.size();
    std::size_t slots = 0;
    for (const Part& part : plan.parts) slots += part.entryLines;
    {
        // Every slot holds the shared text from the start: one count, raised here.
        Assertion holdingText;
        holdingText.cutFrom(snapshot.text(), {});
        snapshot.assertions.resize(first + slots, holdingText);
    }

    const std::size_t count = plan.parts.size();
    std::vector<std::size_t> slotBase(count);
    std::vector<std::size_t> used(count, 0);
    std::vector<ReadingText> made(count);
    std::size_t slot = first;
    for (std::size_t k = 0; k < count; ++k) {
        slotBase[k] = slot;
        slot += plan.parts[k].entryLines;
    }
    const ReadingText& listing = *snapshot.text();
    runSideBySide(count, [&](std::size_t k) {
        const std::size_t begin = plan.parts[k].begin;
        const std::size_t end = k + 1 < count ? plan.parts[k + 1].begin : plan.runEnd;
        Parser part(listing, snapshot.assertions.data() + slotBase[k], made[k]);
        readLines(part, text.substr(begin, end - begin));
        part.flush();
        used[k] = part.recordsMade();
    });

    // The joined texts one after another; then, side by side again, each part's slices
    // moved to where its text now lies, and ids by slot, so they follow the listing.
    ReadingText& shared = *snapshot.text();
    std::vector<std::size_t> madeBegin(count);
    for (std::size_t k = 0; k < count; ++k) {
        madeBegin[k] = shared.appendMadeOf(made[k]);
        made[k] = ReadingText();
    }
    const Uuid firstId = Uuid::uniqueRun(slots);
    runSideBySide(count, [&](std::size_t k) {
        for (std::size_t i = 0; i < used[k]; ++i) {
            Assertion& a = snapshot.assertions[slotBase[k] + i];
            Assertion::Fields fields = a.fields();
            for (TextSlice* slice : {&fields.processName, &fields.assertionID, &fields.timeHeld, &fields.namedReason,
                                     &fields.extras}) {
                *slice = ReadingText::moved(*slice, madeBegin[k]);
            }
            a.recut(fields);
            a.id = firstId.advancedBy(slotBase[k] - first + i);
        }
    });

    // Entry lines that were not entries leave empty slots at the ends of their parts.
    std::size_t write = first;
    for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t i = 0; i < used[k]; ++i, ++write) {
            if (write != slotBase[k] + i) snapshot.assertions[write] = std::move(snapshot.assertions[slotBase[k] + i]);
        }
    }
    snapshot.assertions.erase(snapshot.assertions.begin() + static_cast<std::ptrdiff_t>(write),
                              snapshot.assertions.end());
}

}  // namespace

AssertionsSnapshot PMSetService::parse(std::string&& rawOutput, Timestamp capturedAt) {
    AssertionsSnapshot snapshot;
    snapshot.capturedAt = capturedAt;
    snapshot.setRawOutput(std::move(rawOutput));
    // The entries are read as slices of the snapshot's own text, which stays put.
    const std::string_view text = snapshot.rawOutput();

    const auto readWhole = [&snapshot, text] {
        Parser parser(snapshot);
        readLines(parser, text);
        parser.flush();
    };
    // What the tool prints is short: room for its entries at their smallest, no planning.
    constexpr std::size_t kLongListing = 64 * 1024;
    if (text.size() <= kLongListing) {
        snapshot.assertions.reserve(text.size() / 128);
        readWhole();
        return snapshot;
    }
    const Plan plan = planOf(text, std::max(kShortestPart, text.size() / sideBySideWidth(kMostParts)));
    snapshot.assertions.reserve(plan.entryLines);
    // Megabytes of records: their pages mapped in one call.
    prefaultForWriting(snapshot.assertions.data(), snapshot.assertions.capacity() * sizeof(Assertion));
    // Parts only where they pay, and where every offset fits a slice.
    if (plan.parts.size() < 2 || text.size() > ReadingText::kMaxOffset) {
        readWhole();
        return snapshot;
    }
    {
        // Before the list: the header and the system-wide counts; no entries.
        Parser head(snapshot);
        readLines(head, text.substr(0, plan.parts.front().begin));
        head.flush();
    }
    readParts(snapshot, text, plan);
    // From the header that ends the list on, as one reading would go on.
    Parser tail(snapshot, Section::perProcess);
    readLines(tail, text.substr(plan.runEnd));
    tail.flush();
    return snapshot;
}

Result<AssertionsSnapshot, std::string> PMSetService::readAssertions() const {
    auto result = fetchAssertions();
    if (!result.ok()) return result.error().userText();
    return std::move(result).value();
}

std::string PMSetService::readSettings() const {
    auto result = fetchSettings();
    return result.ok() ? result.value() : std::string();
}

}  // namespace lullwick

// The previous boot's journal (`journalctl -o json`), fed in chunks as journalctl's pipe
// delivers it, then summed up into the previous-shutdown finding and status line.
//
// Input: one header byte H, then the cut list, then the journal text.
//   H & 0x0f  how many cuts follow, each two bytes: the next chunk's length
//   H & 0x10  a small line cap follows in one byte (32 + 4·b bytes), so the overlong
//             path is reached with short inputs
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "linux/LinuxRestartRanking.h"
#include "linux/ShutdownJournal.h"
#include "base/Text.h"

using namespace lullwick;
using namespace lullwick::linuxrestart;

namespace {

// Puts the longest stop first. Two stops of equal duration compare false both ways, so is_sorted
// accepts them in either order.
bool slower(const UnitStop& a, const UnitStop& b) { return a.duration > b.duration; }

// Holds for a stop from whichever of the record's three lists it came; checkRecord adds what is
// special to each list.
void checkStop(const UnitStop& stop) {
    LULLWICK_FUZZ_CHECK(!stop.unit.empty());
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(stop.unit));
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(stop.timeoutMessage));
    LULLWICK_FUZZ_CHECK(stop.duration.count() >= 0);
    // A stop with no start time is listed only because its timeout was seen. That is the case
    // checkRecord leaves out when it counts the stops that began.
    LULLWICK_FUZZ_CHECK(stop.stoppingAt.has_value() || stop.timedOut);
}

void checkRecord(const ShutdownRecord& record) {
    // A malformed line is counted as an entry too, so the malformed count can't pass the total.
    LULLWICK_FUZZ_CHECK(record.malformedLines <= record.entries);
    LULLWICK_FUZZ_CHECK(record.delayLocks.size() <= ShutdownJournal::kMaxDelayLines);
    for (const UnitStop& stop : record.stops) {
        checkStop(stop);
        LULLWICK_FUZZ_CHECK(stop.finished());
    }
    for (const UnitStop& stop : record.unfinished) {
        checkStop(stop);
        LULLWICK_FUZZ_CHECK(!stop.finished() && stop.stoppingAt.has_value());
    }
    for (const UnitStop& stop : record.timedOut) {
        checkStop(stop);
        LULLWICK_FUZZ_CHECK(stop.timedOut);
    }
    LULLWICK_FUZZ_CHECK(std::is_sorted(record.stops.begin(), record.stops.end(),
                                       slower));
    LULLWICK_FUZZ_CHECK(std::is_sorted(record.unfinished.begin(), record.unfinished.end(),
                                       slower));
    // Every timed-out stop is also listed as finished or unfinished, or never began.
    const std::size_t begun = static_cast<std::size_t>(
        std::count_if(record.timedOut.begin(), record.timedOut.end(), [](const UnitStop& s) { return s.stoppingAt.has_value(); }));
    // Compares counts, not identities: with three timed-out stops of which two have a start time,
    // the other two lists together must hold at least two.
    LULLWICK_FUZZ_CHECK(begun <= record.stops.size() + record.unfinished.size());
    for (const DelayLockLine& line : record.delayLocks) LULLWICK_FUZZ_CHECK(text::isValidUtf8(line.message));
    // The slowest stop is taken from the finished ones, which the order checked above puts at the
    // front. An unfinished stop is not considered, however long it ran.
    if (record.slowest()) LULLWICK_FUZZ_CHECK(*record.slowest() == record.stops.front());
    // At least one stop, the slowest, is left out of the others, so n finished stops give at most
    // n - 1.
    if (!record.stops.empty()) LULLWICK_FUZZ_CHECK(record.othersOver().size() < record.stops.size());
}

void checkSame(const ShutdownRecord& a, const ShutdownRecord& b) {
    // Field by field first, so a broken run says which part differs.
    LULLWICK_FUZZ_CHECK(a.entries == b.entries);
    LULLWICK_FUZZ_CHECK(a.malformedLines == b.malformedLines);
    LULLWICK_FUZZ_CHECK(a.overlongLines == b.overlongLines);
    LULLWICK_FUZZ_CHECK(a.stops == b.stops);
    LULLWICK_FUZZ_CHECK(a.unfinished == b.unfinished);
    LULLWICK_FUZZ_CHECK(a.timedOut == b.timedOut);
    LULLWICK_FUZZ_CHECK(a.delayLocks == b.delayLocks);
    LULLWICK_FUZZ_CHECK(a.shutdownRequestedAt == b.shutdownRequestedAt);
    LULLWICK_FUZZ_CHECK(a.lastEntryAt == b.lastEntryAt);
    // The whole comparison comes last, to catch a difference in a member that has no line of its
    // own above.
    LULLWICK_FUZZ_CHECK(a == b);
}

// Works out from the record alone whether a finding is due and compares that with what
// previousShutdownFindings returns. The access state and the user names may change the wording but
// not the number of findings.
void checkFindings(const PreviousShutdown& shutdown, const std::map<std::uint32_t, std::string>& userNames) {
    const std::vector<RestartFinding> findings = previousShutdownFindings(shutdown, userNames);
    LULLWICK_FUZZ_CHECK(findings.size() <= 1);
    const ShutdownRecord& record = shutdown.record;
    // The limit is strict: a slowest stop of exactly kSlowStop is not slow, and needs a timeout or
    // a delay lock beside it to give a finding.
    const bool slow = record.slowest() && record.slowest()->duration > kSlowStop;
    const bool expected = slow || !record.timedOut.empty() || !record.delayLocks.empty();
    LULLWICK_FUZZ_CHECK(findings.size() == (expected ? 1u : 0u));
    for (const RestartFinding& finding : findings) {
        LULLWICK_FUZZ_CHECK(finding.severity == RestartSeverity::possible);
        LULLWICK_FUZZ_CHECK(!finding.title.empty() && text::isValidUtf8(finding.title));
        LULLWICK_FUZZ_CHECK(text::isValidUtf8(finding.detail));
        // The detail may begin with any of its parts, so a part that is absent must not leave its
        // line break at the front.
        LULLWICK_FUZZ_CHECK(!text::startsWith(finding.detail, "\n"));
        if (finding.advice) LULLWICK_FUZZ_CHECK(text::isValidUtf8(*finding.advice));
    }
    const std::string status = previousShutdownStatus(shutdown);
    LULLWICK_FUZZ_CHECK(!status.empty() && text::isValidUtf8(status));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::bytes(data, size);
    if (input.empty()) return 0;
    const auto header = static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
    std::size_t cap = ShutdownJournal::kDefaultMaxLineBytes;
    if ((header & 0x10u) != 0 && !input.empty()) {
        // Gives a cap from 32 bytes (b = 0) to 1052 (b = 255). With the bit set but no byte left,
        // the default cap stays.
        cap = 32 + 4 * static_cast<std::size_t>(static_cast<unsigned char>(input[0]));
        input.remove_prefix(1);
    }
    std::vector<std::size_t> lengths;
    // Stops early when fewer than two bytes remain; a single leftover byte then belongs to the
    // journal text.
    for (unsigned i = 0; i < (header & 0x0fu) && input.size() >= 2; ++i) {
        // Low byte first: the bytes 5 and 1 make 5 + 256 = 261.
        lengths.push_back(static_cast<unsigned char>(input[0]) | static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8);
        input.remove_prefix(2);
    }

    ShutdownJournal whole(cap);
    whole.feed(input);
    const ShutdownRecord expected = whole.finish();
    checkRecord(expected);
    // Feeding after the end changes nothing.
    whole.feed("\n{\"MESSAGE\":\"Stopping x.service\"}\n");
    LULLWICK_FUZZ_CHECK(whole.finish() == expected);

    ShutdownJournal chunked(cap);
    std::string_view rest = input;
    for (std::size_t length : lengths) {
        // A cut longer than what is left is clamped, and a cut of 0 feeds an empty chunk, which
        // must change nothing either.
        const std::size_t n = std::min(length, rest.size());
        chunked.feed(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    // Whatever the cuts did not cover goes in as the last chunk, so both journals have seen the
    // same bytes and must agree.
    chunked.feed(rest);
    checkSame(chunked.finish(), expected);

    PreviousShutdown shutdown;
    shutdown.access = JournalAccess::read;
    shutdown.record = expected;
    const std::map<std::uint32_t, std::string> userNames{{1000, "alice"}, {0, "root"}};
    checkFindings(shutdown, userNames);
    // With no user names at all, the findings must still come out as valid text for a uid that has
    // no name.
    checkFindings(shutdown, {});
    shutdown.access = JournalAccess::partlyReadable;
    shutdown.advice.emplace("Ask to be added to the systemd-journal group.");
    checkFindings(shutdown, userNames);
    return 0;
}

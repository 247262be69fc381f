#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linux/LinuxReading.h"
#include "model/Assertion.h"

// What `lullwick-report record` writes, decided apart from where it writes it: each lock
// taken or let go, what is held at the start, before sleep and after a gap, within a
// bound on entries a minute, and honest about entries the log would not take. The
// entries are those of model/RecordFormat.h.
namespace lullwick::linuxrecord {

// One entry for the log: its MESSAGE_ID and its fields in order (MESSAGE among them).
struct Entry {
    std::string_view messageId;
    std::vector<std::pair<std::string, std::string>> fields;

    void add(std::string_view name, std::string value) { fields.emplace_back(std::string(name), std::move(value)); }
    // The first value of a field, or nothing.
    std::optional<std::string> field(std::string_view name) const;
};

// Where entries go: the journal, or a test's list.
class EntrySink {
public:
    virtual ~EntrySink() = default;
    // 0 when written, or the negative errno of why not.
    virtual int write(const Entry& entry) = 0;
};

// What the record says of a row beyond the row itself: what only its source said.
struct LockFacts {
    std::string_view source;  // a recordformat source key
    std::string who;          // logind's who, GNOME's app id, KDE's application
    std::optional<std::uint32_t> uid;
    std::optional<std::string> process;  // /proc/PID/comm
    std::optional<std::string> appId;    // the desktop entry it resolves to
    std::optional<std::string> app;      // that entry's name
};

// One reading as the record sees it.
struct Observation {
    AssertionsSnapshot snapshot;
    std::vector<LockFacts> facts;     // one for each row of the snapshot
    std::vector<std::string> unseen;  // what could not be read, in words
    // Which sources answered, as one text: when it changes, the rows that came or went
    // may only have come into view or gone out of it.
    std::string seen;
};

// A reading classified for the record, without the recorder's own lock (`ownPid`'s).
Observation observe(const linuxdesktop::LinuxReading& reading, Pid ownPid);
// A reading that did not come, and why.
Observation failedObservation(std::string why, Timestamp at);

// A point in time on both clocks: steady for the bounds, the wall clock for the entries.
struct Moment {
    std::chrono::steady_clock::time_point steady;
    Timestamp wall;
    static Moment now() { return {std::chrono::steady_clock::now(), std::chrono::system_clock::now()}; }
};

// A lock held now, as the book knows it.
struct HeldLock {
    const Assertion* row = nullptr;
    const LockFacts* facts = nullptr;
    Timestamp seenSince;  // when the book first saw it (or began, for what was held then)
};

class RecordBook {
public:
    struct Limits {
        // Entries a window may hold; changes beyond are counted and summarised when the
        // next window begins. Snapshots, sleeps and wakes are always written.
        int entriesPerWindow = 300;
        std::chrono::milliseconds window{60000};
        // Locks one snapshot lists at most; the others are counted in its first entry.
        int heldListed = 100;
        // A log that refused an entry is tried again after this, doubling up to `retryMost`.
        std::chrono::milliseconds retryFirst{1000};
        std::chrono::milliseconds retryMost{60000};
    };

    RecordBook(EntrySink& sink, Limits limits);

    // The first reading: a snapshot of what is held.
    void begin(Observation first, Moment now);
    // A later reading: an entry for each lock taken and let go, or a snapshot when what
    // could be read changed.
    void observe(Observation next, Moment now);
    // Just before sleep: a snapshot of `now`, then `sleep` with the snapshot's id.
    void beforeSleep(Observation now, Entry sleep, Moment at);
    // An entry that is always written (a wake).
    void note(const Entry& entry, Moment now);
    // Recording ends.
    void end(Moment now);
    // What is due by now: a flood's summary once its window has passed, a try of a log
    // that refused.
    void tick(Moment now);
    // When tick() next has something to do; absent while nothing waits.
    std::optional<std::chrono::steady_clock::time_point> nextTick() const;

    std::vector<HeldLock> held() const;
    // Why the log refuses entries just now; absent while it takes them.
    const std::optional<std::string>& refused() const { return m_refused; }

private:
    enum class Kind { change, other };
    bool put(const Entry& entry, Kind kind, Moment now);
    void writeSnapshot(std::string_view cause, Moment now, Entry* sleep = nullptr);
    void catchUp(Moment now);
    void take(Observation next, Moment now, bool carry);

    EntrySink& m_sink;
    Limits m_limits;
    Observation m_current;
    std::vector<Timestamp> m_since;  // one for each row of m_current

    std::chrono::steady_clock::time_point m_windowStart{};
    int m_written = 0;  // in this window
    // Not written one by one since `m_gapFrom`.
    int m_skippedTaken = 0;
    int m_skippedReleased = 0;
    int m_skippedOther = 0;
    Timestamp m_gapFrom{};
    bool flooded() const { return m_skippedTaken + m_skippedReleased + m_skippedOther > 0; }

    std::optional<std::string> m_refused;
    std::chrono::steady_clock::time_point m_retryAt{};
    std::chrono::milliseconds m_retryDelay{0};
};

// "7 h 52 min", "3 min 5 s", "12 s", "0.4 s".
std::string durationWords(std::chrono::microseconds duration);

}  // namespace lullwick::linuxrecord

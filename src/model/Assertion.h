#pragma once

#include <array>
#include <deque>
#include <memory>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"
#include "base/Uuid.h"
#include "model/Words.h"

namespace lullwick {

// The three kinds of sleep an assertion can block. The raw value is also the title
// that screens and reports show.
enum class SleepKind { idleSystem, system, display };

inline constexpr std::array<SleepKind, 3> allSleepKinds{SleepKind::idleSystem, SleepKind::system,
                                                        SleepKind::display};

std::string_view rawValue(SleepKind kind);
// The kind's stable key, for what stores or exchanges it: "idleSystem", "system", "display".
std::string_view kindKey(SleepKind kind);
// Exact, case-sensitive match of one of the three raw values.
std::optional<SleepKind> sleepKindFromRawValue(std::string_view raw);

// The assertion type: 21 named cases and `other`, which keeps the listed type text.
class AssertionKind {
public:
    enum class Case {
        preventUserIdleSystemSleep,
        preventSystemSleep,
        preventUserIdleDisplaySleep,
        preventDiskIdle,
        userIsActive,
        systemIsActive,
        noIdleSleepLegacy,
        noDisplaySleepLegacy,
        denySystemSleepLegacy,
        backgroundTask,
        applePushServiceTask,
        interactivePushServiceTask,
        softwareUpdateTask,
        maintenanceWake,
        networkClientActive,
        externalMedia,
        displayWake,
        requiresDisplayAudio,
        awakeOnReservePower,
        internalPreventSleep,
        internalPreventDisplaySleep,
        other,
    };

    // Exact, case-sensitive match against the 21 type strings; no trimming.
    AssertionKind() : m_case(Case::other) {}  // `other` with no text
    explicit AssertionKind(std::string_view rawType);
    static AssertionKind named(Case c);  // c must not be Case::other

    Case value() const { return m_case; }
    bool is(Case c) const { return m_case == c; }
    // The listed type text for `other`; empty for the named cases.
    const std::string& otherText() const;
    // The pmset type string of the case ("PreventSystemSleep"), or the other text.
    std::string typeString() const;

    std::string humanDescription() const;
    void appendHumanDescription(std::string& out) const;
    // In the order of allSleepKinds; empty for kinds that block nothing.
    std::vector<SleepKind> blockedSleepKinds() const;
    bool blocks(SleepKind kind) const;

    bool operator==(const AssertionKind& other) const { return m_case == other.m_case && otherText() == other.otherText(); }

private:
    AssertionKind(Case c, std::string otherText);
    Case m_case;
    // Only `other` has a text, and nearly no record is `other`: a pointer costs the rest
    // less than a string in place would.
    std::shared_ptr<const std::string> m_otherText;
};

// What a row of a Linux reading carries beyond the fields pmset has: the kinds it was
// filed under and its ready texts, made once when the reading is filed.
struct HolderFacts {
    std::string source;   // "logind", "GNOME session", "KDE power management"
    std::string what;     // logind's what, or the desktop's flags in words
    std::string mode;     // logind's "block" / "delay"; empty for the desktop lists
    std::optional<Pid> pid;
    std::array<bool, 3> blocks{false, false, false};  // in allSleepKinds order
    bool expectedHelper = false;
    std::string title;
    std::string processLineRest;            // after the holder's name
    std::optional<std::string> note;        // e.g. a lock of another user's
    // The holder's own reason, quoted, where the title is not made from it (a catalogue
    // entry's headline stands there).
    std::optional<std::string> reasonLine;
    std::optional<std::string> explanation;
    std::optional<std::string> callToAction;

    bool operator==(const HolderFacts&) const = default;
};

// The texts the records of one reading point into: the listing as it was read, and the
// few texts made while reading it (continuation lines joined, fields set one by one).
// A piece once kept never moves, so views of it stay good while the text lives.
class KeptText {
public:
    std::string_view keep(std::string text) { return m_pieces.emplace_back(std::move(text)); }

private:
    std::deque<std::string> m_pieces;
};

// One per-process assertion as pmset lists it. Its texts are views into its reading's
// kept text, which the records of one reading share: a parse copies no field, and a
// record copied out of its snapshot keeps that text alive.
struct Assertion {
    Uuid id;
    Pid pid = 0;
    AssertionKind kind;
    std::shared_ptr<const HolderFacts> holder;  // rows of a Linux reading only

    // The fields of a record as views into `text`.
    struct Fields {
        std::string_view processName;
        std::string_view assertionID;
        std::string_view timeHeld;
        std::optional<std::string_view> namedReason;
        std::optional<std::string_view> extras;  // continuation lines joined with LF
    };

    Assertion() = default;
    // How a parser hands over a record whose fields lie in the text it keeps already.
    Assertion(std::shared_ptr<KeptText> text, const Fields& fields) : m_text(std::move(text)), m_fields(fields) {}

    std::string_view processName() const { return m_fields.processName; }
    std::string_view assertionID() const { return m_fields.assertionID; }
    std::string_view timeHeld() const { return m_fields.timeHeld; }
    std::optional<std::string_view> namedReason() const { return m_fields.namedReason; }
    // Continuation lines joined with LF; absent when none.
    std::optional<std::string_view> extras() const { return m_fields.extras; }

    // Setting a field copies the value into this record's text; a text other records
    // share is never changed: the record's fields move to a text of its own first.
    void setProcessName(std::string_view value) { m_fields.processName = keep(value); }
    void setAssertionID(std::string_view value) { m_fields.assertionID = keep(value); }
    void setTimeHeld(std::string_view value) { m_fields.timeHeld = keep(value); }
    void setNamedReason(std::optional<std::string_view> value) { m_fields.namedReason = keep(value); }
    void setExtras(std::optional<std::string_view> value) { m_fields.extras = keep(value); }

    // The kinds this row keeps awake: by its type on macOS, by its filing on Linux.
    bool blocks(SleepKind kind) const;

    // The number after "Created for PID:" on the first continuation line that has one.
    std::optional<Pid> createdForPID() const;

    // By value: two records with the same fields are equal whatever text holds them.
    bool operator==(const Assertion& other) const;

private:
    std::string_view keep(std::string_view value);
    std::optional<std::string_view> keep(std::optional<std::string_view> value) {
        if (!value) return std::nullopt;
        return keep(*value);
    }

    std::shared_ptr<KeptText> m_text;
    Fields m_fields;
};

struct SystemWideCount {
    std::string name;
    std::int64_t count = 0;

    bool operator==(const SystemWideCount&) const = default;
};

// One complete reading of the listing; never changed after it is made.
// One titled block of the raw text a Linux reading shows in Details.
struct RawSection {
    std::string heading;
    std::string text;  // empty: nothing to show
    // When the text opens with a table: its rows as cells, one per line of the text, so
    // the window can fit each column to its width; the text stays what is copied.
    std::vector<std::vector<std::string>> tableRows;

    bool operator==(const RawSection&) const = default;
};

struct AssertionsSnapshot {
    // The words that explain this reading: its platform's, set by whoever made it.
    const Words* words = nullptr;
    Timestamp capturedAt;
    std::vector<Assertion> assertions;
    std::vector<SystemWideCount> systemWideCounts;
    // A reading that brings its own Details: the blocks in order (listings, then settings),
    // and the sources read, one line each, for the reports. Empty for a reading whose
    // Details are its raw listing and settings.
    std::vector<RawSection> rawSections;
    std::vector<std::string> sourceLines;
    // What this reading could not see that may hold sleep, one name each ("GNOME
    // session"): while it is not empty, finding nothing is no all-clear.
    std::vector<std::string> unseen;

    // Assertions blocking `kind`, in listing order; a process holding a system-sleep
    // assertion is shown once, by that assertion, not also by its idle one.
    std::vector<Assertion> blockers(SleepKind kind) const;
    // The same entries without copying them: pointers into `assertions`.
    std::vector<const Assertion*> blockerEntries(SleepKind kind) const;
    // All three lists in one go, indexed in allSleepKinds order.
    std::array<std::vector<const Assertion*>, 3> blockerEntriesByKind() const;
    bool isBlocked(SleepKind kind) const;
    std::vector<Assertion> nonBlockingAssertions() const;
    // The same entries without copying them.
    std::vector<const Assertion*> nonBlockingEntries() const;
    // Each "Created for PID" of the listing once, ascending: what a refresh looks up.
    std::set<Pid> createdForPIDs() const;

    // The listing as it was read (on Linux, the Details blocks in one text).
    std::string_view rawOutput() const { return m_rawOutput; }
    void setRawOutput(std::string raw) {
        m_text = std::make_shared<KeptText>();
        m_rawOutput = m_text->keep(std::move(raw));
    }
    // The text that holds the raw output, which the parser's records point into.
    const std::shared_ptr<KeptText>& text() const { return m_text; }

private:
    std::shared_ptr<KeptText> m_text;
    std::string_view m_rawOutput;
};

}  // namespace lullwick

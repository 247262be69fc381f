#pragma once

#include <array>
#include <initializer_list>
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

// The three kinds of sleep a hold can keep off.
enum class SleepKind { idleSystem, system, display };

inline constexpr std::array<SleepKind, 3> allSleepKinds{SleepKind::idleSystem, SleepKind::system,
                                                        SleepKind::display};

// The title the screens and reports give the kind: "Idle system sleep".
std::string_view kindTitle(SleepKind kind);
// The kind's stable key, for what stores or exchanges it: "idleSystem", "system", "display".
std::string_view kindKey(SleepKind kind);
// Exact, case-sensitive match of one of the three titles.
std::optional<SleepKind> sleepKindFromTitle(std::string_view title);

// A set of kinds of sleep.
class SleepKinds {
public:
    constexpr SleepKinds() = default;
    constexpr SleepKinds(std::initializer_list<SleepKind> kinds) {
        for (SleepKind kind : kinds) add(kind);
    }
    static constexpr SleepKinds all() { return {SleepKind::idleSystem, SleepKind::system, SleepKind::display}; }

    constexpr bool has(SleepKind kind) const { return (m_bits & bit(kind)) != 0; }
    constexpr bool none() const { return m_bits == 0; }
    constexpr void add(SleepKind kind) { m_bits = static_cast<std::uint8_t>(m_bits | bit(kind)); }
    constexpr void remove(SleepKind kind) { m_bits = static_cast<std::uint8_t>(m_bits & ~bit(kind)); }
    constexpr SleepKinds& operator|=(SleepKinds other) {
        m_bits = static_cast<std::uint8_t>(m_bits | other.m_bits);
        return *this;
    }

    constexpr bool operator==(const SleepKinds&) const = default;

private:
    static constexpr std::uint8_t bit(SleepKind kind) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind));
    }
    std::uint8_t m_bits = 0;
};

// What a row says beyond its own listed fields and title: the service that listed it
// and the texts that explain it. Rows that say the same (in a long pmset listing, most
// rows of one process and type) share one.
struct RowTexts {
    std::string_view source;  // the service that listed it; empty for a tool's listing
    std::string_view mode;    // empty where the source has no modes
    // The source whose rows this one stands for, listed only while that source is not
    // read (a desktop's copy of its own list in the system's); empty for most rows.
    std::string_view standsFor;
    // Shown text, as the screens and reports say it.
    std::string_view activity;  // after the holder's name and pid: "—logind block lock on sleep"
    std::optional<std::string_view> reasonLine;  // the holder's own reason, where the title is not it
    std::optional<std::string_view> note;        // e.g. a lock of another user's
    std::optional<std::string_view> explanation;
    std::optional<std::string_view> callToAction;
};

// The texts the records of one reading point into: the listing as it was read, and the
// texts made while reading it. A piece once kept never moves, so views of it stay good
// while the text lives.
class KeptText {
public:
    const RowTexts* keep(const RowTexts& texts) { return &m_rowTexts.emplace_back(texts); }
    std::string_view keep(std::string text) { return m_pieces.emplace_back(std::move(text)); }
    // Outside text kept as shown text.
    std::string_view keepShown(std::string outside);
    // A view of outside text that lives as long as this text (a piece of it, or a text
    // of the program's) as shown text: the view itself when it is shown text already,
    // else a shown copy kept here.
    std::string_view shownView(std::string_view outside);

private:
    std::deque<std::string> m_pieces;
    std::deque<RowTexts> m_rowTexts;
};

// One hold on sleep as its platform read it: what it keeps off, who holds it, and every
// text the screens and reports show for it, made once when the reading was classified.
// The texts are views into its reading's kept text (or into texts that live as long as
// the program): a record copied out of its snapshot keeps that text alive. The fields as
// the source listed them are outside text, shown through text::shown; the screen's texts
// are shown text already (text::isShown), made so by the platform that classified them.
struct Assertion {
    Uuid id;
    // The holder's process; absent where the source names an application and no process.
    std::optional<Pid> pid;
    // The process the hold was taken for, when another took it on its behalf; its name is
    // looked up after the reading, and its catalogue entry then speaks for the row.
    std::optional<Pid> createdForPID;
    // The kinds of sleep it keeps off.
    SleepKinds blocks;
    // The Summary sections that list it: its kinds, less those where another row of the
    // same holder already stands for it.
    SleepKinds listedUnder;
    // One of the desktop's own helpers, which keeps nothing awake for long.
    bool expectedHelper = false;

    // The fields of a record as views.
    struct Fields {
        // As the source listed it: outside text.
        std::string_view processName;
        std::string_view assertionID;
        std::string_view timeHeld;  // "HH:MM:SS"; empty where the source keeps none
        std::string_view type;      // the source's own name for what is held
        std::optional<std::string_view> namedReason;
        std::optional<std::string_view> extras;  // continuation lines joined with LF
        // What the screens and reports call it: shown text.
        std::string_view title;
    };

    Assertion() = default;
    // How a reader hands over a record whose fields and texts lie in the text it keeps
    // already.
    Assertion(std::shared_ptr<KeptText> text, const Fields& fields, const RowTexts* texts = nullptr)
        : m_text(std::move(text)), m_fields(fields), m_texts(texts ? texts : &kNoTexts) {}

    const Fields& fields() const { return m_fields; }
    std::string_view processName() const { return m_fields.processName; }
    std::string_view assertionID() const { return m_fields.assertionID; }
    std::string_view timeHeld() const { return m_fields.timeHeld; }
    std::string_view type() const { return m_fields.type; }
    std::optional<std::string_view> namedReason() const { return m_fields.namedReason; }
    std::optional<std::string_view> extras() const { return m_fields.extras; }
    std::string_view title() const { return m_fields.title; }
    const RowTexts& texts() const { return *m_texts; }
    std::string_view source() const { return m_texts->source; }
    std::string_view mode() const { return m_texts->mode; }
    std::string_view standsFor() const { return m_texts->standsFor; }
    std::string_view activity() const { return m_texts->activity; }
    std::optional<std::string_view> reasonLine() const { return m_texts->reasonLine; }
    std::optional<std::string_view> note() const { return m_texts->note; }
    std::optional<std::string_view> explanation() const { return m_texts->explanation; }
    std::optional<std::string_view> callToAction() const { return m_texts->callToAction; }

    // Setting a field copies the value into this record's text; a text other records
    // share is never changed: the record's fields move to a text of its own first.
    void set(std::string_view Fields::*field, std::string_view value) { m_fields.*field = keep(value); }
    void set(std::optional<std::string_view> Fields::*field, std::optional<std::string_view> value) {
        m_fields.*field = value ? std::optional<std::string_view>(keep(*value)) : std::nullopt;
    }
    void set(std::optional<std::string_view> RowTexts::*field, std::optional<std::string_view> value);
    void setProcessName(std::string_view value) { set(&Fields::processName, value); }
    void setTimeHeld(std::string_view value) { set(&Fields::timeHeld, value); }
    void setNamedReason(std::optional<std::string_view> value) { set(&Fields::namedReason, value); }
    void setExtras(std::optional<std::string_view> value) { set(&Fields::extras, value); }

    // What a process line shows after the holder's name: " (pid 812)" and the activity.
    std::string processLineRest() const;

    // By value: two records with the same fields are equal whatever text holds them.
    bool operator==(const Assertion& other) const;

private:
    std::string_view keep(std::string_view value);

    static const RowTexts kNoTexts;

    std::shared_ptr<KeptText> m_text;
    Fields m_fields;
    const RowTexts* m_texts = &kNoTexts;  // in m_text, or kNoTexts
};

struct SystemWideCount {
    std::string name;
    std::int64_t count = 0;

    bool operator==(const SystemWideCount&) const = default;
};

// One titled block of the raw text that a reading bringing its own Details shows there.
struct RawSection {
    std::string heading;
    std::string text;  // empty: nothing to show
    // When the text opens with a table: its rows as cells, one per line of the text, so
    // the window can fit each column to its width; the text stays what is copied.
    std::vector<std::vector<std::string>> tableRows;

    bool operator==(const RawSection&) const = default;
};

// One complete reading; never changed after it is made.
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
    // What no source of this platform lists at all that may still keep the computer or
    // its screen awake, one name each ("a Wayland app’s idle-inhibit request"): said
    // with every all-clear.
    std::vector<std::string> blindSpots;
    // The sources, by the name their rows give (Assertion::source()), that this reading
    // could not read: rows of theirs may be missing from it, though still held. A watch
    // keeps their rows from the last reading that read them rather than take them for let go.
    std::vector<std::string> unreadSources;

    // The rows listed under `kind`, in listing order.
    std::vector<Assertion> blockers(SleepKind kind) const;
    // The same entries without copying them: pointers into `assertions`.
    std::vector<const Assertion*> blockerEntries(SleepKind kind) const;
    // All three lists in one go, indexed in allSleepKinds order.
    std::array<std::vector<const Assertion*>, 3> blockerEntriesByKind() const;
    bool isBlocked(SleepKind kind) const;
    std::vector<Assertion> nonBlockingAssertions() const;
    // The same entries without copying them.
    std::vector<const Assertion*> nonBlockingEntries() const;
    // Each process a row was created for, once, ascending: what a refresh looks up.
    std::set<Pid> createdForPIDs() const;

    // The listing as it was read (for a reading with its own blocks, those blocks in one text).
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

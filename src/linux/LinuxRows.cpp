/*
 * Turns one LinuxReading into the snapshot that is shown. classifyReading goes through logind's
 * locks, then GNOME's inhibitors, then KDE's inhibitions, skips holders another list already
 * covers, and notes where each row came from. makeRow lays a catalogue entry's texts over a
 * classified row; rowOf then stores the strings in the one KeptText that all rows of a snapshot
 * share and builds the Assertion from them. The tables and raw output are added last, from the
 * reading itself.
 */
#include "linux/LinuxRows.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "linux/LinuxRowMakers.h"
#include "linux/LinuxSections.h"
#include "linux/LinuxWords.h"

// The snapshot of a reading: which holders are its rows (gnome-session's mirror and KDE's
// copies of logind's locks left out), and a row made from a holder's facts and texts.
namespace lullwick::linuxdesktop {

namespace words = linuxwords;

// An exact match: “delay” and unknown modes are both false.
bool isBlockMode(std::string_view mode) { return mode == "block" || mode == "block-weak"; }

// Compared after trimming but with case kept, so “ ? ” is refused while “unknown reason” passes.
bool isTellingReason(std::string_view why) {
    const std::string_view trimmed = text::trimWhiteSpace(why);
    return !trimmed.empty() && trimmed != "Unknown reason" && trimmed != "?";
}

std::string rowTitle(std::string_view name, std::string_view what, std::string_view reason) {
    const std::string_view trimmed = text::trimWhiteSpace(reason);
    // A space inside the trimmed reason marks a sentence. Trimming first matters: “ video-playing
    // ” would otherwise pass for one. “Unknown reason” has a space too, but isTellingReason turns
    // it down, and the title falls through to kIsBlocking.
    if (isTellingReason(trimmed) && trimmed.find(' ') != std::string_view::npos) return std::string(trimmed);
    if (isTellingReason(trimmed)) {
        return text::filled(words::kIsBlockingBecause, {{"holder", name}, {"what", what}, {"reason", trimmed}});
    }
    return text::filled(words::kIsBlocking, {{"holder", name}, {"what", what}});
}

// Without `info` the facts pass through unchanged, so the caller must have set a title, for
// instance from rowTitle.
Assertion makeRow(const std::shared_ptr<KeptText>& text, ClassifiedRow facts, std::string processName,
                  std::optional<std::string> reason, std::optional<ProcessInfo> info) {
    if (info) {
        facts.title = info->headline;
        facts.explanation = info->explanation;
        facts.callToAction = info->callToAction;
        // The catalogue says what the holder is; the holder still says why.
        const std::string_view why = reason ? text::trimWhiteSpace(*reason) : std::string_view();
        // Quoted only when the headline doesn't already contain it, or the row would say it twice.
        // `why` points into `reason`, so `reason` may be moved only after this block.
        if (isTellingReason(why) && !text::contains(facts.title, why)) {
            facts.reasonLine = text::filled(words::kQuotedReason, {{"reason", why}});
        }
    }
    return rowOf(text, std::move(facts), std::move(processName), std::move(reason));
}

// Only absent pieces are skipped; a present but empty string still counts as a piece.
std::optional<std::string> sentences(std::initializer_list<std::optional<std::string>> pieces) {
    std::vector<std::string> given;
    for (const std::optional<std::string>& piece : pieces) {
        if (piece) given.push_back(*piece);
    }
    if (given.empty()) return std::nullopt;
    return text::join(given, " ");
}

Assertion rowOf(const std::shared_ptr<KeptText>& text, ClassifiedRow facts, std::string processName,
                std::optional<std::string> reason) {
    // The screen's texts hold what the services said: kept as shown text.
    const auto shown = [&text](std::optional<std::string> value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return text->keepShown(std::move(*value));
    };
    // As `shown`, but for text stored through keep. In both, an absent value stays absent instead
    // of becoming an empty text.
    const auto kept = [&text](std::optional<std::string> value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return text->keep(std::move(*value));
    };
    Assertion::Fields fields;
    fields.processName = text->keep(std::move(processName));
    fields.type = text->keep(std::move(facts.what));
    fields.timeHeld = text->keep(std::move(facts.timeHeld));
    fields.namedReason = kept(std::move(reason));
    fields.title = text->keepShown(std::move(facts.title));
    RowTexts texts;
    texts.source = text->keep(std::move(facts.source));
    texts.mode = text->keep(std::move(facts.mode));
    texts.standsFor = text->keep(std::move(facts.standsFor));
    texts.activity = text->keepShown(std::move(facts.activity));
    texts.reasonLine = shown(std::move(facts.reasonLine));
    texts.note = shown(std::move(facts.note));
    texts.explanation = shown(std::move(facts.explanation));
    texts.callToAction = shown(std::move(facts.callToAction));
    Assertion assertion(text, fields, text->keep(texts));
    // A new id on each call, so ids can't match a holder across two readings.
    assertion.id = Uuid::random();
    assertion.pid = facts.pid;
    assertion.blocks = facts.blocks;
    // Files the row under exactly the kinds it blocks; a row that belongs elsewhere needs this
    // changed after rowOf returns.
    assertion.listedUnder = facts.blocks;
    assertion.expectedHelper = facts.expectedHelper;
    return assertion;
}

AssertionsSnapshot classifyReading(const LinuxReading& reading) {
    std::vector<RowOrigin> origins;
    return classifyReading(reading, origins);
}

// origins[i] describes snapshot.assertions[i]: the list is cleared first, and each row added must
// add its origin too.
AssertionsSnapshot classifyReading(const LinuxReading& reading, std::vector<RowOrigin>& origins) {
    AssertionsSnapshot snapshot;
    origins.clear();
    // The rows' texts; the raw output, made last, keeps a text of its own.
    const auto text = std::make_shared<KeptText>();
    snapshot.words = &linuxWords();
    snapshot.capturedAt = reading.capturedAt;

    const bool gnomeRead = wasRead(reading, SourceId::gnomeSession);
    const bool kdeRead = wasRead(reading, SourceId::kdePowerDevil);

    for (std::size_t i = 0; i < reading.logindInhibitors.size(); ++i) {
        // If GNOME's list wasn't read, the mirror lock is the only trace of its apps, so it stays.
        if (gnomeRead && isMirrorRow(reading, reading.logindInhibitors[i])) continue;
        snapshot.assertions.push_back(logindRow(text, reading, i, kdeRead));
        // `i` is the place in the reading, not the row number: with lock 1 of 0 to 2 skipped, the
        // rows' origins are 0 and 2.
        origins.push_back({SourceId::logind, i});
    }
    if (gnomeRead) {
        for (std::size_t i = 0; i < reading.gnomeInhibitors.size(); ++i) {
            snapshot.assertions.push_back(gnomeRow(text, reading, reading.gnomeInhibitors[i]));
            origins.push_back({SourceId::gnomeSession, i});
        }
    }
    if (kdeRead) {
        for (std::size_t i = 0; i < reading.kdeInhibitions.size(); ++i) {
            const KdeInhibition& row = reading.kdeInhibitions[i];
            // logind's own row for this lock was added above, so here the desktop's copy is the
            // one dropped.
            if (isKdeCopyOfLogind(reading, row)) continue;
            snapshot.assertions.push_back(kdeRow(text, reading, row));
            origins.push_back({SourceId::kdePowerDevil, i});
        }
    }

    // Works from the whole reading, so holders skipped above as duplicates still appear in the
    // tables.
    addDetails(snapshot, reading);
    return snapshot;
}

}  // namespace lullwick::linuxdesktop

/*
 * Lists the evidence a restart check had to do without and makes one informational card of it.
 * unseenEvidence goes through the sources in a fixed order and records what is missing, why, and
 * where it was looked for; unseenFindings then writes that list out, in the same order, as detail
 * lines and a joined source. An empty list gives no card. The previous shutdown is used in both
 * steps: its outcome decides whether the journal is listed, and its access advice is added to the
 * card's advice.
 */
#include "linux/RestartCards.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "base/Text.h"
#include "linux/LinuxRestartWords.h"
#include "linux/RestartLockNames.h"

// What the restart analysis could not see, each piece with why and where it was looked
// for, and the card that names them instead of giving an all-clear.
namespace lullwick::linuxrestart {

using linuxdesktop::LinuxReading;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

std::vector<RestartFinding> unseenFindings(const std::vector<UnseenEvidence>& unseen,
                                           const std::optional<PreviousShutdown>& shutdown) {
    if (unseen.empty()) return {};
    std::string detail(words::kUnseenDetailHead);
    for (std::size_t i = 0; i < unseen.size(); ++i) {
        if (i > 0) detail += "\n";
        detail += words::kBullet;
        detail += unseen[i].what;
        // An item without a reason is shown without the separator, so no line ends in a dangling
        // one.
        if (!unseen[i].why.empty()) {
            detail += words::kUnseenSeparator;
            detail += unseen[i].why;
        }
    }
    std::string advice(words::kUnseenAdvice);
    // The advice is present only when the journal read supplied one, such as how to get access;
    // the general advice stands in front of it in any case.
    if (shutdown && shutdown->advice) {
        advice += " ";
        advice += *shutdown->advice;
    }
    // Each place looked in, once, in the order of the list.
    std::vector<std::string> sources;
    for (const UnseenEvidence& each : unseen) {
        // Two items may share a source, so it is added only when not there yet. The linear search
        // keeps the order of first appearance, which a sorted set would lose.
        if (std::find(sources.begin(), sources.end(), each.source) == sources.end()) sources.push_back(each.source);
    }
    return {RestartFinding::make(RestartSeverity::info, text::join(sources, words::kUnseenSourceSeparator),
                                 std::string(words::kUnseenTitle), std::move(detail), std::move(advice))};
}

// The evidence parts are checked independently, so one missing part never hides another.
std::vector<UnseenEvidence> unseenEvidence(const LinuxRestartEvidence& evidence) {
    std::vector<UnseenEvidence> unseen;
    // Each piece with where it is looked for, as the card of what it found names it.
    const auto add = [&unseen](std::string_view what, std::string_view source, std::string why) {
        unseen.push_back(UnseenEvidence{std::string(what), std::move(why), std::string(source)});
    };

    // Without any reading, both things that come from it are listed as not read: logind's and
    // gnome-session's.
    if (!evidence.reading) {
        add(words::kUnseenLogind, words::kUnseenSourceLogind, std::string(words::kNotRead));
        add(words::kUnseenGnome, words::kLogoutSource, std::string(words::kNotRead));
    } else {
        const LinuxReading& reading = *evidence.reading;
        const SourceStatus* logind = sourceOf(reading, SourceId::logind);
        // A system bus error is tested first because it explains why logind has no usable status.
        // After it, a status that isn't there at all is treated like an absent logind, and the
        // null test must precede the use of the pointer.
        if (reading.systemBusError) {
            add(words::kUnseenLogind, words::kUnseenSourceLogind, text::shown(*reading.systemBusError, 512));
        } else if (logind == nullptr || logind->state == SourceStatus::State::absent) {
            add(words::kUnseenLogind, words::kUnseenSourceLogind, std::string(words::kLogindMissing));
        } else if (logind->state == SourceStatus::State::failed) {
            add(words::kUnseenLogind, words::kUnseenSourceLogind, text::shown(logind->detail, 512));
        }
        const SourceStatus* gnome = sourceOf(reading, SourceId::gnomeSession);
        if (reading.sessionBusError) {
            // Unlike logind, a gnome-session that is absent or has no status is not listed: only a
            // bus error or a failed query means something went unseen.
            add(words::kUnseenGnome, words::kLogoutSource, text::shown(*reading.sessionBusError, 512));
        } else if (gnome != nullptr && gnome->state == SourceStatus::State::failed) {
            add(words::kUnseenGnome, words::kLogoutSource, text::shown(gnome->detail, 512));
        }
    }

    if (!evidence.packageLocks) {
        // Locks never looked at and locks that couldn't be read are the same item with different
        // reasons: the fixed text here, the shown error below.
        add(words::kUnseenPackageLock, words::kPackageLockSource, std::string(words::kNotRead));
    } else if (!evidence.packageLocks->locksReadable) {
        add(words::kUnseenPackageLock, words::kPackageLockSource, text::shown(evidence.packageLocks->locksError, 512));
    }

    if (!evidence.files) {
        add(words::kUnseenFiles, words::kUnseenSourceFiles, std::string(words::kNotRead));
    } else if (!evidence.files->unreadable.empty()) {
        // All unreadable files make one item, with the entries joined by "; " as its reason.
        add(words::kUnseenFiles, words::kUnseenSourceFiles, text::join(evidence.files->unreadable, "; "));
    }

    // A previous shutdown that wasn't supplied adds nothing, unlike the parts above, which are
    // listed as not read.
    if (evidence.previousShutdown) {
        const PreviousShutdown& shutdown = *evidence.previousShutdown;
        // There is no default case, so a compiler that warns about unhandled enum values can point
        // here when JournalAccess gains one.
        switch (shutdown.access) {
        case JournalAccess::notReadable:
            add(words::kUnseenJournal, words::kShutdownSource, std::string(words::kJournalNotReadable));
            break;
        case JournalAccess::partlyReadable:
            // Part of the journal was read in this case, so a narrower item is named than for a
            // journal that couldn't be read at all.
            add(words::kUnseenJournalSystem, words::kShutdownSource, std::string(words::kJournalNotReadable));
            break;
        case JournalAccess::failed:
            add(words::kUnseenJournal, words::kShutdownSource, shutdown.message);
            break;
        case JournalAccess::unreadableOutput:
            add(words::kUnseenJournal, words::kShutdownSource, std::string(words::kJournalOutputUnreadable));
            break;
        // These outcomes leave nothing unseen: the entries were read, or there was no earlier boot
        // or no journal to read.
        case JournalAccess::read:
        case JournalAccess::noPreviousBoot:
        case JournalAccess::noJournal:
            break;
        }
    }
    return unseen;
}

}  // namespace lullwick::linuxrestart

#include "linux/LinuxRowMakers.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "linux/LinuxCatalog.h"
#include "linux/LinuxRestartWords.h"
#include "linux/LinuxWords.h"

// A logind lock's row: the kinds of sleep it keeps off by its what and mode, its holder
// named, how long it has been held, and its catalogue entry or a title of its own.
namespace lullwick::linuxdesktop {

namespace words = linuxwords;

namespace {

std::vector<std::string_view> whatTokens(std::string_view what) {
    std::vector<std::string_view> tokens;
    for (std::string_view piece : text::split(what, ":")) {
        if (!piece.empty()) tokens.push_back(piece);
    }
    return tokens;
}

// A logind what list, split once for every question asked of it.
struct WhatList {
    explicit WhatList(std::string_view what) : tokens(whatTokens(what)) {}
    bool has(std::string_view token) const { return std::find(tokens.begin(), tokens.end(), token) != tokens.end(); }
    std::vector<std::string_view> tokens;
};

// The words for a logind what list: "sleep", "idle", "the lid switch", …
std::string whatWords(std::string_view what) {
    std::vector<std::string> pieces;
    for (std::string_view token : whatTokens(what)) {
        if (token == "handle-lid-switch") {
            pieces.emplace_back(words::kLidSwitch);
        } else if (token == "handle-power-key") {
            pieces.emplace_back(words::kPowerKey);
        } else if (token == "handle-suspend-key") {
            pieces.emplace_back(words::kSuspendKey);
        } else if (token == "handle-hibernate-key") {
            pieces.emplace_back(words::kHibernateKey);
        } else if (token == "handle-reboot-key") {
            pieces.emplace_back(words::kRebootKey);
        } else {
            pieces.emplace_back(token);
        }
    }
    if (pieces.empty()) return std::string(words::kNothingNamed);
    return text::join(pieces, ", ");
}

bool isHandleToken(std::string_view token) { return text::startsWith(token, "handle-"); }

// A lock on the lid switch or keys only: it changes what they do and blocks no sleep.
bool holdsSwitchesOnly(const WhatList& what) {
    if (what.tokens.empty()) return false;
    return std::all_of(what.tokens.begin(), what.tokens.end(), isHandleToken);
}

// "the lid switch", "the lid switch and the power key", "a, b and c".
std::string listWords(const std::vector<std::string>& pieces) {
    if (pieces.size() < 2) return pieces.empty() ? std::string() : pieces.front();
    std::vector<std::string> first(pieces.begin(), pieces.end() - 1);
    return text::filled(words::kAnd, {{"first", text::join(first, ", ")}, {"last", pieces.back()}});
}

// The texts of a lid-or-keys lock that the desktop's own power manager doesn't hold.
ProcessInfo switchesTakenInfo(std::string_view holder, const WhatList& what) {
    std::vector<std::string> handled;
    for (std::string_view token : what.tokens) handled.push_back(whatWords(token));
    const std::string list = listWords(handled);
    const auto fill = [&](std::string_view sentence) {
        return text::filled(sentence, {{"holder", holder}, {"handled", list}});
    };
    ProcessInfo info;
    if (what.has("handle-lid-switch")) {
        info.headline = std::string(words::kLidTakenTitle);
        info.explanation = fill(words::kLidTakenExplanation);
    } else {
        info.headline = fill(words::kKeyTakenTitle);
        info.explanation = fill(handled.size() == 1 ? words::kKeyTakenExplanation : words::kKeysTakenExplanation);
    }
    info.callToAction = fill(words::kTakenAction);
    return info;
}

std::string modeWords(std::string_view mode) {
    if (mode == "delay") return std::string(words::kDelayLock);
    if (mode == "block-weak") return std::string(words::kWeakBlockLock);
    if (mode == "block") return std::string(words::kBlockLock);
    return text::filled(words::kOtherModeLock, {{"mode", mode}});
}

// The note for a lock that someone else holds: logind makes the user confirm with a
// password before it overrides another user's (or root's) block lock.
std::optional<std::string> passwordNote(const LinuxReading& reading, const LogindInhibitor& row, const WhatList& what) {
    if (!isBlockMode(row.mode) || row.uid == reading.ownUid || reading.savedFile) return std::nullopt;
    const bool root = row.uid == 0;
    std::string_view sentence;
    if (what.has("sleep")) {
        sentence = root ? words::kRootAsksPasswordSleep : words::kUserAsksPasswordSleep;
    } else if (what.has("shutdown")) {
        sentence = root ? words::kRootAsksPasswordShutdown : words::kUserAsksPasswordShutdown;
    } else {
        return std::nullopt;
    }
    if (root) return std::string(sentence);
    const std::optional<std::string> name = userName(reading, row.uid);
    const std::string user = name ? *name : text::filled(words::kUserByUid, {{"uid", std::to_string(row.uid)}});
    return text::filled(sentence, {{"user", user}});
}

// "HH:MM:SS" from `since` to `now`, hours past 99 as they come; nothing is held for less
// than no time.
std::string heldFor(Timestamp since, Timestamp now) {
    const std::int64_t total = std::max<std::int64_t>(0, std::chrono::floor<std::chrono::seconds>(now - since).count());
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                  static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    return buffer;
}

// How long a logind lock has been held, or why that isn't known: its reference's time
// where it was read, else the most its program's run time allows.
void setLogindTimeHeld(ClassifiedRow& facts, std::optional<std::string>& note, const LinuxReading& reading,
                       const LockFacts& lock, const RunningProcess* process) {
    if (lock.takenAt) {
        facts.timeHeld = heldFor(*lock.takenAt, reading.capturedAt);
    } else if (reading.savedFile) {
        note = words::kHeldUnknownSaved;
    } else if (process && process->startedAt) {
        const auto ran = std::chrono::duration_cast<std::chrono::microseconds>(reading.capturedAt - *process->startedAt);
        note = text::filled(words::kHeldAtMost, {{"duration", linuxrestart::words::durationWords(ran)}});
    } else {
        note = words::kHeldUnknownLogind;
    }
}

// What to say of a lock whose recorded process has ended: who kept it, where that's seen.
std::optional<std::string> goneHolderNote(const LinuxReading& reading, const LogindInhibitor& row,
                                          const LockFacts& lock) {
    if (!lock.holderGone) return std::nullopt;
    const std::string pid = std::to_string(row.pid);
    if (reading.savedFile) return text::filled(words::kHolderGoneSaved, {{"pid", pid}});
    if (lock.holders.empty()) return text::filled(words::kHolderGoneUnseen, {{"pid", pid}});
    const RunningProcess* holder = processOf(reading, lock.holders.front());
    const std::string holderPid = std::to_string(lock.holders.front());
    const std::string_view name = holder && holder->comm ? std::string_view(*holder->comm) : std::string_view(words::kAProgram);
    return text::filled(words::kHolderTookOver, {{"pid", pid}, {"process", name}, {"holder", holderPid}});
}

// The reason gnome-session gives the one logind lock that stands for its whole list.
constexpr std::string_view kMirrorReason = "user session inhibited";

}  // namespace

bool isMirrorRow(const LinuxReading& reading, const LogindInhibitor& row) {
    if (row.why != kMirrorReason || row.uid != reading.ownUid) return false;
    const auto name = userName(reading, row.uid);
    return name && row.who == *name;
}

Assertion logindRow(const std::shared_ptr<KeptText>& text, const LinuxReading& reading, std::size_t index,
                    bool kdeRunning) {
    const LogindInhibitor& row = reading.logindInhibitors[index];
    const LockFacts& lock = lockFactsOf(reading, index);
    ClassifiedRow facts;
    facts.source = std::string(words::kSourceLogind);
    // Listed only while the GNOME list is not read (see classifyReading).
    if (isMirrorRow(reading, row)) facts.standsFor = std::string(words::kSourceGnome);
    facts.what = row.what;
    facts.mode = row.mode;
    // The process that holds it now: a recorded pid that has ended is nobody to look for.
    const std::optional<std::uint32_t> live = liveHolder(reading, index);
    if (live) facts.pid = static_cast<Pid>(*live);

    const WhatList what(row.what);
    if (isBlockMode(row.mode)) {
        if (what.has("sleep")) facts.blocks |= {SleepKind::idleSystem, SleepKind::system};
        if (what.has("idle")) {
            facts.blocks.add(SleepKind::idleSystem);
            if (kdeRunning) facts.blocks.add(SleepKind::display);
        }
    } else {
        facts.expectedHelper = true;
    }

    // The application's own name first; a who that is only the user's login name (as
    // the desktop's key handlers give) says less than the command.
    const RunningProcess* process = live ? processOf(reading, *live) : nullptr;
    std::string name = row.who;
    const bool whoIsUser = userName(reading, row.uid) == row.who;
    if (process && process->displayName && !process->displayName->empty()) {
        name = *process->displayName;
    } else if ((name.empty() || whoIsUser) && process && process->comm && !process->comm->empty()) {
        name = *process->comm;
    }
    // logind takes any who, even an empty one; the row still needs a name to stand by.
    if (text::trimWhiteSpace(name).empty()) name = words::kAProgram;

    const std::string mode = modeWords(row.mode);
    const std::string held = whatWords(row.what);
    if (process && process->comm && *process->comm != name) {
        facts.activity = text::filled(words::kLogindActivityOfProcess,
                                      {{"mode", mode}, {"what", held}, {"process", *process->comm}});
    } else {
        facts.activity = text::filled(words::kLogindActivity, {{"mode", mode}, {"what", held}});
    }
    std::optional<std::string> heldNote;
    setLogindTimeHeld(facts, heldNote, reading, lock, process);
    const std::optional<std::string> password = passwordNote(reading, row, what);

    // The key only views its texts: each must outlive it (a ternary with "" would make a
    // temporary copy of the comm that dies at once).
    const std::string_view comm = process && process->comm ? std::string_view(*process->comm) : std::string_view();
    const HolderKey key{HolderSource::logind, {}, row.who, comm, row.why, row.what};
    const LinuxCatalog::Entry* entry = LinuxCatalog::find(key);
    std::optional<ProcessInfo> info;
    if (entry) info = entry->info;
    // The desktop's own key and lid handler acts on them itself: nothing is held off, and
    // nothing will ask for a password.
    if (entry && entry->desktopKeyHandler) {
        facts.blocks = {};
        facts.expectedHelper = true;
    }
    const bool asksPassword = !(entry && entry->desktopKeyHandler);
    facts.note = sentences({asksPassword ? password : std::nullopt, goneHolderNote(reading, row, lock), heldNote});
    if (info && row.why == kMirrorReason && !reading.savedFile && !isMirrorRow(reading, row)) {
        info = ProcessInfo{std::string(words::kOtherSessionMirrorHeadline),
                           std::string(words::kOtherSessionMirrorExplanation),
                           std::string(words::kOtherSessionMirrorAction)};
    } else if (info && isMirrorRow(reading, row) && !wasRead(reading, SourceId::gnomeSession)) {
        // The entries it points to aren't there to look at.
        info = ProcessInfo{std::string(words::kUnreadMirrorHeadline), std::string(words::kUnreadMirrorExplanation),
                           std::string(words::kUnreadMirrorAction)};
    }
    // A program that took the lid or a key changes what they do, whatever it is: the
    // general texts of systemd-inhibit, or none, would not say so.
    const bool generalEntry = !entry || text::startsWith(entry->key, "systemd-inhibit");
    if (isBlockMode(row.mode) && holdsSwitchesOnly(what) && generalEntry && !(entry && entry->desktopKeyHandler)) {
        info = switchesTakenInfo(name, what);
    }
    if (!info) facts.title = rowTitle(name, whatWords(row.what), row.why);
    return makeRow(text, std::move(facts), std::move(name), row.why, std::move(info));
}

}  // namespace lullwick::linuxdesktop

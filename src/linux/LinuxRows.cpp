#include "linux/LinuxRows.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "linux/LinuxCatalog.h"
#include "linux/LinuxRestartWords.h"
#include "linux/LinuxSections.h"
#include "linux/LinuxWords.h"
#include "base/Text.h"

namespace lullwick::linuxdesktop {

namespace {

namespace words = linuxwords;

// GNOME's inhibit flags (org.gnome.SessionManager.Inhibit).
constexpr std::uint32_t kGnomeLogout = 1u;
constexpr std::uint32_t kGnomeSwitchUser = 2u;
constexpr std::uint32_t kGnomeSuspend = 4u;
constexpr std::uint32_t kGnomeIdle = 8u;
constexpr std::uint32_t kGnomeAutomount = 16u;
// PowerDevil's inhibition types (org.kde.Solid.PowerManagement.PolicyAgent).
constexpr std::uint32_t kKdeSuspend = 1u;
constexpr std::uint32_t kKdePowerProfile = 2u;
constexpr std::uint32_t kKdeScreen = 4u;

// A row's type names what it holds as logind names its own, a colon list of tokens, for
// every source alike: "sleep:idle", "suspend:idle", "screen".
constexpr std::string_view kKdeEitherToken = "suspend-or-screen";  // Plasma 5.27, not told which

std::string flagTokens(std::uint32_t flags, std::initializer_list<std::pair<std::uint32_t, std::string_view>> names) {
    std::vector<std::string> tokens;
    std::uint32_t known = 0;
    for (const auto& [bit, name] : names) {
        known |= bit;
        if (flags & bit) tokens.emplace_back(name);
    }
    if (flags & ~known) tokens.push_back("flags-" + std::to_string(flags & ~known));
    return text::join(tokens, ":");
}

std::string gnomeFlagTokens(std::uint32_t flags) {
    return flagTokens(flags, {{1u, "logout"}, {2u, "switch-user"}, {4u, "suspend"}, {8u, "idle"}, {16u, "automount"}});
}

std::string kdeFlagTokens(std::uint32_t flags) {
    return flagTokens(flags, {{1u, "suspend"}, {2u, "power-profile"}, {4u, "screen"}});
}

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

bool isBlockMode(std::string_view mode) { return mode == "block" || mode == "block-weak"; }

// A reason worth showing as a title: not empty and not a placeholder.
bool isTellingReason(std::string_view why) {
    const std::string_view trimmed = text::trimWhiteSpace(why);
    return !trimmed.empty() && trimmed != "Unknown reason" && trimmed != "?";
}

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

// Without a catalogue entry: the holder's reason when it reads as a sentence ("Playing
// video"), else who is blocking what, with the reason token kept ("video-playing").
std::string rowTitle(std::string_view name, std::string_view what, std::string_view reason) {
    const std::string_view trimmed = text::trimWhiteSpace(reason);
    if (isTellingReason(trimmed) && trimmed.find(' ') != std::string_view::npos) return std::string(trimmed);
    if (isTellingReason(trimmed)) {
        return text::filled(words::kIsBlockingBecause, {{"holder", name}, {"what", what}, {"reason", trimmed}});
    }
    return text::filled(words::kIsBlocking, {{"holder", name}, {"what", what}});
}

Assertion makeRow(const std::shared_ptr<KeptText>& text, ClassifiedRow facts, std::string processName,
                  std::optional<std::string> reason, std::optional<ProcessInfo> info) {
    if (info) {
        facts.title = info->headline;
        facts.explanation = info->explanation;
        facts.callToAction = info->callToAction;
        // The catalogue says what the holder is; the holder still says why.
        const std::string_view why = reason ? text::trimWhiteSpace(*reason) : std::string_view();
        if (isTellingReason(why) && !text::contains(facts.title, why)) {
            facts.reasonLine = text::filled(words::kQuotedReason, {{"reason", why}});
        }
    }
    return rowOf(text, std::move(facts), std::move(processName), std::move(reason));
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

// The row's sentences after one another; none when there are none.
std::optional<std::string> sentences(std::initializer_list<std::optional<std::string>> pieces) {
    std::vector<std::string> given;
    for (const std::optional<std::string>& piece : pieces) {
        if (piece) given.push_back(*piece);
    }
    if (given.empty()) return std::nullopt;
    return text::join(given, " ");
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

// Only this session's mirror duplicates the GNOME list read here; another user's
// session mirrors a list this reading never saw.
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

std::string appName(const LinuxReading& reading, const std::string& appId) {
    const auto it = reading.appDisplayNames.find(appId);
    if (it != reading.appDisplayNames.end() && !it->second.empty()) return it->second;
    return appId;
}

Assertion gnomeRow(const std::shared_ptr<KeptText>& text, const LinuxReading& reading, const GnomeInhibitor& row) {
    ClassifiedRow facts;
    facts.source = std::string(words::kSourceGnome);
    facts.what = gnomeFlagTokens(row.flags);
    const std::string flagWords = gnomeFlagWords(row.flags);
    if (row.flags & kGnomeIdle) facts.blocks |= {SleepKind::display, SleepKind::idleSystem};
    if (row.flags & kGnomeSuspend) facts.blocks |= {SleepKind::idleSystem, SleepKind::system};
    std::string name = appName(reading, row.appId);
    if (name.empty()) name = words::kAnApplication;
    facts.activity = text::filled(words::kGnomeActivity, {{"flags", flagWords}});
    facts.note = std::string(words::kHeldUnknownGnome);

    const HolderKey key{HolderSource::gnomeSession, row.appId, {}, {}, row.reason, {}};
    std::optional<ProcessInfo> info = LinuxCatalog::info(key);
    // xdg-screensaver's shape: the window's title as app id and reason, for a window.
    if (!info && row.toplevelXid != 0 && row.appId == row.reason) {
        char xid[16];
        std::snprintf(xid, sizeof xid, "0x%x", row.toplevelXid);
        const bool titled = !row.appId.empty() && row.appId != "?";
        if (!titled) name = words::kAWindow;
        info = ProcessInfo{titled ? text::filled(words::kWindowTitle, {{"window", row.appId}})
                                  : std::string(words::kUntitledWindowTitle),
                           text::filled(words::kWindowExplanation, {{"xid", xid}}), std::string(words::kWindowAction)};
    }
    if (!info) facts.title = rowTitle(name, flagWords, row.reason);
    return makeRow(text, std::move(facts), std::move(name), row.reason, std::move(info));
}

bool isKdeCopyOfLogind(const LinuxReading& reading, const KdeInhibition& row);

// What a Plasma 5.27 row, listed without its policy, holds: what HasInhibition says the
// list holds together. That is the row's own where it is the list's only one (a screen
// inhibition there holds suspend off too); else `either` where the list holds both.
std::uint32_t plasma5Policies(const LinuxReading& reading, bool& either) {
    const std::uint32_t held = reading.kdeHeldPolicies.value_or(kKdeSuspend | kKdeScreen) & (kKdeSuspend | kKdeScreen);
    const bool alone = reading.kdeHeldPolicies && reading.kdeInhibitions.size() == 1 &&
                       !isKdeCopyOfLogind(reading, reading.kdeInhibitions.front());
    either = held == (kKdeSuspend | kKdeScreen) && !alone;
    return held;
}

Assertion kdeRow(const std::shared_ptr<KeptText>& text, const LinuxReading& reading, const KdeInhibition& row) {
    ClassifiedRow facts;
    facts.source = std::string(words::kSourceKde);
    bool either = false;
    const std::uint32_t flags = row.flags ? *row.flags : plasma5Policies(reading, either);
    facts.what = either ? std::string(kKdeEitherToken) : kdeFlagTokens(flags);
    const std::string flagWords = either ? std::string(words::kFlagSuspendOrScreen) : kdeFlagWords(flags);
    if (row.active && row.allowed) {
        if (flags & kKdeScreen) facts.blocks.add(SleepKind::display);
        if (flags & kKdeSuspend) facts.blocks.add(SleepKind::idleSystem);
        if (either) facts.note = std::string(words::kKdeEitherNote);
        if (!row.flags && flags == 0) facts.note = std::string(words::kKdeNeitherNote);
    } else if (!row.allowed) {
        facts.note = std::string(words::kKdeSuppressedNote);
    } else {
        facts.note = std::string(words::kKdeInactiveNote);
    }
    facts.note = sentences({facts.note, std::string(words::kHeldUnknownKde)});
    std::string name = appName(reading, row.app);
    if (name.empty()) name = words::kAnApplication;
    facts.activity = text::filled(words::kKdeActivity, {{"flags", flagWords}});

    const HolderKey key{HolderSource::kdePowerDevil, row.app, {}, {}, row.reason, {}};
    std::optional<ProcessInfo> info = LinuxCatalog::info(key);
    if (!info) facts.title = rowTitle(name, flagWords, row.reason);
    return makeRow(text, std::move(facts), std::move(name), row.reason, std::move(info));
}

bool isKdeCopyOfLogind(const LinuxReading& reading, const KdeInhibition& row) {
    if (reading.kdeShape != KdeShape::plasma5) return false;
    for (const LogindInhibitor& lock : reading.logindInhibitors) {
        if (isBlockMode(lock.mode) && lock.who == row.app && lock.why == row.reason) return true;
    }
    return false;
}

}  // namespace

namespace {

struct FlagName {
    std::uint32_t bit;
    std::string_view name;
};

// The named bits in words, then any others as a number; "nothing" when none is set.
std::string flagWords(std::uint32_t flags, std::initializer_list<FlagName> names) {
    std::vector<std::string> pieces;
    std::uint32_t known = 0;
    for (const FlagName& flag : names) {
        known |= flag.bit;
        if (flags & flag.bit) pieces.emplace_back(flag.name);
    }
    if (flags & ~known) pieces.push_back(text::filled(words::kOtherFlags, {{"bits", std::to_string(flags & ~known)}}));
    if (pieces.empty()) return std::string(words::kNoFlags);
    return text::join(pieces, ", ");
}

}  // namespace

std::string gnomeFlagWords(std::uint32_t flags) {
    return flagWords(flags, {{kGnomeLogout, words::kFlagLogout},
                             {kGnomeSwitchUser, words::kFlagSwitchUser},
                             {kGnomeSuspend, words::kFlagSuspend},
                             {kGnomeIdle, words::kFlagIdle},
                             {kGnomeAutomount, words::kFlagAutomount}});
}

std::string kdeFlagWords(std::optional<std::uint32_t> flags) {
    // Plasma 5.27 lists none: an inhibition there may hold either.
    if (!flags) return std::string(words::kFlagSuspendOrScreen);
    return flagWords(*flags, {{kKdeSuspend, words::kFlagSuspend},
                              {kKdePowerProfile, words::kFlagPowerProfile},
                              {kKdeScreen, words::kFlagScreen}});
}

Assertion rowOf(const std::shared_ptr<KeptText>& text, ClassifiedRow facts, std::string processName,
                std::optional<std::string> reason) {
    // The screen's texts hold what the services said: kept as shown text.
    const auto shown = [&text](std::optional<std::string> value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return text->keepShown(std::move(*value));
    };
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
    assertion.id = Uuid::random();
    assertion.pid = facts.pid;
    assertion.blocks = facts.blocks;
    assertion.listedUnder = facts.blocks;
    assertion.expectedHelper = facts.expectedHelper;
    return assertion;
}

AssertionsSnapshot classifyReading(const LinuxReading& reading) {
    std::vector<RowOrigin> origins;
    return classifyReading(reading, origins);
}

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
        if (gnomeRead && isMirrorRow(reading, reading.logindInhibitors[i])) continue;
        snapshot.assertions.push_back(logindRow(text, reading, i, kdeRead));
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
            if (isKdeCopyOfLogind(reading, row)) continue;
            snapshot.assertions.push_back(kdeRow(text, reading, row));
            origins.push_back({SourceId::kdePowerDevil, i});
        }
    }

    addDetails(snapshot, reading);
    return snapshot;
}

}  // namespace lullwick::linuxdesktop

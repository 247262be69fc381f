#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Every text of the Linux restart side: the Restart tab's intro and caveat, the
// previous-shutdown card, and the titles, sources, details and advice of the findings.
// Kept in one place so the screen, the report and the tests agree on every character.
namespace lullwick::linuxrestart::words {

// ---- The Restart tab ----
inline constexpr std::string_view kIntro =
    "When you choose Restart and nothing happens, a password is asked for, or it takes minutes, "
    "something is usually holding it: a program that asked the system to wait, a package install "
    "at work, an app with unsaved work, or another user still logged in. This gathers what Linux "
    "records about that and ranks the likely cause.";
inline constexpr std::string_view kAnalyzing = "Reading logind, the desktop session and the package locks…";
// The verdict when nothing was found but some evidence could not be seen, in place of
// the plain all-clear.
inline constexpr std::string_view kVerdictLikelyMany = "Found likely causes that are holding up restart.";
inline constexpr std::string_view kVerdictIncomplete =
    "No restart blocker found in what could be read, but some evidence could not be seen.";
inline constexpr std::string_view kCaveatTitle = "What this can’t see";
inline constexpr std::string_view kCaveat =
    "Nothing on Linux names the restart blocker with certainty, so this ranks evidence rather than "
    "giving one guaranteed answer. An app that never tells the desktop it is busy can’t be seen "
    "here, and the previous shutdown can only be read by members of the adm or systemd-journal "
    "groups.";

// ---- The previous-shutdown card ----
inline constexpr std::string_view kShutdownCardTitle = "Previous shutdown";
inline constexpr std::string_view kReadLastShutdown = "Read last shutdown";
inline constexpr std::string_view kReadAgain = "Read again";
inline constexpr std::string_view kReadingShutdown = "Reading the previous boot’s journal…";
inline constexpr std::string_view kJournalReadable = "The previous boot’s journal can be read.";
inline constexpr std::string_view kJournalPartlyReadable =
    "Only your own part of the journal can be read; the system’s part is hidden from you.";
inline constexpr std::string_view kJournalNotReadable = "The system journal is not readable to you.";
inline constexpr std::string_view kNoPreviousShutdown =
    "There is no record of a previous shutdown: the journal holds no earlier boot.";
inline constexpr std::string_view kNoJournal =
    "There is no record of a previous shutdown: journalctl finds no journal on this system.";
inline constexpr std::string_view kJournalFailedPrefix = "Couldn’t read the journal: ";
inline constexpr std::string_view kJournalOutputUnreadable = "The journal’s output could not be read.";
inline constexpr std::string_view kNothingSlow = "No unit took longer than 10 seconds to stop.";
inline constexpr std::string_view kHeldUpPrefix = "What held up the last shutdown: ";
inline constexpr std::string_view kSlowestPrefix = "Slowest to stop: ";

// The advice when the journal is closed to this user. Group changes take effect at the
// next login, so the advice says so.
inline std::string journalAccessAdvice(std::string_view loginName) {
    std::string advice = "To let Lullwick read it, run “sudo usermod -aG systemd-journal ";
    advice += loginName.empty() ? std::string_view("$USER") : loginName;
    advice += "”, then log out and back in.";
    return advice;
}

// ---- Durations, in words: "5 seconds", "2.4 seconds", "1 minute 30 seconds" ----
inline std::string countWords(std::int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

inline std::string durationWords(std::chrono::microseconds duration) {
    const std::int64_t us = duration.count() < 0 ? 0 : duration.count();
    if (us < 1'000'000) {
        if (us == 0) return "0 seconds";
        if (us < 100'000) return "less than a second";
    }
    if (us < 10'000'000) {
        // One decimal below ten seconds, where a tenth still says something.
        const std::int64_t tenths = (us + 50'000) / 100'000;
        if (tenths % 10 == 0) return countWords(tenths / 10, "second", "seconds");
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " seconds";
    }
    const std::int64_t seconds = (us + 500'000) / 1'000'000;
    if (seconds < 60) return countWords(seconds, "second", "seconds");
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds % 3600 / 60;
    const std::int64_t rest = seconds % 60;
    std::string text;
    if (hours > 0) {
        text = countWords(hours, "hour", "hours");
        if (minutes > 0) text += " " + countWords(minutes, "minute", "minutes");
        return text;
    }
    text = countWords(minutes, "minute", "minutes");
    if (rest > 0) text += " " + countWords(rest, "second", "seconds");
    return text;
}

// ---- Pieces used inside details ----
inline constexpr std::string_view kBullet = "• ";
// The process behind a lock, after its pid: "(pid 6880, process “sleep”)", spelt as the
// Summary spells it.
inline constexpr std::string_view kProcessInfix = ", process “";
inline constexpr std::string_view kProcessSuffix = "”";
inline constexpr std::string_view kPidWord = "pid ";
inline constexpr std::string_view kUidWord = "UID ";
inline constexpr std::string_view kUserUnitOf = " (user ";  // "pipewire.service (user alice)"
inline constexpr std::string_view kNoReason = "no reason given";

// ---- Likely: a logind shutdown lock in block mode ----
inline constexpr std::string_view kBlockSource = "Shutdown lock";
inline constexpr std::string_view kBlockTitleTail = " is blocking restarts right now";
inline constexpr std::string_view kBlockDetailHead = " holds a lock that tells logind not to shut down or restart. Its reason: ";
inline constexpr std::string_view kBlockOtherUserHead = " It runs as ";
inline constexpr std::string_view kBlockOtherUserTail =
    ", so a restart will ask for an administrator password or be refused.";
inline constexpr std::string_view kBlockAdvice =
    "Let it finish, or close the program that holds the lock, then restart.";
inline constexpr std::string_view kPackageKitTitle = "Software updates are installing right now";
inline constexpr std::string_view kPackageKitAdvice =
    "Don’t interrupt it: let the update finish, then restart. Cutting an update off midway can "
    "leave software half installed or the system unable to start.";
inline constexpr std::string_view kFirmwareTitle = "A firmware update is running right now";
inline constexpr std::string_view kFirmwareAdvice =
    "Don’t interrupt it and keep the power on: let the update finish, then restart. Cutting a "
    "firmware update off can leave the device unusable.";

// ---- Likely: gnome-session's one lock for its apps, where their own list isn't read ----
// {holder} is gnome-session's process ("gnome-session-b (pid 2001)"), {why} what kept
// GNOME's list from being read, {user} whose session it is.
inline constexpr std::string_view kMirrorOwnTitle = "Apps in your GNOME session asked to hold off restarting";
inline constexpr std::string_view kMirrorOwnDetail =
    "gnome-session ({holder}) holds this lock for the apps of your session that asked GNOME to wait (“user "
    "session inhibited”). GNOME’s own list names them, and it couldn’t be read here: {why}.";
inline constexpr std::string_view kMirrorOwnAdvice =
    "Save your work in each open app and finish or close what is busy: when you restart, GNOME lists the apps that "
    "asked. Don’t end gnome-session itself: that ends your whole session, unsaved work and all.";
inline constexpr std::string_view kMirrorListNotRead = "it wasn’t read";
inline constexpr std::string_view kMirrorOtherTitle = "Another user’s GNOME session is holding off restarts";
inline constexpr std::string_view kMirrorOtherDetail =
    "gnome-session ({holder}) holds this lock for the apps in {user}’s session that asked GNOME to wait (“user "
    "session inhibited”). That session’s list can’t be read from here, and a restart will ask for an "
    "administrator password or be refused.";
inline constexpr std::string_view kMirrorOtherAdvice =
    "Ask {user} to save their work and log out, or enter an administrator password when asked.";

// ---- Likely: one package operation, its logind locks and lock files told once ----
inline constexpr std::string_view kAptTitle = "Packages are being installed or removed right now";
inline constexpr std::string_view kPackageOperationSource = "Package operation";
inline constexpr std::string_view kPackageOperationHead =
    "One package operation holds all of these; it ends them itself when it is done:\n\n";
inline constexpr std::string_view kPackageOperationAdvice =
    "Don’t interrupt it: let it finish, then restart. Cutting a package installation off midway can leave "
    "software half installed or the system unable to start.";
// A worker known by whose it is, after its own pid: "(pid 1300, started by packagekitd,
// pid 1234)".
inline constexpr std::string_view kStartedBy = ", started by {parent}, pid {pid}";

// ---- Likely: the package manager's lock ----
inline constexpr std::string_view kPackageLockSource = "Package manager";
inline constexpr std::string_view kPackageLockTitleTail = " is using the package manager right now";
inline constexpr std::string_view kPackageLockTitleNoName = "The package manager is in use right now";
inline constexpr std::string_view kPackageLockHolds = " holds ";
inline constexpr std::string_view kPackageLockUnnamed = "A process (this kind of lock does not name it) holds ";
inline constexpr std::string_view kPackageLockCommand = "\n\nCommand: ";
inline constexpr std::string_view kPackageLockWaiting = "\n\nWaiting for it: ";
inline constexpr std::string_view kPackageLockAdvice =
    "Let it finish before you restart: stopping a package install midway can leave software half "
    "installed.";

// ---- Likely: GNOME logout inhibitors ----
inline constexpr std::string_view kLogoutSource = "GNOME session";
inline std::string logoutTitle(std::size_t count) {
    if (count == 1) return "GNOME will list 1 app as busy or with unsaved work";
    return "GNOME will list " + std::to_string(count) + " apps as busy or with unsaved work";
}
inline std::string logoutDetailHead(std::size_t count) {
    if (count == 1) {
        return "This app asked GNOME to hold off logging out. When you restart, GNOME stops and lists "
               "it before it goes on:\n\n";
    }
    return "These apps asked GNOME to hold off logging out. When you restart, GNOME stops and lists "
           "them before it goes on:\n\n";
}
inline constexpr std::string_view kLogoutAdvice =
    "Switch to each app, save or finish its work and close it, then restart.";

// ---- Likely: other users' sessions ----
inline constexpr std::string_view kSessionsSource = "Other users";
inline constexpr std::string_view kSessionsTitleOne = "Another user is also logged in: {user}";
inline constexpr std::string_view kSessionsTitleMany = "Other users are logged in";
inline constexpr std::string_view kSessionsDetailHead =
    "A restart ends their sessions too, so it will ask for an administrator password:\n\n";
inline std::string sessionCountWords(std::size_t count) {
    return count == 1 ? std::string{} : " (" + std::to_string(count) + " sessions)";
}
inline constexpr std::string_view kSessionsAdvice =
    "Ask them to save their work and log out, or enter an administrator password when asked.";

// ---- Possible: shutdown locks in delay mode ----
inline constexpr std::string_view kDelaySource = "Shutdown delay";
inline constexpr std::string_view kDelayTitleOneTail = " can delay a restart";
inline std::string delayTitleMany(std::size_t count) {
    return std::to_string(count) + " programs can delay a restart";
}
inline std::string delayDetailHead(std::size_t count) {
    if (count == 1) return "This program asked logind to wait before a restart so it can finish first:\n\n";
    return "These programs asked logind to wait before a restart so they can finish first:\n\n";
}
inline std::string delayLimit(std::size_t count, const std::string& limitWords) {
    const std::string_view them = count == 1 ? "it" : "them";
    if (limitWords.empty()) {
        return "\n\nlogind waits for " + std::string(them) +
               " only a limited time (its InhibitDelayMaxSec setting), then goes on.";
    }
    return "\n\nlogind waits up to " + limitWords + " for " + std::string(them) + ", then goes on.";
}
inline constexpr std::string_view kUnattendedUpgrades =
    " unattended-upgrades holds its lock whenever its service runs, not only during an upgrade; only when an "
    "upgrade is under way as you restart can it keep its own stop going far longer, while the upgrade finishes.";
inline constexpr std::string_view kDelayAdvice =
    "Usually nothing to do: such waits end on their own. If restarts keep taking minutes, check what "
    "the programs named here are doing.";

// ---- Possible: an offline update waiting for the next start ----
inline constexpr std::string_view kOfflineSource = "Offline update";
inline constexpr std::string_view kOfflineTitle = "Updates will install when the computer next starts";
inline constexpr std::string_view kOfflineDetailHead =
    "/system-update is present, so the next start installs updates before the desktop appears "
    "and takes longer than usual.";
inline constexpr std::string_view kOfflinePointsTo = " It points to ";
inline constexpr std::string_view kOfflinePackagesHead = "\n\nPrepared packages:\n\n";
inline constexpr std::string_view kOfflineAdvice =
    "Restart when you can leave the computer for a while, and keep it on until the updates are "
    "done and it has started again.";
inline constexpr std::string_view kPreparedTitle = "Updates are downloaded and ready to install at a restart";
inline constexpr std::string_view kPreparedDetail =
    "PackageKit has prepared updates (/var/lib/PackageKit/prepared-update). They install at a "
    "restart only if you choose to restart and install them.";
inline constexpr std::string_view kPreparedAdvice =
    "Choose Restart & Install when you can leave the computer for a while.";

// ---- Possible: the previous shutdown was slow ----
inline constexpr std::string_view kShutdownSource = "Previous shutdown";
inline constexpr std::string_view kShutdownTitleHead = "The last shutdown waited ";
inline constexpr std::string_view kShutdownTitleFor = " for ";
inline constexpr std::string_view kShutdownTitleTimedOut = "A stop timed out during the last shutdown";
inline constexpr std::string_view kShutdownTitleDelay = "The last shutdown waited for a delay lock to time out";
inline constexpr std::string_view kShutdownSlowestHead = "In the previous boot’s journal, ";
inline constexpr std::string_view kShutdownSlowestMid = " took ";
inline constexpr std::string_view kShutdownSlowestTail = " to stop.";
inline constexpr std::string_view kShutdownOthersHead = "\n\nAlso over 10 seconds:\n\n";
inline constexpr std::string_view kShutdownTimedOutHead =
    "\n\nTimed out and were killed:\n\n";
inline constexpr std::string_view kShutdownUnfinishedHead =
    "\n\nStill stopping when the journal ends (at least this long):\n\n";
inline constexpr std::string_view kShutdownDelayHead =
    "\n\nlogind waited for a delay lock until its timeout:\n\n";
inline std::string shutdownAdvice(std::string_view unit, bool userUnit) {
    std::string advice = "If every shutdown is this slow, look at what ";
    advice += unit;
    advice += " does when it stops: “journalctl ";
    if (userUnit) advice += "--user ";
    advice += "-b -1 -u ";
    advice += unit;
    advice += "” shows its last messages.";
    return advice;
}
inline constexpr std::string_view kShutdownDelayAdvice =
    "If every shutdown waits like this, look at what the program named in logind’s line is doing "
    "when you restart.";

// ---- For reference: a restart is due ----
inline constexpr std::string_view kPendingSource = "Restart pending";
inline constexpr std::string_view kPendingTitle = "A restart is due to finish installing updates";
inline constexpr std::string_view kPendingDetail =
    "/run/reboot-required is present: some updates installed since the last start take effect "
    "only after a restart.";
inline constexpr std::string_view kPendingPackagesHead = " Packages that asked for it:\n\n";
inline constexpr std::string_view kPendingMore = ", and more";
inline constexpr std::string_view kPendingAdvice = "Restart when it suits you.";

// ---- For reference: the running apps ----
inline constexpr std::string_view kAppsSource = "Running apps";
inline std::string appsTitle(std::size_t count) {
    if (count == 1) return "1 app is open and will be closed";
    return std::to_string(count) + " apps are open and will be closed";
}
inline constexpr std::string_view kAppsDetailHead =
    "When you restart, these apps are closed. Any one of them may hold unsaved work:\n\n";
inline constexpr std::string_view kAppsAdvice =
    "Save your work in each one before you restart: an app that is closed without asking can lose "
    "unsaved changes.";

// ---- For reference: what could not be seen ----
// Its source names where each piece was looked for, as the other cards name theirs:
// "logind, GNOME session".
inline constexpr std::string_view kUnseenSourceLogind = "logind";
inline constexpr std::string_view kUnseenSourceFiles = "Update files";
inline constexpr std::string_view kUnseenSourceSeparator = ", ";
inline constexpr std::string_view kUnseenTitle = "Some evidence could not be read";
inline constexpr std::string_view kUnseenDetailHead =
    "This check could not see the following, so a clean result does not mean nothing holds the "
    "restart:\n\n";
inline constexpr std::string_view kUnseenAdvice =
    "Treat the result as incomplete. Fix what is named above if you can, then analyze again.";
inline constexpr std::string_view kUnseenLogind = "logind’s locks and sessions";
inline constexpr std::string_view kUnseenGnome = "GNOME’s list of busy apps";
inline constexpr std::string_view kUnseenPackageLock = "who holds the package manager’s lock";
inline constexpr std::string_view kUnseenFiles = "the update files";
inline constexpr std::string_view kUnseenJournal = "the previous shutdown";
inline constexpr std::string_view kUnseenJournalSystem = "the system’s part of the previous shutdown";
inline constexpr std::string_view kNotRead = "not read";
inline constexpr std::string_view kLogindMissing = "logind is not on the system bus";
inline constexpr std::string_view kUnseenSeparator = ": ";
inline constexpr std::string_view kNotRegularFile = "not a regular file";
inline constexpr std::string_view kExitStatus = "exit status ";

}  // namespace lullwick::linuxrestart::words

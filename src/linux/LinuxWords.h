#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Every text a Linux reading shows, in one place: the Summary, its report, the window
// header, the error box, the rows and the Details. linuxWords() hands the screens and
// reports theirs; the restart texts are in LinuxRestartWords.h.
namespace lullwick::linuxwords {

// ---- Header ----------------------------------------------------------------------------
inline constexpr std::string_view kReading = "Reading the power services…";
inline constexpr std::string_view kClickRefresh = "Click Refresh to read the power services.";
inline constexpr std::string_view kReadingFailed = "Couldn’t read the power services. Click Refresh to try again.";

// ---- Errors ----------------------------------------------------------------------------
// When the system bus could not be reached: {problem} is what is missing (busUnreachable).
inline constexpr std::string_view kNoLogind =
    "Lullwick can’t reach systemd-logind: {problem}. Run Lullwick inside your desktop session.";
// What a bus that could not be reached is missing, in plain words, by the errno of the
// attempt: "this session has no system bus".
std::string busUnreachable(bool systemBus, int error);
// {problem}: the bus's own message, without its closing full stop.
inline constexpr std::string_view kNoSystemBus = "Couldn’t reach the system’s power service (systemd-logind): {problem}.";
inline constexpr std::string_view kLogindFailed = "The system’s power service (systemd-logind) didn’t answer: {problem}.";
inline constexpr std::string_view kNoAnswer = "no answer";  // when the bus gave no message
inline constexpr std::string_view kNoLogindOnBus = "nothing on the system bus answers as org.freedesktop.login1";

// ---- Summary ---------------------------------------------------------------------------
inline constexpr std::string_view kHeadlineClear = "Nothing is preventing this computer from sleeping.";
// What no service lists can keep the computer or the screen awake too: an all-clear is
// only of what they list, and names what they can't.
inline constexpr std::string_view kHeadlineClearListed =
    "Nothing the power services list is preventing this computer from sleeping.";
inline constexpr std::string_view kBlindSpotsSentence = "What none of them lists can’t be seen here: {spots}.";
inline constexpr std::string_view kBlindSpotWayland = "a Wayland app’s idle-inhibit request";
inline constexpr std::string_view kBlindSpotX11 = "a program that suspends the X11 screensaver (as mpv does)";
inline constexpr std::string_view kBlindSpotIdleDaemons = "the idle daemons of some desktops (swayidle, hypridle)";
// A reading that could not see every source gives no all-clear; {sources} names them.
inline constexpr std::string_view kHeadlineClearUnseen =
    "Nothing found is preventing this computer from sleeping, but some sources couldn’t be read: {sources}.";
inline constexpr std::string_view kUnseenSentence = "Some sources couldn’t be read: {sources}.";
inline constexpr std::string_view kHeadlineClearNotInFile =
    "Nothing in this file is preventing sleep, but some sources aren’t in it: {sources}.";
inline constexpr std::string_view kNotInFileSentence = "Some sources aren’t in this file: {sources}.";
inline constexpr std::string_view kSavedListingOrigin = "linuxListing";  // JSON "origin" of such a reading
// What could not be read when the desktop session's bus itself could not be reached.
inline constexpr std::string_view kUnseenSessionBus = "the desktop session";
inline constexpr std::string_view kSummaryIntro =
    "Inhibitor locks are requests to Linux—from apps, from the desktop and from the system "
    "itself—that say, in effect, “don’t sleep yet, I’m doing something.” systemd-logind keeps them "
    "for the whole system; GNOME and KDE keep their own lists for the desktop session. This screen "
    "lists every lock currently held on this computer and the kind of sleep it prevents.";
inline constexpr std::string_view kIdleSystemExplanation =
    "The computer normally suspends on its own after a stretch of inactivity. When something blocks "
    "idle sleep, it stays awake even though you’re not using it. Suspending by hand—from the system "
    "menu, or by closing the lid—may still work.";
inline constexpr std::string_view kSystemExplanation =
    "Held against every suspend, including one you ask for and closing the lid. This is rare and "
    "usually intentional, like during an update or while a virtual machine runs. Another user’s or "
    "root’s lock makes suspend ask for a password instead.";
inline constexpr std::string_view kDisplayExplanation =
    "When something blocks display sleep, the screen stays on and doesn’t lock after the blank-screen "
    "delay—usually because a video, a call or a game is running.";
inline constexpr std::string_view kOthersTitle = "Expected helpers and other locks";
inline constexpr std::string_view kOthersExplanation =
    "These locks don’t keep the computer awake on their own. Delay locks only hold a suspend or "
    "shutdown back for a moment while their holder tidies up; the desktop takes the power, suspend "
    "and lid keys so it can handle them itself, and a program that takes the lid switch or a key "
    "changes only what closing the lid or pressing that key does; and shutdown locks, like apps "
    "asking to hold off logging out (often for unsaved work), matter when you restart (see the "
    "Restart tab).";
inline constexpr std::string_view kOpenSystemMonitor = "Open System Monitor";
inline constexpr std::string_view kOpenSystemMonitorRowHelp =
    "Opens the system monitor and copies the relevant PID to the clipboard so you can paste it into "
    "its search field.";
inline constexpr std::string_view kWhereToLookNextText =
    "These are the places in the desktop’s settings to adjust sleep behavior or see what’s connected.";
inline constexpr std::string_view kSettingsAppMissing =
    "Lullwick found no settings app here that opens this page. Look for it in your desktop’s own settings.";
inline constexpr std::string_view kSystemMonitorTip =
    "Tip: rows from GNOME and KDE name an application but no PID; look for it by name in the system "
    "monitor. A command run under systemd-inhibit holds its lock until that command ends.";
inline constexpr std::string_view kBlindSpotsTitle = "What this can’t see";
inline constexpr std::string_view kBlindSpotsText =
    "Some ways of keeping the screen on aren’t listed by any of these services: a Wayland app’s "
    "idle-inhibit request, a program that suspends the X11 screensaver, and the idle daemons of "
    "some desktops (sway’s swayidle, Hyprland’s hypridle). If the screen stays on and nothing "
    "shows here, look for one of those.";

// Settings links: same panes as on the Mac, named the way Linux desktops name them.
inline constexpr std::string_view kLinkPower = "Power settings (screen blank and automatic suspend)";
inline constexpr std::string_view kLinkLockScreen = "Screen lock settings";
inline constexpr std::string_view kLinkBluetooth = "Bluetooth (devices that can wake the computer)";
inline constexpr std::string_view kLinkSharing = "Sharing (file sharing, screen sharing, remote login)";

// ---- Rows ------------------------------------------------------------------------------
inline constexpr std::string_view kSourceLogind = "logind";
inline constexpr std::string_view kSourceGnome = "GNOME session";
inline constexpr std::string_view kSourceKde = "KDE power management";
// A block lock of root's or another user's on sleep or on shutdown: logind asks for a
// password before it suspends or restarts past it. A lock on idle, the keys or the lid
// only changes what idling, a key or the lid does, and asks nothing.
inline constexpr std::string_view kRootAsksPasswordSleep = "Held by root: suspending will ask for a password.";
inline constexpr std::string_view kRootAsksPasswordShutdown = "Held by root: restarting will ask for a password.";
inline constexpr std::string_view kUserAsksPasswordSleep =
    "Held by another user ({user}): suspending will ask for a password.";
inline constexpr std::string_view kUserAsksPasswordShutdown =
    "Held by another user ({user}): restarting will ask for a password.";

// A program other than the desktop's own power manager that takes the lid switch or a
// key from logind: logind leaves that switch or key alone while the lock is held, and
// every kind of sleep still works. {holder} names the program, {handled} what it took
// ("the lid switch and the power key").
inline constexpr std::string_view kLidTakenTitle = "Closing the lid won’t put the computer to sleep";
inline constexpr std::string_view kLidTakenExplanation =
    "{holder} asked logind to leave {handled} to it, so closing the lid doesn’t suspend the computer while it "
    "holds this lock. It blocks no kind of sleep: Suspend in the system menu and suspending when idle still work.";
inline constexpr std::string_view kKeyTakenTitle = "Pressing {handled} is left to {holder}";
inline constexpr std::string_view kKeyTakenExplanation =
    "{holder} asked logind to leave {handled} to it, so pressing it does only what {holder} does with it. It "
    "blocks no kind of sleep: Suspend in the system menu, closing the lid and suspending when idle still work.";
inline constexpr std::string_view kKeysTakenExplanation =
    "{holder} asked logind to leave {handled} to it, so pressing them does only what {holder} does with them. It "
    "blocks no kind of sleep: Suspend in the system menu, closing the lid and suspending when idle still work.";
inline constexpr std::string_view kTakenAction =
    "End {holder} to have {handled} act as your power settings say again: the lock goes with it.";
inline constexpr std::string_view kAnd = "{first} and {last}";  // the last two of a list
inline constexpr std::string_view kUserByUid = "uid {uid}";  // a user without a name

// gnome-session's one lock for another user's session: that session's list is not ours
// to read.
inline constexpr std::string_view kOtherSessionMirrorHeadline = "Another user’s GNOME session is holding sleep off";
inline constexpr std::string_view kOtherSessionMirrorExplanation =
    "gnome-session copies the inhibitors of another user’s session into this one system lock, named after that "
    "user. The applications that asked are in that session’s own list, which Lullwick can’t read from here.";
inline constexpr std::string_view kOtherSessionMirrorAction =
    "Ask that user to pause or quit the application that asked, or to log out.";

// How long a row has been held, where that can't be known, and why not. {duration} is how
// long the lock's program has run, which bounds it: "2 hours 5 minutes".
inline constexpr std::string_view kHeldAtMost =
    "Since when isn’t known (logind’s record of the lock couldn’t be read), but no longer than its program has "
    "run: {duration}.";
inline constexpr std::string_view kHeldUnknownLogind =
    "Since when isn’t known: logind’s record of the lock couldn’t be read.";
inline constexpr std::string_view kHeldUnknownSaved = "Since when isn’t known: a saved listing doesn’t say.";
inline constexpr std::string_view kHeldUnknownGnome = "Since when isn’t known: GNOME doesn’t record it.";
inline constexpr std::string_view kHeldUnknownKde = "Since when isn’t known: KDE doesn’t record it.";

// A lock whose recorded process has ended: logind keeps it while any copy of its
// reference is open, as in a program that forked away from the one that took it.
inline constexpr std::string_view kHolderTookOver =
    "logind lists pid {pid} for this lock, which has ended; {process} (pid {holder}) kept the lock and holds it now.";
inline constexpr std::string_view kHolderGoneSaved =
    "The listing names no program for pid {pid} (“n/a”): that process had ended, and another kept the lock.";
inline constexpr std::string_view kHolderGoneUnseen =
    "logind lists pid {pid} for this lock, which has ended; the process that kept the lock can’t be seen from "
    "here (it may be another user’s).";

// A GNOME inhibitor taken through xdg-screensaver (by mpv, caffeine, some games): named by
// its window's title (app id and reason alike), not by a program. {window} is the title.
inline constexpr std::string_view kWindowTitle = "A window is keeping the screen on: “{window}”";
inline constexpr std::string_view kUntitledWindowTitle = "A window without a title is keeping the screen on";
inline constexpr std::string_view kWindowExplanation =
    "A program asked, through xdg-screensaver, to keep the screen on for one of its windows (window {xid}); GNOME "
    "names such a request by the window’s title, not by the program. mpv, caffeine and some games ask this way.";
inline constexpr std::string_view kWindowAction =
    "Stop what plays in that window, or close it; the request ends with the program that made it.";
inline constexpr std::string_view kAWindow = "A window";  // the holder's name for an untitled one

// gnome-session's one lock for this session, when GNOME's own list couldn't be read.
inline constexpr std::string_view kUnreadMirrorHeadline = "Apps in your GNOME session are holding sleep off";
inline constexpr std::string_view kUnreadMirrorExplanation =
    "gnome-session copies its own list of inhibitors into this one system lock, named after your user. GNOME’s "
    "own list, which names the apps that asked, couldn’t be read here.";
inline constexpr std::string_view kUnreadMirrorAction =
    "Look in your session for what is playing, copying or busy, and pause or quit it. Don’t end gnome-session "
    "itself: it is your session.";

// Plasma 5.27 lists no policy per inhibition, and HasInhibition says what its
// inhibitions hold together: where that is both, or it didn't say, each row may hold either.
inline constexpr std::string_view kKdeEitherNote =
    "Plasma 5.27 doesn’t say what each of its inhibitions holds off: this one keeps the computer from suspending "
    "when idle, the screen from dimming and locking, or both.";
inline constexpr std::string_view kKdeNeitherNote =
    "KDE says none of its inhibitions holds off suspending or the screen just now.";

inline constexpr std::string_view kKdeSuppressedNote =
    "Blocked by you in KDE’s battery and brightness applet: it holds nothing now.";
inline constexpr std::string_view kKdeInactiveNote = "Requested, but not in effect right now.";

// ---- Rows: how a holder and what it holds are named ----------------------------------
inline constexpr std::string_view kNothingScheduled = "none";  // ScheduledShutdown with nothing set
inline constexpr std::string_view kScheduled = "{type} at {time}";  // "reboot at 2026-12-17T10:00:00+00:00"
inline constexpr std::string_view kQuotedReason = "“{reason}”";    // the holder's own reason
inline constexpr std::string_view kAProgram = "A program";         // a logind lock with no who
inline constexpr std::string_view kFlatpakApp = "{name} (Flatpak)";  // an app installed with Flatpak
inline constexpr std::string_view kAnApplication = "An application";  // a desktop row with no app name
// A row's title without a telling reason ("firefox is blocking idle"), or with a reason
// that is only a token ("… (video-playing)").
inline constexpr std::string_view kIsBlocking = "{holder} is blocking {what}";
inline constexpr std::string_view kIsBlockingBecause = "{holder} is blocking {what} ({reason})";
// The process line after the holder's name: the lock's mode and what it holds, and the
// process behind it when its name differs from the holder's.
inline constexpr std::string_view kLogindActivity = "—logind {mode} on {what}";
inline constexpr std::string_view kLogindActivityOfProcess = "—logind {mode} on {what}, process “{process}”";
inline constexpr std::string_view kGnomeActivity = "—asks GNOME to hold off {flags}";
inline constexpr std::string_view kKdeActivity = "—asks KDE to hold off {flags}";
inline constexpr std::string_view kDelayLock = "delay lock";
inline constexpr std::string_view kWeakBlockLock = "weak block lock";
inline constexpr std::string_view kBlockLock = "block lock";
inline constexpr std::string_view kOtherModeLock = "{mode} lock";  // a mode of another name
// What a logind lock holds, for its keys and switches; other tokens stand as they are.
inline constexpr std::string_view kLidSwitch = "the lid switch";
inline constexpr std::string_view kPowerKey = "the power key";
inline constexpr std::string_view kSuspendKey = "the suspend key";
inline constexpr std::string_view kHibernateKey = "the hibernate key";
inline constexpr std::string_view kRebootKey = "the reboot key";
inline constexpr std::string_view kNothingNamed = "nothing named";
// The desktop lists' flags.
inline constexpr std::string_view kFlagLogout = "logout";
inline constexpr std::string_view kFlagSwitchUser = "switch user";
inline constexpr std::string_view kFlagSuspend = "suspend";
inline constexpr std::string_view kFlagIdle = "idle";
inline constexpr std::string_view kFlagAutomount = "automount";
inline constexpr std::string_view kFlagPowerProfile = "power profile";
inline constexpr std::string_view kFlagScreen = "screen";
inline constexpr std::string_view kFlagSuspendOrScreen = "suspend or screen";  // Plasma 5.27, not told which
inline constexpr std::string_view kOtherFlags = "flags {bits}";  // the unnamed bits as a number
inline constexpr std::string_view kNoFlags = "nothing";

// ---- Details tables ------------------------------------------------------------------
inline constexpr std::string_view kNotAvailable = "n/a";
// A KDE row's flags, when it holds nothing now.
inline constexpr std::string_view kFlagsBlockedByYou = "{flags} (blocked by you)";
inline constexpr std::string_view kFlagsRequested = "{flags} (requested)";
// A table's closing line, as systemd-inhibit ends its own: the one form for a count of 1.
inline constexpr std::string_view kInhibitorListed = "{count} inhibitor listed.";
inline constexpr std::string_view kInhibitorsListed = "{count} inhibitors listed.";
inline constexpr std::string_view kInhibitionListed = "{count} inhibition listed.";
inline constexpr std::string_view kInhibitionsListed = "{count} inhibitions listed.";

// ---- Report ----------------------------------------------------------------------------
inline constexpr std::string_view kReportSources = "Sources";
inline constexpr std::string_view kReportExpected = "Expected helpers and other locks";

// ---- Details ---------------------------------------------------------------------------
inline constexpr std::string_view kLogindHeading = "logind inhibitor locks";
inline constexpr std::string_view kGnomeHeading = "GNOME session inhibitors";
inline constexpr std::string_view kKdeHeading = "KDE power management inhibitions";
inline constexpr std::string_view kSourcesHeading = "Sources read";
inline constexpr std::string_view kDetailsLegend =
    "Orange lines hold sleep off, blue lines only delay it for a moment, and grey lines block none of the three "
    "kinds of sleep.";
// What a screen reader says after a line of each colour of the legend, and after the
// table's headings.
inline constexpr std::string_view kMeansHoldsSleepOff = "holds sleep off";
inline constexpr std::string_view kMeansDelaysSleep = "only delays sleep for a moment";
inline constexpr std::string_view kMeansBlocksNone = "blocks none of the three kinds of sleep";
inline constexpr std::string_view kMeansColumnHeadings = "column headings";
inline constexpr std::string_view kSettingsHeading = "logind settings";

// What a source could not be read for when the reading's time limit ran out:
// "no answer within the reading's time limit of 5 seconds".
std::string readingTimeLimitText(std::chrono::milliseconds limit);
inline constexpr std::string_view kTimeLimitSecond = "no answer within the reading’s time limit of {seconds} second";
inline constexpr std::string_view kTimeLimitSeconds = "no answer within the reading’s time limit of {seconds} seconds";

// Why a file of the restart evidence could not be read, in plain words, by errno:
// "not readable by this user".
std::string fileUnreadable(int error);

// A source's line in the list of sources read: its name and one of the states below.
inline constexpr std::string_view kSourceLine = "{source}: {state}";
inline constexpr std::string_view kStateRead = "read";
inline constexpr std::string_view kStateReadWith = "read ({detail})";  // with what the source said of itself
inline constexpr std::string_view kStateAbsent = "not running";
inline constexpr std::string_view kStateFailed = "couldn’t be read: {reason}";
// GNOME and KDE when the desktop session's bus could not be reached.
inline constexpr std::string_view kStateNotChecked = "not checked: {reason}";
inline constexpr std::string_view kStateNotInFile = "not in this file";

// ---- Watching
inline constexpr std::string_view kWatchStarted = "Watching for changes. Press Ctrl+C to stop.";
inline constexpr std::string_view kWatchNowBlocking = "{holder} is now blocking {kinds}";
inline constexpr std::string_view kWatchNowBlockingBecause = "{holder} is now blocking {kinds}: “{reason}”";
inline constexpr std::string_view kWatchNowHolding = "{holder} now holds a lock that blocks no sleep";
inline constexpr std::string_view kWatchNowHoldingBecause = "{holder} now holds a lock that blocks no sleep: “{reason}”";
inline constexpr std::string_view kWatchReleased = "{holder} released its lock";
inline constexpr std::string_view kWatchUnwatched = "Not watched just now, tried again shortly: {sources}";
inline constexpr std::string_view kWatchWatchedAgain = "Every source is watched again.";
inline constexpr std::string_view kWatchUnread = "Not read just now, their locks kept as last read and read again shortly: {sources}";
inline constexpr std::string_view kWatchReadAgain = "Every source is read again.";
// The sources a watch names when it can't follow them, and why.
inline constexpr std::string_view kWatchLogind = "logind: {problem}";
inline constexpr std::string_view kWatchSession = "the session bus (GNOME and KDE): {problem}";

// ---- Saved readings that can't be read
// This build opens a Mac's listings too.
inline constexpr std::string_view kUnknownSavedFile =
    "This file isn’t a saved reading Lullwick knows (a pmset listing, a systemd-inhibit or gnome-session-inhibit "
    "listing, or Lullwick’s JSON).";
inline constexpr std::string_view kSavedInhibitListDamaged =
    "This systemd-inhibit listing has lines Lullwick can’t read as locks, so it can’t say what they hold. Save "
    "the output of “systemd-inhibit --list” again, unchanged.";
inline constexpr std::string_view kSavedInhibitListCutOff =
    "This systemd-inhibit listing was cut off when it was saved: its header, its locks and its count of them "
    "aren’t all there. Save the whole output of “systemd-inhibit --list” again.";
inline constexpr std::string_view kSavedJsonDamaged =
    "This Lullwick JSON of a Linux reading is incomplete: it lacks its rows, its blocks or the time it was "
    "captured.";

}  // namespace lullwick::linuxwords

namespace lullwick {

struct Words;
// The words of a Linux reading, gathered from the texts above and the restart words.
const Words& linuxWords();
// The same for a saved tool listing, which holds one source's list: what it lacks was
// not read at all, rather than read and failed.
const Words& linuxSavedListingWords();

}  // namespace lullwick

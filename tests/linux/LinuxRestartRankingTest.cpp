#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "linux/LinuxRestartRanking.h"
#include "linux/LinuxRestartWords.h"

namespace lullwick::linuxrestart {
namespace {

using namespace std::chrono_literals;
using linuxdesktop::GnomeInhibitor;
using linuxdesktop::LinuxReading;
using linuxdesktop::LogindInhibitor;
using linuxdesktop::LogindSession;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;
using State = SourceStatus::State;

// A desktop with logind and GNOME read and nothing held: the all-clear.
LinuxRestartEvidence quietDesktop() {
    LinuxRestartEvidence evidence;
    LinuxReading reading;
    reading.sources = {{SourceId::logind, State::read, ""},
                       {SourceId::gnomeSession, State::read, ""},
                       {SourceId::kdePowerDevil, State::absent, ""}};
    reading.ownUid = 1000;
    reading.userNames = {{0, "root"}, {1000, "alice"}, {1001, "bob"}};
    reading.processes[1234].comm = "packagekitd";
    reading.processes[812].comm = "unattended-upgr";
    reading.processes[2001].comm = "gnome-session-b";
    reading.logindProperties = {{"InhibitDelayMaxUSec", "5000000"}};
    reading.sessions = {{"2", 1000, "alice", "seat0", "/org/freedesktop/login1/session/_32"}};
    evidence.reading = reading;
    evidence.packageLocks = PackageLockScan{true, "", {}, {}, 0};
    evidence.files = RestartFiles{};
    return evidence;
}

LogindInhibitor lock(std::string what, std::string who, std::string why, std::string mode, std::uint32_t uid,
                     std::uint32_t pid) {
    return LogindInhibitor{std::move(what), std::move(who), std::move(why), std::move(mode), uid, pid};
}

UnitStop stop(std::string unit, Micros took) {
    UnitStop s;
    s.unit = std::move(unit);
    s.stoppingAt = Timestamp{};
    s.stoppedAt = Timestamp{} + took;
    s.duration = took;
    return s;
}

PreviousShutdown journalRead(std::vector<UnitStop> stops) {
    PreviousShutdown shutdown;
    shutdown.access = JournalAccess::read;
    shutdown.record.stops = std::move(stops);
    return shutdown;
}

struct Expected {
    RestartSeverity severity;
    std::string source;
    std::string title;
    std::vector<std::string> detailHas;
    std::vector<std::string> detailLacks = {};
    std::string adviceHas = "";
};

struct RankCase {
    const char* name;
    std::function<void(LinuxRestartEvidence&)> change;
    std::vector<Expected> findings;
};

TEST(LinuxRestartRanking, TurnsEachPieceOfEvidenceIntoItsFinding) {
    const auto reading = [](LinuxRestartEvidence& e) -> LinuxReading& { return *e.reading; };
    const std::vector<RankCase> cases{
        {"nothing held, everything seen: no finding at all", [](LinuxRestartEvidence&) {}, {}},
        {"PackageKit’s block lock says never to interrupt",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {lock("shutdown:idle", "PackageKit", "Package Update in Progress", "block", 0, 1234)};
         },
         {{RestartSeverity::likely, "Shutdown lock", "Software updates are installing right now",
           {"PackageKit (pid 1234, process “packagekitd”) holds a lock that tells logind not to shut down or restart.",
            "Its reason: “Package Update in Progress”.", "It runs as root, so a restart will ask for an administrator password"},
           {}, "Don’t interrupt it"}}},
        {"fwupd’s block lock",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {lock("shutdown:sleep:idle", "fwupd", "Firmware Update in Progress", "block", 0, 900)};
         },
         {{RestartSeverity::likely, "Shutdown lock", "A firmware update is running right now",
           {"fwupd (pid 900) holds", "“Firmware Update in Progress”"}, {}, "keep the power on"}}},
        {"the user’s own systemd-inhibit asks no password",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {lock("shutdown", "sleep 600", "Unknown reason", "block", 1000, 4000),
                                            lock("sleep:idle", "caffeine", "Video", "block", 1000, 4001)};
         },
         {{RestartSeverity::likely, "Shutdown lock", "sleep 600 is blocking restarts right now",
           {"sleep 600 (pid 4000) holds", "“Unknown reason”."}, {"It runs as", "caffeine"}, "close the program"}}},
        {"gnome-session’s own row is left out while GNOME’s list is read",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {lock("shutdown:sleep", "alice", "user session inhibited", "block", 1000, 2001)};
         },
         {}},
        // gnome-session is the session itself: its lock speaks for the session's apps, and
        // ending it is never the advice.
        {"the row stands in for GNOME’s list when that could not be read",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {lock("shutdown:sleep", "alice", "user session inhibited", "block", 1000, 2001)};
             reading(e).sources[1] = {SourceId::gnomeSession, State::failed, "org.freedesktop.DBus.Error.NoReply: Did not receive a reply"};
         },
         {{RestartSeverity::likely, "Shutdown lock", "Apps in your GNOME session asked to hold off restarting",
           {"gnome-session (pid 2001, process “gnome-session-b”) holds this lock for the apps of your session",
            "couldn’t be read here: org.freedesktop.DBus.Error.NoReply: Did not receive a reply."},
           {"alice", "close the program"}, "Don’t end gnome-session itself"},
          {RestartSeverity::info, "GNOME session", "Some evidence could not be read",
           {"• GNOME’s list of busy apps: org.freedesktop.DBus.Error.NoReply: Did not receive a reply"}}}},
        {"another user’s session lock, though this session’s list is read",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {lock("shutdown:sleep", "bob", "user session inhibited", "block", 1001, 2100)};
         },
         {{RestartSeverity::likely, "Shutdown lock", "Another user’s GNOME session is holding off restarts",
           {"gnome-session (pid 2100) holds this lock for the apps in bob’s session", "administrator password"},
           {"close the program"}, "Ask bob to save their work and log out"}}},
        {"APT’s lock alone says never to interrupt it",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {lock("shutdown:sleep", "APT", "APT is installing or removing packages", "block", 0, 1300)};
             reading(e).processes[1300].comm = "apt-get";
         },
         {{RestartSeverity::likely, "Shutdown lock", "Packages are being installed or removed right now",
           {"APT (pid 1300, process “apt-get”) holds a lock"}, {"close the program"}, "Don’t interrupt it"}}},
        // One `pkcon install`: PackageKit's lock, APT's lock taken by its worker, and the
        // lock files that worker holds are one operation.
        {"one PackageKit install is one card",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {lock("shutdown:idle", "PackageKit", "Package Update in Progress", "block", 0, 1234),
                                            lock("shutdown:sleep", "APT", "APT is installing or removing packages", "block", 0, 1300)};
             reading(e).processes[1300] = {"PK-Backend", std::nullopt, std::nullopt, 0, std::nullopt, 1234, "packagekitd"};
             LockHolder frontend{"/var/lib/dpkg/lock-frontend", "POSIX", "WRITE", 1300, "PK-Backend", std::nullopt, {}, 1234, "packagekitd"};
             LockHolder dpkg{"/var/lib/dpkg/lock", "POSIX", "WRITE", 1301, "dpkg", "/usr/bin/dpkg --status-fd 51 --configure vim", {}, 1300, "PK-Backend"};
             e.packageLocks->holders = {frontend, dpkg};
         },
         {{RestartSeverity::likely, "Package operation", "Software updates are installing right now",
           {"One package operation holds all of these",
            "• PackageKit (pid 1234, process “packagekitd”) holds a lock",
            "• APT (pid 1300, process “PK-Backend”, started by packagekitd, pid 1234) holds a lock",
            "• PK-Backend (pid 1300, started by packagekitd, pid 1234) holds /var/lib/dpkg/lock-frontend.",
            "• dpkg (pid 1301, started by PK-Backend, pid 1300) holds /var/lib/dpkg/lock."},
           {"close the program"}, "Don’t interrupt it"}}},
        {"a delay lock of unattended-upgrades",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {
                 lock("shutdown", "Unattended Upgrades Shutdown", "Stop ongoing upgrades or perform upgrades before shutdown", "delay", 0, 812),
                 lock("sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 700)};
         },
         {{RestartSeverity::possible, "Shutdown delay", "Unattended Upgrades Shutdown can delay a restart",
           {"• Unattended Upgrades Shutdown (pid 812, process “unattended-upgr”): “Stop ongoing upgrades or perform upgrades before shutdown”",
            "This program asked", "logind waits up to 5 seconds for it, then goes on.",
            "unattended-upgrades holds its lock whenever its service runs, not only during an upgrade"},
           {"NetworkManager"}}}},
        {"two delay locks, the limit unknown",
         [&](LinuxRestartEvidence& e) {
             reading(e).logindInhibitors = {lock("shutdown", "libvirt", "Virtual machines need to be saved", "delay", 0, 600),
                                            lock("shutdown:sleep", "ModemManager", "ModemManager needs to reset devices", "delay", 0, 601)};
             reading(e).logindProperties.clear();
         },
         {{RestartSeverity::possible, "Shutdown delay", "2 programs can delay a restart",
           {"• libvirt (pid 600): “Virtual machines need to be saved”\n• ModemManager (pid 601)", "logind waits for them only a limited time (its InhibitDelayMaxSec setting)"},
           {"unattended-upgrades"}}}},
        {"GNOME’s apps with the logout flag",
         [&](LinuxRestartEvidence& e) {
             reading(e).gnomeInhibitors = {{"/org/gnome/SessionManager/Inhibitor1", "org.gnome.TextEditor", "There are unsaved documents", 1},
                                           {"/org/gnome/SessionManager/Inhibitor2", "firefox", "video-playing", 8},
                                           {"/org/gnome/SessionManager/Inhibitor3", "/usr/bin/transmission-gtk", "", 13}};
         },
         {{RestartSeverity::likely, "GNOME session", "GNOME will list 2 apps as busy or with unsaved work",
           {"• org.gnome.TextEditor: “There are unsaved documents”\n• /usr/bin/transmission-gtk: no reason given"},
           {"firefox"}}}},
        {"another user logged in twice; the greeter and the user’s own sessions do not count",
         [&](LinuxRestartEvidence& e) {
             reading(e).sessions = {{"c1", 120, "gdm", "seat0", "/s/c1"},      {"2", 1000, "alice", "seat0", "/s/2"},
                                    {"5", 1001, "bob", "", "/s/5"},            {"6", 1001, "bob", "", "/s/6"},
                                    {"7", 125, "Debian-gdm", "seat0", "/s/7"}};
         },
         {{RestartSeverity::likely, "Other users", "Another user is also logged in: bob",
           {"will ask for an administrator password", "• bob (2 sessions)"}, {"gdm", "alice"}}}},
        {"several other users",
         [&](LinuxRestartEvidence& e) {
             reading(e).sessions = {{"5", 1001, "bob", "", "/s/5"}, {"8", 0, "root", "", "/s/8"}};
         },
         {{RestartSeverity::likely, "Other users", "Other users are logged in", {"• bob\n• root"}, {"sessions)"}}}},
        {"apt-get holds the package manager’s locks",
         [](LinuxRestartEvidence& e) {
             LockHolder a{"/var/lib/dpkg/lock-frontend", "POSIX", "WRITE", 4242, "apt-get", "apt-get install -y vim", {4300}};
             LockHolder b{"/var/lib/dpkg/lock", "POSIX", "WRITE", 4242, "apt-get", "apt-get install -y vim", {}};
             e.packageLocks->holders = {a, b};
         },
         {{RestartSeverity::likely, "Package manager", "apt-get is using the package manager right now",
           {"apt-get (pid 4242) holds /var/lib/dpkg/lock-frontend, /var/lib/dpkg/lock.", "Command: apt-get install -y vim",
            "Waiting for it: pid 4300"},
           {}, "stopping a package install midway"}}},
        {"a lock whose holder the kernel does not name",
         [](LinuxRestartEvidence& e) {
             e.packageLocks->holders = {LockHolder{"/var/lib/dpkg/lock", "OFDLCK", "WRITE", std::nullopt, std::nullopt, std::nullopt, {}}};
         },
         {{RestartSeverity::likely, "Package manager", "The package manager is in use right now",
           {"A process (this kind of lock does not name it) holds /var/lib/dpkg/lock."}, {"Command"}}}},
        {"an offline update waits for the next start",
         [](LinuxRestartEvidence& e) {
             e.files->systemUpdatePresent = true;
             e.files->systemUpdateTarget = "/var/lib/PackageKit/prepared-update";
             e.files->preparedUpdatePresent = true;
             e.files->preparedPackages = {"vim", "libc6"};
         },
         {{RestartSeverity::possible, "Offline update", "Updates will install when the computer next starts",
           {"It points to /var/lib/PackageKit/prepared-update.", "Prepared packages:\n\nvim, libc6"}}}},
        {"updates prepared but not asked for",
         [](LinuxRestartEvidence& e) { e.files->preparedUpdatePresent = true; },
         {{RestartSeverity::info, "Offline update", "Updates are downloaded and ready to install at a restart",
           {"only if you choose"}, {"Prepared packages"}}}},
        {"a restart is due, its package list cut short",
         [](LinuxRestartEvidence& e) {
             e.files->rebootRequired = true;
             e.files->rebootPackages = {"linux-image-6.1.0-18-amd64", "libc6"};
             e.files->rebootPackagesTruncated = true;
         },
         {{RestartSeverity::info, "Restart pending", "A restart is due to finish installing updates",
           {"Packages that asked for it:\n\nlinux-image-6.1.0-18-amd64, libc6, and more"}}}},
        {"the previous shutdown waited long for one unit",
         [](LinuxRestartEvidence& e) {
             PreviousShutdown shutdown = journalRead({stop("foo.service", 95s), stop("bar.service", 12s), stop("baz.service", 2s)});
             UnitStop timed = shutdown.record.stops[0];
             timed.timedOut = true;
             timed.timeoutMessage = "foo.service: State 'stop-sigterm' timed out. Killing.";
             shutdown.record.timedOut = {timed};
             shutdown.record.delayLocks = {{Timestamp{}, "Delay lock is active (UID 0/root, PID 812/unattended-upgr) but inhibitor timeout is reached."}};
             e.previousShutdown = shutdown;
         },
         {{RestartSeverity::possible, "Previous shutdown", "The last shutdown waited 1 minute 35 seconds for foo.service",
           {"In the previous boot’s journal, foo.service took 1 minute 35 seconds to stop.",
            "Also over 10 seconds:\n\n• bar.service: 12 seconds",
            "Timed out and were killed:\n\n• foo.service: State 'stop-sigterm' timed out. Killing.",
            "logind waited for a delay lock until its timeout:\n\n• Delay lock is active (UID 0/root, PID 812/unattended-upgr)"},
           {"baz.service"}, "“journalctl -b -1 -u foo.service” shows its last messages."}}},
        {"a user unit named by its user",
         [](LinuxRestartEvidence& e) {
             UnitStop s = stop("pipewire.service", 40s);
             s.userUid = 1001;
             e.previousShutdown = journalRead({s});
         },
         {{RestartSeverity::possible, "Previous shutdown", "The last shutdown waited 40 seconds for pipewire.service (user bob)",
           {"pipewire.service (user bob) took 40 seconds"}, {}, "“journalctl --user -b -1 -u pipewire.service”"}}},
        {"only logind’s wait for a delay lock",
         [](LinuxRestartEvidence& e) {
             PreviousShutdown shutdown = journalRead({stop("a.service", 1s)});
             shutdown.record.delayLocks = {{Timestamp{}, "Delay lock is active (UID 1000/alice, PID 77/steam) but inhibitor timeout is reached."}};
             e.previousShutdown = shutdown;
         },
         {{RestartSeverity::possible, "Previous shutdown", "The last shutdown waited for a delay lock to time out",
           {"a.service took 1 second to stop.", "• Delay lock is active (UID 1000/alice, PID 77/steam)"}, {},
           "the program named in logind’s line"}}},
        {"a stop that timed out, nothing slow finished",
         [](LinuxRestartEvidence& e) {
             PreviousShutdown shutdown = journalRead({});
             UnitStop timed = stop("hung.service", 0s);
             timed.stoppedAt.reset();
             timed.timedOut = true;
             timed.timeoutMessage = "hung.service: State 'stop-final-sigterm' timed out. Killing.";
             shutdown.record.timedOut = {timed};
             e.previousShutdown = shutdown;
         },
         {{RestartSeverity::possible, "Previous shutdown", "A stop timed out during the last shutdown",
           {"Timed out and were killed:\n\n• hung.service: State 'stop-final-sigterm' timed out. Killing."},
           {"\n\nTimed out"}, "“journalctl -b -1 -u hung.service”"}}},
        {"a quick previous shutdown says nothing", [](LinuxRestartEvidence& e) { e.previousShutdown = journalRead({stop("a.service", 9s)}); }, {}},
        {"no previous boot is no missing evidence",
         [](LinuxRestartEvidence& e) {
             e.previousShutdown = PreviousShutdown{JournalAccess::noPreviousBoot, "", std::nullopt, {}};
         },
         {}},
        {"a journal closed to the user is named, with the way in",
         [](LinuxRestartEvidence& e) {
             e.previousShutdown = PreviousShutdown{JournalAccess::notReadable, "No journal files were opened due to insufficient permissions.",
                                                   words::journalAccessAdvice("alice"), {}};
         },
         {{RestartSeverity::info, "Previous shutdown", "Some evidence could not be read",
           {"• the previous shutdown: The system journal is not readable to you."}, {}, "sudo usermod -aG systemd-journal alice"}}},
        {"running apps keep the shared shape, in Linux words",
         [](LinuxRestartEvidence& e) { e.runningApps = {{"Text Editor", "org.gnome.TextEditor", 10}, {"files", "org.gnome.Nautilus", 11}}; },
         {{RestartSeverity::info, "Running apps", "2 apps are open and will be closed", {"unsaved work:\n\nfiles, Text Editor"}, {"macOS"}}}},
        {"one running app",
         [](LinuxRestartEvidence& e) { e.runningApps = {{"Terminal", std::nullopt, 10}}; },
         {{RestartSeverity::info, "Running apps", "1 app is open and will be closed", {"Terminal"}}}},
        {"no system bus, no session bus, no /proc/locks, an unreadable file",
         [&](LinuxRestartEvidence& e) {
             LinuxReading blind;
             blind.sources = {{SourceId::logind, State::absent, ""}, {SourceId::gnomeSession, State::absent, ""},
                              {SourceId::kdePowerDevil, State::absent, ""}};
             blind.systemBusError = "this session has no system bus";
             blind.sessionBusError = "this session has no desktop session bus";
             e.reading = blind;
             e.packageLocks = PackageLockScan{false, "/proc/locks: Permission denied", {}, {}, 0};
             e.files->unreadable = {"/run/reboot-required.pkgs: not a regular file"};
         },
         {{RestartSeverity::info, "logind, GNOME session, Package manager, Update files", "Some evidence could not be read",
           {"• logind’s locks and sessions: this session has no system bus\n"
            "• GNOME’s list of busy apps: this session has no desktop session bus\n"
            "• who holds the package manager’s lock: /proc/locks: Permission denied\n"
            "• the update files: /run/reboot-required.pkgs: not a regular file"}}}},
        {"nothing read at all",
         [](LinuxRestartEvidence& e) {
             e.reading.reset();
             e.packageLocks.reset();
             e.files.reset();
         },
         {{RestartSeverity::info, "logind, GNOME session, Package manager, Update files", "Some evidence could not be read",
           {"• logind’s locks and sessions: not read\n• GNOME’s list of busy apps: not read\n"
            "• who holds the package manager’s lock: not read\n• the update files: not read"}}}},
        {"logind not running on a bus that is there",
         [&](LinuxRestartEvidence& e) { reading(e).sources[0].state = State::absent; },
         {{RestartSeverity::info, "logind", "Some evidence could not be read",
           {"• logind’s locks and sessions: logind is not on the system bus"}, {"GNOME"}}}},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinuxRestartEvidence evidence = quietDesktop();
        c.change(evidence);
        const std::vector<RestartFinding> findings = rankLinuxRestart(evidence);
        ASSERT_EQ(findings.size(), c.findings.size());
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const RestartFinding& got = findings[i];
            const Expected& want = c.findings[i];
            SCOPED_TRACE(got.detail);
            EXPECT_EQ(got.severity, want.severity);
            EXPECT_EQ(got.source, want.source);
            EXPECT_EQ(got.title, want.title);
            for (const std::string& piece : want.detailHas) EXPECT_NE(got.detail.find(piece), std::string::npos) << piece;
            for (const std::string& piece : want.detailLacks) EXPECT_EQ(got.detail.find(piece), std::string::npos) << piece;
            ASSERT_TRUE(got.advice);
            EXPECT_FALSE(got.advice->empty());
            EXPECT_NE(got.advice->find(want.adviceHas), std::string::npos) << *got.advice;
        }
    }
}

TEST(LinuxRestartRanking, RanksLikelyThenPossibleThenReferenceInGatheringOrder) {
    LinuxRestartEvidence e = quietDesktop();
    e.reading->logindInhibitors = {lock("shutdown", "Unattended Upgrades Shutdown", "Stop ongoing upgrades", "delay", 0, 812),
                                   lock("shutdown:idle", "PackageKit", "Package Update in Progress", "block", 0, 1234),
                                   lock("shutdown", "Backups", "Backing up", "block", 1000, 4410)};
    e.reading->gnomeInhibitors = {{"/i/1", "org.gnome.TextEditor", "Unsaved", 1}};
    e.reading->sessions.push_back({"5", 1001, "bob", "", "/s/5"});
    e.packageLocks->holders = {LockHolder{"/var/lib/dpkg/lock", "POSIX", "WRITE", 77, "dpkg", "dpkg --configure -a", {}}};
    e.files->systemUpdatePresent = true;
    e.files->rebootRequired = true;
    e.previousShutdown = journalRead({stop("foo.service", 30s)});
    e.runningApps = {{"Terminal", std::nullopt, 10}};
    e.packageLocks->locksReadable = true;
    e.reading->sources[1].state = State::failed;

    std::vector<std::string> sources;
    std::vector<RestartSeverity> severities;
    for (const RestartFinding& f : rankLinuxRestart(e)) {
        sources.push_back(f.source);
        severities.push_back(f.severity);
    }
    // PackageKit's lock and dpkg's lock file are one package operation, after the other
    // shutdown locks.
    const std::vector<std::string> expected{"Shutdown lock", "Package operation", "GNOME session", "Other users",
                                            "Shutdown delay", "Offline update", "Previous shutdown",
                                            "Restart pending", "Running apps", "GNOME session"};
    EXPECT_EQ(sources, expected);
    EXPECT_TRUE(std::is_sorted(severities.begin(), severities.end(),
                               [](RestartSeverity a, RestartSeverity b) { return rawValue(a) > rawValue(b); }));
    EXPECT_EQ(unseenEvidence(e), (std::vector<UnseenEvidence>{{"GNOME’s list of busy apps", "", "GNOME session"}}));
}

TEST(LinuxRestartRanking, TheCardSaysWhatTheJournalGave) {
    PreviousShutdown partly = journalRead({stop("foo.service", 3s)});
    partly.access = JournalAccess::partlyReadable;
    const std::vector<std::pair<PreviousShutdown, std::string>> cases{
        {journalRead({stop("foo.service", 95s), stop("bar.service", 12s)}),
         "What held up the last shutdown: foo.service (1 minute 35 seconds)"},
        {journalRead({stop("foo.service", 2400ms)}), "Slowest to stop: foo.service (2.4 seconds)"},
        {journalRead({}), "No unit took longer than 10 seconds to stop."},
        {partly, "Only your own part of the journal can be read; the system’s part is hidden from you. "
                 "Slowest to stop: foo.service (3 seconds)"},
        {PreviousShutdown{JournalAccess::notReadable, "x", std::nullopt, {}}, "The system journal is not readable to you."},
        {PreviousShutdown{JournalAccess::noPreviousBoot, "", std::nullopt, {}},
         "There is no record of a previous shutdown: the journal holds no earlier boot."},
        {PreviousShutdown{JournalAccess::noJournal, "No journal files were found.", std::nullopt, {}},
         "There is no record of a previous shutdown: journalctl finds no journal on this system."},
        {PreviousShutdown{JournalAccess::failed, "/usr/bin/journalctl: No such file or directory", std::nullopt, {}},
         "Couldn’t read the journal: /usr/bin/journalctl: No such file or directory"},
    };
    for (const auto& [shutdown, status] : cases) EXPECT_EQ(previousShutdownStatus(shutdown), status);
}

TEST(LinuxRestartWords, WritesDurationsInWords) {
    const std::vector<std::pair<Micros, std::string>> cases{
        {0us, "0 seconds"},          {50ms, "less than a second"},
        {400ms, "0.4 seconds"},      {1s, "1 second"},
        {2450ms, "2.5 seconds"},     {9960ms, "10 seconds"},
        {5s, "5 seconds"},           {10s, "10 seconds"},
        {59600ms, "1 minute"},       {90s, "1 minute 30 seconds"},
        {30min, "30 minutes"},       {3661s, "1 hour 1 minute"},
        {2h, "2 hours"},             {Micros(-5), "0 seconds"},
    };
    for (const auto& [duration, text] : cases) EXPECT_EQ(words::durationWords(duration), text) << duration.count();
}

}  // namespace
}  // namespace lullwick::linuxrestart

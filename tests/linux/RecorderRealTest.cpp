// The recorder against the real systemd-journald and systemd-logind in a mount namespace
// of their own, the real gnome-session, a stand-in service manager that lets logind go
// through a whole suspend, and the real dunst as the notification daemon: what it writes
// is read back from the journal as `journalctl` would.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Text.h"
#include "linux/LinuxRecorder.h"
#include "model/RecordFormat.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"
#include "support/TempDir.h"

namespace lullwick {
namespace {

using namespace std::chrono_literals;
namespace format = recordformat;
using testsupport::JournalEntry;

// Tries every 20 ms until the check holds or the limit has passed. The check after the loop
// catches a condition that came true during the last pause. `check` runs many times, so it must
// bear being repeated.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (check()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return check();
}

// One line an entry, with its id and message, added to failed assertions so that they show what
// the journal really held.
std::string describe(const std::vector<JournalEntry>& entries) {
    std::string text;
    for (const JournalEntry& entry : entries) text += entry["MESSAGE_ID"] + "  " + entry["MESSAGE"] + "\n";
    return text;
}

// Runs the recorder on a thread of its own while the test acts as its user and reads the journal.
// The recorder's callback uses members of this fixture, and destroying a thread not yet joined
// would end the whole program, so the recorder is stopped in TearDown, before any member goes.
class RecorderReal : public ::testing::Test {
protected:
    // A service that can't run here skips the test. GTEST_SKIP returns from this method at once,
    // but TearDown still runs, so it has to cope with no recorder and no namespace.
    void SetUp() override {
        for (const std::optional<std::string>* why : {&m_manager.unavailable(), &m_logind.unavailable(), &m_gnome.unavailable()}) {
            if (*why) GTEST_SKIP() << **why;
        }
        // Needs logind's process, so it can't be made with the other members. It also comes before
        // startRecorder(): on Linux a new thread starts in the mount namespace of the thread that
        // creates it.
        m_namespace.emplace(m_logind.pid());
        if (m_namespace->failure()) GTEST_SKIP() << *m_namespace->failure();
        // Gives org.gnome.Totem the name "Videos", which the entries for its lock are expected to
        // show.
        m_files.write("applications/org.gnome.Totem.desktop", "[Desktop Entry]\nName=Videos\n");
    }

    void TearDown() override {
        // The recorder's thread ends before the namespace object goes, so it does not outlive the
        // place it was started in.
        stopRecorder();
        m_namespace.reset();
    }

    // Every path leads into the temporary directory, so a test decides what the kernel's files say
    // and no real program is opened. Tests change limits and settings on the returned copy before
    // they start the recorder.
    linuxrecord::RecorderOptions options() {
        linuxrecord::RecorderOptions options;
        options.watch.logindPoll = 200ms;
        options.reader.applicationDirs = {m_files / "applications"};
        options.reader.nameKeys = {"Name"};
        options.kernel.sysRoot = m_files / "sys";
        options.kernel.procRoot = m_files / "proc";
        // Stands for opening the window: the shell appends a line to a file, which a test can wait
        // for.
        options.windowCommand = {"/bin/sh", "-c", "echo opened >> " + m_files / "opened.txt"};
        // Called by the recorder while the test reads the same lines from its own thread, so both
        // sides take m_saidLock.
        options.say = [this](const std::string& line) {
            const std::lock_guard<std::mutex> lock(m_saidLock);
            m_said.push_back(line);
        };
        return options;
    }

    // run() keeps its thread until stop() is called, and only then is m_status set. A test may
    // read the status only after stopRecorder() has joined the thread.
    void startRecorder(linuxrecord::RecorderOptions options) {
        m_recorder = linuxrecord::makeLinuxRecorder(std::move(options));
        m_thread = std::thread([this] { m_status = m_recorder->run(); });
    }

    // May run twice, once from a test and once from TearDown. The recorder is kept, so stop() is
    // called again the second time, while the join is passed over because the thread is no longer
    // joinable.
    void stopRecorder() {
        if (!m_recorder) return;
        m_recorder->stop();
        if (m_thread.joinable()) m_thread.join();
    }

    // Reads the journal anew at each call, so two calls may give different lists. An empty id
    // means every entry of the recorder.
    std::vector<JournalEntry> entries(std::string_view id = {}) const {
        std::vector<JournalEntry> all = testsupport::journalEntries("lullwick");
        if (id.empty()) return all;
        std::erase_if(all, [&id](const JournalEntry& entry) { return entry["MESSAGE_ID"] != id; });
        return all;
    }

    // The entries of one kind once there are at least `count` of them.
    std::vector<JournalEntry> waitFor(std::string_view id, std::size_t count = 1, std::chrono::milliseconds limit = 10s) {
        std::vector<JournalEntry> found;
        // Each try stores what it read, so when time runs out the caller still gets the entries
        // there are. Callers therefore check the size themselves before they use an index, and an
        // exact check also catches one entry too many.
        eventually([&] { return (found = entries(id)).size() >= count; }, limit);
        return found;
    }

    std::vector<std::string> said() {
        const std::lock_guard<std::mutex> lock(m_saidLock);
        return m_said;
    }

    // The bus fixture's own logind, GNOME and KDE are turned off, since real services take the
    // first two places below. It is declared first, so it is made before the services that use its
    // buses and goes after them.
    testsupport::LinuxBusFixture m_buses{{.logind = false, .gnome = false, .kde = testsupport::LinuxBusFixture::Kde::none}};
    testsupport::StandInServiceManager m_manager;
    // The session's id is used again when a test sets its idle hint. Its uid is 0, as is the uid
    // expected in the entries for locks.
    testsupport::RealLogind m_logind{{{.id = "c1", .uid = 0, .active = true, .type = "x11"}},
                                     testsupport::RealLogind::Polkit::none,
                                     {.journald = true, .canSleep = true}};
    testsupport::RealGnomeSession m_gnome;
    std::optional<testsupport::InMountNamespace> m_namespace;
    testing::TempDir m_files;

    std::unique_ptr<Recorder> m_recorder;
    std::thread m_thread;
    // Starts at a value other than success, so a 0 shows that run() did return.
    int m_status = -1;
    std::mutex m_saidLock;
    std::vector<std::string> m_said;
};

TEST_F(RecorderReal, WritesEachLockTakenAndLetGoWithEveryField) {
    // Taken before the recorder starts, so it must appear as held under the first snapshot and not
    // as a lock taken.
    const pid_t backup = m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block");
    ASSERT_GT(backup, 0) << m_logind.lastFailure();
    startRecorder(options());

    // What was held when it began: a snapshot, and the lock in it.
    const std::vector<JournalEntry> snapshots = waitFor(format::kSnapshot);
    ASSERT_EQ(snapshots.size(), 1u) << describe(entries());
    EXPECT_EQ(snapshots[0][std::string(format::kCause)], "start");
    EXPECT_EQ(snapshots[0][std::string(format::kHeldCount)], "1");
    EXPECT_EQ(snapshots[0]["MESSAGE"], "Lullwick is recording what holds sleep off: 1 lock held");
    const std::vector<JournalEntry> held = waitFor(format::kHeld);
    ASSERT_EQ(held.size(), 1u);
    // The shared id ties a held lock to its snapshot. Without it a reader could not tell which
    // snapshot a lock belongs to once there are several.
    EXPECT_EQ(held[0][std::string(format::kSnapshotId)], snapshots[0][std::string(format::kSnapshotId)]);
    EXPECT_EQ(held[0][std::string(format::kSnapshotId)].size(), 32u);
    EXPECT_EQ(held[0][std::string(format::kWho)], "Photo backup");
    EXPECT_EQ(held[0][std::string(format::kPid)], std::to_string(backup));
    EXPECT_FALSE(held[0][std::string(format::kSeenSince)].empty());

    const pid_t call = m_logind.hold("idle", "Video call", "In a meeting", "block");
    ASSERT_GT(call, 0) << m_logind.lastFailure();
    ASSERT_TRUE(m_gnome.hold("org.gnome.Totem", "Playing Big Buck Bunny", "idle"));
    // The two locks come from different services, so either may be written first. Waiting for both
    // and then looking each up by name keeps the test free of their order.
    const std::vector<JournalEntry> taken = waitFor(format::kTaken, 2);
    ASSERT_EQ(taken.size(), 2u) << describe(entries());
    const auto byWho = [&taken](const std::string& who) {
        const auto it = std::find_if(taken.begin(), taken.end(),
                                     [&who](const JournalEntry& e) { return e[std::string(format::kWho)] == who; });
        // A lock not found gives an empty entry, so the checks below fail with readable values
        // instead of going through an end iterator.
        return it == taken.end() ? JournalEntry{} : *it;
    };

    const JournalEntry logind = byWho("Video call");
    EXPECT_EQ(logind["MESSAGE"], "Video call is now blocking idle system sleep: \u201cIn a meeting\u201d");
    // The name is the one the lock was taken under, while the process is the program that holds
    // it, systemd-inhibit.
    const std::vector<std::pair<std::string_view, std::string>> logindFields = {
        {format::kSource, "logind"},   {format::kHolder, "Video call"},       {format::kWhy, "In a meeting"},
        {format::kWhat, "idle"},       {format::kMode, "block"},              {format::kBlocks, "idleSystem"},
        {format::kUid, "0"},           {format::kPid, std::to_string(call)}, {format::kProcess, "systemd-inhibit"},
    };
    for (const auto& [field, value] : logindFields) EXPECT_EQ(logind[std::string(field)], value) << field;
    EXPECT_FALSE(logind[std::string(format::kTitle)].empty());
    EXPECT_FALSE(logind.has(std::string(format::kHelper)));

    // A desktop list's row names its application, through its desktop entry; it has no
    // pid, uid or mode, so none is written.
    const JournalEntry gnome = byWho("org.gnome.Totem");
    // GNOME's "idle" holds off the display as well as idle sleep, so two things are listed, where
    // logind's "idle" above gave only idleSystem.
    const std::vector<std::pair<std::string_view, std::string>> gnomeFields = {
        {format::kSource, "gnome-session"}, {format::kHolder, "Videos"},        {format::kWhy, "Playing Big Buck Bunny"},
        {format::kWhat, "idle"},            {format::kBlocks, "idleSystem,display"}, {format::kAppId, "org.gnome.Totem"},
        {format::kApp, "Videos"},
    };
    for (const auto& [field, value] : gnomeFields) EXPECT_EQ(gnome[std::string(field)], value) << field;
    for (std::string_view absent : {format::kPid, format::kUid, format::kMode}) {
        EXPECT_FALSE(gnome.has(std::string(absent))) << absent;
    }

    ASSERT_TRUE(m_logind.release("Video call"));
    ASSERT_TRUE(m_gnome.release("org.gnome.Totem"));
    const std::vector<JournalEntry> released = waitFor(format::kReleased, 2);
    ASSERT_EQ(released.size(), 2u) << describe(entries());
    for (const JournalEntry& entry : released) {
        EXPECT_TRUE(entry["MESSAGE"].ends_with(" released its lock")) << entry["MESSAGE"];
        // Unlike the entry for a lock taken, a release says since when the lock was seen, so its
        // length can be told from this entry alone.
        EXPECT_FALSE(entry[std::string(format::kSeenSince)].empty());
    }

    // Its own delay lock is never written as a lock taken.
    for (const JournalEntry& entry : entries()) EXPECT_NE(entry[std::string(format::kWho)], "Lullwick");
    // Joins the recorder's thread, which must happen before m_status is read.
    stopRecorder();
    EXPECT_EQ(m_status, 0);
    // The journal writes what it was sent in its own time, after the recorder has ended.
    const std::vector<JournalEntry> stopped = waitFor(format::kStopped);
    ASSERT_EQ(stopped.size(), 1u);
    // Two of the three locks were released above. Photo backup is still held when the recorder
    // ends.
    EXPECT_EQ(stopped[0][std::string(format::kHeldCount)], "1");
}

TEST_F(RecorderReal, AWholeSuspendWritesWhatWasHeldTheSleepAndTheWake) {
    // These files are the state before the sleep. What the wake entry tells is the difference
    // between them and the values written later, so they must be there before the recorder reads
    // them.
    m_files.write("sys/power/suspend_stats/success", "3\n");
    m_files.write("sys/power/suspend_stats/fail", "0\n");
    m_files.write("sys/power/suspend_stats/total_hw_sleep", "100\n");
    m_files.write("sys/class/wakeup/wakeup0/name", "PNP0C0D:00\n");
    m_files.write("sys/class/wakeup/wakeup0/wakeup_count", "2\n");
    m_files.write("sys/class/wakeup/wakeup1/name", "XHC0\n");
    m_files.write("sys/class/wakeup/wakeup1/wakeup_count", "5\n");
    // The row for interrupt 9. Its counts per processor are dropped when it is used as a name,
    // which leaves "IO-APIC 9-fasteoi acpi" for the wake entry.
    m_files.write("proc/interrupts", "           CPU0       CPU1\n  9:          0         12   IO-APIC   9-fasteoi   acpi\n");
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    startRecorder(options());
    // The suspend may be asked for only once the delay lock is listed. Before that logind has
    // nothing to wait for and could go on before the recorder has written its entries.
    ASSERT_TRUE(eventually([&] { return text::contains(m_logind.list(), "Lullwick"); })) << m_logind.list();
    ASSERT_EQ(waitFor(format::kSnapshot).size(), 1u);

    // As root, the block lock does not stop the suspend; the recorder's delay lock holds it
    // back until the entries are written.
    EXPECT_EQ(m_logind.suspend(), "");
    ASSERT_TRUE(eventually([&] {
        const auto units = m_manager.startedUnits();
        return std::any_of(units.begin(), units.end(), [](const auto& unit) { return unit.second == "suspend.target"; });
    })) << describe(entries()) << describe(testsupport::journalEntries("systemd-logind"));
    EXPECT_FALSE(text::contains(m_logind.list(), "Lullwick")) << "the delay lock is let go before the system sleeps";

    // The kernel counts the suspend done, the hardware's sleep, and XHC0 waking it.
    m_files.write("sys/power/suspend_stats/success", "4\n");
    // 5000100 less the 100 from before is the 5000000 expected as the hardware's sleep.
    m_files.write("sys/power/suspend_stats/total_hw_sleep", "5000100\n");
    // Goes from 5 to 6, so XHC0 is listed with 1. wakeup0 stays at 2 and is therefore not named as
    // a waker.
    m_files.write("sys/class/wakeup/wakeup1/wakeup_count", "6\n");
    m_files.write("sys/power/pm_wakeup_irq", "9\n");
    // Comes after the new values are in place, because ending the job lets logind announce the
    // wake, and the recorder reads the files then.
    ASSERT_TRUE(m_manager.finishJob());
    const std::vector<JournalEntry> wakes = waitFor(format::kWake);
    ASSERT_EQ(wakes.size(), 1u) << describe(entries());

    const auto prepared = m_manager.prepareForSleep();
    // logind announces a sleep twice, with true before it and false after it. More than two would
    // mean that a second suspend had begun.
    ASSERT_EQ(prepared.size(), 2u);
    EXPECT_TRUE(prepared[0].second);
    EXPECT_FALSE(prepared[1].second);
    const auto units = m_manager.startedUnits();
    const auto suspendUnit = std::find_if(units.begin(), units.end(), [](const auto& u) { return u.second == "suspend.target"; });
    // logind waits for delay locks up to InhibitDelayMaxSec (5 s); the recorder's is let go
    // within a fraction of a second.
    EXPECT_LT(suspendUnit->first - prepared[0].first, 1.0);

    const std::vector<JournalEntry> snapshots = entries(format::kSnapshot);
    ASSERT_EQ(snapshots.size(), 2u) << describe(entries());
    EXPECT_EQ(snapshots[1][std::string(format::kCause)], "sleep");
    const std::vector<JournalEntry> sleeps = entries(format::kSleep);
    ASSERT_EQ(sleeps.size(), 1u);
    const JournalEntry& sleep = sleeps[0];
    EXPECT_EQ(sleep[std::string(format::kSnapshotId)], snapshots[1][std::string(format::kSnapshotId)]);
    const std::vector<JournalEntry> held = entries(format::kHeld);
    // The list also has the lock from the first snapshot, so the name alone proves nothing. The id
    // must be that of the snapshot written for this sleep.
    EXPECT_TRUE(std::any_of(held.begin(), held.end(), [&](const JournalEntry& e) {
        return e[std::string(format::kSnapshotId)] == sleep[std::string(format::kSnapshotId)] &&
               e[std::string(format::kWho)] == "Photo backup";
    })) << describe(held);
    EXPECT_EQ(sleep["LULLWICK_SUSPEND_STATS_SUCCESS"], "3");
    // One entry may repeat a field, with one value for each wakeup source, so the whole list is
    // compared and not a single value.
    EXPECT_EQ(sleep.fields.at(std::string(format::kWakeupCount)), (std::vector<std::string>{"2 PNP0C0D:00", "5 XHC0"}));

    const JournalEntry& wake = wakes[0];
    // The count of successes rose from 3 to 4 and that of failures stayed at 0, which makes the
    // result "done".
    EXPECT_EQ(wake[std::string(format::kSuspendResult)], "done");
    EXPECT_EQ(wake[std::string(format::kHardwareSlept)], "5000000");
    EXPECT_EQ(wake.fields.at(std::string(format::kWokenBy)), std::vector<std::string>{"1 XHC0"});
    EXPECT_EQ(wake[std::string(format::kWakeupIrq)], "9");
    EXPECT_EQ(wake[std::string(format::kWakeupIrqName)], "IO-APIC 9-fasteoi acpi");
    // Only its presence is checked, since the time between the two signals differs from run to
    // run.
    EXPECT_FALSE(wake[std::string(format::kSlept)].empty());
    EXPECT_TRUE(text::contains(wake["MESSAGE"], "likely woken by XHC0")) << wake["MESSAGE"];
    // Awake again, it holds its delay lock for the next sleep.
    EXPECT_TRUE(eventually([&] { return text::contains(m_logind.list(), "Lullwick"); })) << m_logind.list();
}

// Adds a real notification daemon to the recorder's fixture. As a member of the derived class it
// is made after the buses and goes before them.
class RecorderNotices : public RecorderReal {
protected:
    void SetUp() override {
        RecorderReal::SetUp();
        // GTEST_SKIP in the base class returns only from the base's SetUp. Without this check the
        // method would go on for a test already skipped.
        if (IsSkipped()) return;
        if (m_dunst->unavailable()) GTEST_SKIP() << *m_dunst->unavailable();
    }
    // On the session bus the buses' fixture set up.
    std::optional<testsupport::RealNotificationDaemon> m_dunst{std::in_place};
};

TEST_F(RecorderNotices, AHolderThatKeepsTheIdleSessionAwakeIsToldOnceAndItsActionOpensTheWindow) {
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    // A helper's delay lock keeps nothing awake: it is never told.
    ASSERT_GT(m_logind.hold("sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay"), 0)
        << m_logind.lastFailure();
    linuxrecord::RecorderOptions settings = options();
    // One second in place of hours, so the test can wait for the notice in real time.
    settings.settings.idleNotice = 1s;
    startRecorder(settings);
    ASSERT_EQ(waitFor(format::kSnapshot).size(), 1u);
    // Longer than the limit of 1 s, so a notice that ignored whether the session is idle would
    // have come by now.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(m_dunst->received().empty()) << "nothing is told while the session is in use";

    EXPECT_EQ(m_logind.setIdleHint("c1", true), "");
    ASSERT_TRUE(eventually([&] { return !m_dunst->received().empty(); })) << text::join(said(), "\n");
    // Leaves room for two more limits to pass, in which a notice that repeats would show.
    std::this_thread::sleep_for(2500ms);
    const auto received = m_dunst->received();
    ASSERT_EQ(received.size(), 1u) << "once for the holder, however long it stays";
    EXPECT_EQ(received[0].app, "Lullwick");
    EXPECT_EQ(received[0].summary, "Photo backup has kept the computer awake");
    // The times in the middle of the body depend on how fast the test runs, so only its beginning
    // and its end are compared.
    EXPECT_TRUE(text::startsWith(received[0].body, "The session has been idle for ")) << received[0].body;
    EXPECT_TRUE(text::endsWith(received[0].body, ": \u201cCopying 40 GB to the NAS\u201d.")) << received[0].body;

    // The whole way back: the daemon reports the action, the recorder runs its window command, and
    // the shell writes the file. That takes a moment, so the file is waited for, and a file that
    // is missing or still empty counts as not yet.
    ASSERT_TRUE(m_dunst->invokeAction());
    EXPECT_TRUE(eventually([&] {
        std::ifstream opened(m_files / "opened.txt");
        std::string line;
        return std::getline(opened, line) && line == "opened";
    }));
}

TEST_F(RecorderNotices, ALidThatALockKeptFromSuspendingIsToldOnceNamingTheHolder) {
    const pid_t backup = m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block");
    ASSERT_GT(backup, 0) << m_logind.lastFailure();
    startRecorder(options());
    ASSERT_EQ(waitFor(format::kSnapshot).size(), 1u);

    // logind's own lines, as it writes them when the lid closes and a lock holds sleep off.
    const std::string refusing = "MESSAGE=Refusing suspend operation, sleep is inhibited by UID 0/root, PID " +
                                 std::to_string(backup) + "/systemd-inhibit.";
    for (int time = 0; time < 2; ++time) {
        ASSERT_EQ(testsupport::writeJournal({"SYSLOG_IDENTIFIER=systemd-logind",
                                             "MESSAGE_ID=b72ea4a2881545a0b50e200e55b9b070", "MESSAGE=Lid closed."}),
                  0);
        ASSERT_EQ(testsupport::writeJournal({"SYSLOG_IDENTIFIER=systemd-logind", refusing}), 0);
        // The first notice must have come before the second pair of lines is sent. Otherwise the
        // test would not show that a lock already told stays silent.
        if (time == 0) {
            ASSERT_TRUE(eventually([&] { return !m_dunst->received().empty(); })) << text::join(said(), "\n");
        }
    }
    // A second notice would need time to arrive, so the count is taken only after this pause.
    std::this_thread::sleep_for(1500ms);
    const auto received = m_dunst->received();
    ASSERT_EQ(received.size(), 1u) << "the same lock stopping the lid again is not news";
    EXPECT_EQ(received[0].summary, "Closing the lid didn\u2019t suspend the computer");
    EXPECT_EQ(received[0].body, "Photo backup (PID " + std::to_string(backup) +
                                    ") holds a lock on sleep: \u201cCopying 40 GB to the NAS\u201d.");
}

TEST_F(RecorderReal, AFloodIsWrittenUpToItsBoundThenSummarisedWithASnapshot) {
    linuxrecord::RecorderOptions settings = options();
    // Small enough for 30 locks to overflow it, in a window short enough to wait for. The first
    // snapshot takes one of the eight places, which leaves at most seven for locks taken.
    settings.limits.entriesPerWindow = 8;
    settings.limits.window = 3s;
    startRecorder(settings);
    ASSERT_EQ(waitFor(format::kSnapshot).size(), 1u);
    std::vector<std::string> apps;
    for (int i = 0; i < 30; ++i) apps.push_back("org.example.App" + std::to_string(i));
    // Takes all the locks together, so that they fall within one window. Spread over several,
    // fewer would go uncounted and the sums below would mean less.
    ASSERT_TRUE(m_gnome.holdAll(apps, "Busy", "idle"));

    // The summary is due only once the window of 3 s has ended, so this wait is given more time
    // than the usual ten seconds.
    const std::vector<JournalEntry> summaries = waitFor(format::kNotWritten, 1, 15s);
    ASSERT_EQ(summaries.size(), 1u) << describe(entries());
    const JournalEntry& summary = summaries[0];
    EXPECT_EQ(summary[std::string(format::kCause)], "flood");
    const std::vector<JournalEntry> all = entries();
    const auto summaryAt = std::find_if(all.begin(), all.end(), [](const JournalEntry& e) {
        return e["MESSAGE_ID"] == format::kNotWritten;
    });
    // The distance from the beginning is the number of entries before the summary, which are those
    // of the first window.
    EXPECT_LE(summaryAt - all.begin(), 8) << "no more entries in the first window than its bound\n" << describe(all);
    std::size_t takenBefore = 0;
    for (auto it = all.begin(); it != summaryAt; ++it) takenBefore += (*it)["MESSAGE_ID"] == format::kTaken;
    // How many are written before the bound is reached may vary, so the sum is checked and not
    // each part. With seven written, for instance, the summary has to count 23.
    EXPECT_EQ(takenBefore + std::stoul(summary[std::string(format::kNotWrittenTaken)]), 30u)
        << "every lock taken is written or counted";

    // Then what is held, with the locks the window has room for listed and the others counted.
    ASSERT_TRUE(summaryAt + 1 != all.end());
    const JournalEntry& gap = *(summaryAt + 1);
    EXPECT_EQ(gap["MESSAGE_ID"], format::kSnapshot);
    EXPECT_EQ(gap[std::string(format::kCause)], "gap");
    EXPECT_EQ(gap[std::string(format::kHeldCount)], "30");
    std::size_t listed = 0;
    // Adds 1 for each held lock that carries the gap snapshot's id. The summary and the snapshot
    // use two of the eight places, so at most six can be listed, and then 24 are left for
    // kHeldNotListed.
    for (const JournalEntry& e : all) listed += e[std::string(format::kSnapshotId)] == gap[std::string(format::kSnapshotId)] &&
                                               e["MESSAGE_ID"] == format::kHeld;
    EXPECT_EQ(listed + std::stoul(gap[std::string(format::kHeldNotListed)]), 30u);
}

TEST_F(RecorderReal, AJournalThatRefusesEntriesIsSaidOnceTriedAgainSlowlyAndCaughtUpWith) {
    linuxrecord::RecorderOptions settings = options();
    // Waits of 200, 400 and then 800 ms give several failed tries within the 3 s below, enough to
    // show that a further refusal is not said again.
    settings.limits.retryFirst = 200ms;
    settings.limits.retryMost = 800ms;
    startRecorder(settings);
    // The first snapshot must be in the journal before it is stopped, so that the refusal begins
    // with the lock taken next.
    ASSERT_EQ(waitFor(format::kSnapshot).size(), 1u);

    ASSERT_TRUE(m_logind.stopJournald());
    ASSERT_GT(m_logind.hold("sleep", "Photo backup", "Copying 40 GB to the NAS", "block"), 0) << m_logind.lastFailure();
    ASSERT_TRUE(eventually([&] { return !said().empty(); }));
    // The reason between these two parts comes from the system, so its wording is left open.
    EXPECT_TRUE(text::startsWith(said()[0], "the journal refuses entries: ")) << said()[0];
    EXPECT_TRUE(text::endsWith(said()[0], "; changes are counted and written once it takes them again")) << said()[0];

    // No busy loop while it waits: a retry now and then, next to no CPU time.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(3s);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // Adds user and system time for the whole process, the test's own thread included. The test
    // sleeps meanwhile, so a loop that kept trying would use far more than the 300 ms allowed out
    // of 3 s.
    const auto cpu = [](const rusage& usage) {
        return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    };
    EXPECT_LT(cpu(after) - cpu(before), 300ms);
    // Several tries have failed by now, but the refusal is said when it begins and not at each
    // try.
    EXPECT_EQ(said().size(), 1u) << text::join(said(), "\n");

    // The recorder is not told that the journal is back. It finds out at its next try, which is at
    // most 800 ms away.
    ASSERT_TRUE(m_logind.startJournald());
    const std::vector<JournalEntry> summaries = waitFor(format::kNotWritten);
    ASSERT_EQ(summaries.size(), 1u) << describe(entries());
    EXPECT_EQ(summaries[0][std::string(format::kCause)], "refused");
    // Photo backup's lock is the one change made while the journal was stopped. Its own entry is
    // not written later: it appears in this count and in the snapshot that follows.
    EXPECT_EQ(summaries[0][std::string(format::kNotWrittenTaken)], "1");
    const std::vector<JournalEntry> snapshots = waitFor(format::kSnapshot, 2);
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[1][std::string(format::kCause)], "gap");
    EXPECT_EQ(snapshots[1][std::string(format::kHeldCount)], "1");
    // The line may be said a little after the entries can be read, so it is waited for. Exactly
    // two lines in all means one for the refusal and one for its end.
    EXPECT_TRUE(eventually([&] { return said().size() == 2; }));
    EXPECT_EQ(said().back(), "the journal takes entries again");
}

}  // namespace
}  // namespace lullwick

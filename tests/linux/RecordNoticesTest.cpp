// When the recorder tells the user something, and what it says: a holder that keeps an
// idle session awake, and a lid or key a lock stopped, each once for its cause.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ReadingBuilders.h"
#include "linux/RecordNotices.h"

namespace lullwick {
namespace {

using namespace std::chrono_literals;
using linuxrecord::HeldLock;
using linuxrecord::Notice;
using linuxrecord::RecordNotices;
using testing::LinuxReading;

// A fixed wall time from which the tests count. RecordNotices gets the present time with each
// call, so hours pass here without any waiting.
const Timestamp kStart{std::chrono::seconds(1797501766)};

// A reading's rows, as the book holds them, all first seen at `kStart`.
class Held {
public:
    // The own pid is given as 1, which no lock in laptop() has, so observe() leaves none of them
    // out as the recorder's own.
    explicit Held(const LinuxReading& reading) : m_observation(linuxrecord::observe(reading, 1)) {}
    // The rows point into m_observation and own nothing, so this object must outlive the vector it
    // returns. assertions and facts run in parallel: index i in both is the same lock.
    std::vector<HeldLock> locks(Timestamp since = kStart) const {
        std::vector<HeldLock> locks;
        for (std::size_t i = 0; i < m_observation.snapshot.assertions.size(); ++i) {
            locks.push_back({&m_observation.snapshot.assertions[i], &m_observation.facts[i], since});
        }
        return locks;
    }

private:
    linuxrecord::Observation m_observation;
};

LinuxReading laptop() {
    LinuxReading reading = testing::baseReading(testing::SourceStatus::State::absent, testing::SourceStatus::State::read);
    // The first lock is the one to be told. The second only delays sleep, so it must stay out of
    // the notices although it is held just as long.
    reading.logindInhibitors = {{"sleep", "Photo backup", "Copying 40 GB to the NAS", "block", 1000, 812},
                                {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 700}};
    // KDE's screen inhibition keeps the display on, not an idle computer awake.
    reading.kdeShape = testing::KdeShape::plasma6;
    reading.kdeInhibitions = {{"vlc", "Playing a video", 4u, true, "idle", "block", true}};
    return reading;
}

TEST(RecordNotices, AHolderOfAnIdleSessionIsToldOnceItsTimeHasComeAndOnceOnly) {
    const Held held(laptop());
    RecordNotices notices(2h);
    // The lock has been seen for 3 h, longer than the 2 h limit, but no idle time is set. Its age
    // alone is not enough.
    EXPECT_TRUE(notices.idleNotices(held.locks(), kStart + 3h).empty()) << "not while the session is in use";
    EXPECT_EQ(notices.nextIdleNotice(held.locks()), std::nullopt);

    notices.setIdle(kStart + 1h);
    // The 2 h count from the later of two times, the session going idle at 1 h and the lock first
    // seen at 0 h. That makes 3 h.
    EXPECT_EQ(notices.nextIdleNotice(held.locks()), kStart + 3h);
    // One second short tells nothing and the exact moment does, so a timer set by nextIdleNotice()
    // finds the notice due when it fires.
    EXPECT_TRUE(notices.idleNotices(held.locks(), kStart + 3h - 1s).empty());
    const std::vector<Notice> told = notices.idleNotices(held.locks(), kStart + 3h);
    ASSERT_EQ(told.size(), 1u) << "the helper's delay lock and the display's hold are not told";
    EXPECT_EQ(told[0].summary, "Photo backup has kept the computer awake");
    EXPECT_EQ(told[0].body, "The session has been idle for 2 h, and this lock has held sleep off all that time (2 h): "
                            "\u201cCopying 40 GB to the NAS\u201d.");
    EXPECT_TRUE(notices.idleNotices(held.locks(), kStart + 5h).empty());
    // The only holder that counts has been told, so there is nothing left to set a timer for.
    EXPECT_EQ(notices.nextIdleNotice(held.locks()), std::nullopt);

    // Back at the computer, then idle again: a new time, told again.
    notices.setIdle(std::nullopt);
    EXPECT_TRUE(notices.idleNotices(held.locks(), kStart + 6h).empty());
    notices.setIdle(kStart + 7h);
    // Idle since 7 h plus the limit of 2 h is 9 h. Ending the idle time cleared what had been told
    // before.
    EXPECT_EQ(notices.idleNotices(held.locks(), kStart + 9h).size(), 1u);
}

TEST(RecordNotices, TheIdleTimeCountsFromWhenTheLockWasFirstSeen) {
    const Held held(laptop());
    RecordNotices notices(2h);
    notices.setIdle(kStart);
    // Here the lock came 30 min after the session went idle, so the later time is the lock's: 30
    // min + 2 h.
    EXPECT_EQ(notices.nextIdleNotice(held.locks(kStart + 30min)), kStart + 2h + 30min);
    // A limit of zero turns these notices off. It does not mean that a holder is told at once.
    RecordNotices never(0s);
    never.setIdle(kStart);
    EXPECT_TRUE(never.idleNotices(held.locks(), kStart + 100h).empty());
}

TEST(RecordNotices, ReadsLogindsRefusingLine) {
    const auto parts = linuxrecord::parseRefusing(
        "Refusing suspend operation, sleep is inhibited by UID 1000/alice, PID 812/rsync backup.");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->action, "suspend");
    EXPECT_EQ(parts->what, "sleep");
    EXPECT_EQ(parts->uid, "1000");
    EXPECT_EQ(parts->user, "alice");
    EXPECT_EQ(parts->pid, "812");
    // The process name may hold spaces, so it runs on to the full stop that ends the line, and
    // that stop is not part of it.
    EXPECT_EQ(parts->comm, "rsync backup");
    // Near misses that must not parse: a refusal with no holder, a line of another kind, and one
    // whose uid is not a number.
    for (const char* other : {"Refusing suspend operation, sleep is inhibited.",  // logind's debug line
                              "Lid closed.", "Refusing suspend operation, sleep is inhibited by UID x/y, PID 1/z.",
                              "Suspending..."}) {
        EXPECT_FALSE(linuxrecord::parseRefusing(other)) << other;
    }
}

TEST(RecordNotices, ALidALockStoppedIsToldOnceForThatLockNamingItsHolder) {
    const Held held(laptop());
    RecordNotices notices(2h);
    const std::string refusing = "Refusing suspend operation, sleep is inhibited by UID 1000/alice, PID 812/systemd-inhibit.";
    // The lid's line alone is no news. It is remembered as the cause, in case a refusal follows.
    EXPECT_FALSE(notices.logindLine("b72ea4a2881545a0b50e200e55b9b070", "Lid closed.", kStart, held.locks()));
    // The refusal names the process systemd-inhibit, but pid 812 leads to the held row, so the
    // notice can give the lock's own name and reason.
    const auto told = notices.logindLine("", refusing, kStart + 1s, held.locks());
    ASSERT_TRUE(told);
    EXPECT_EQ(told->summary, "Closing the lid didn\u2019t suspend the computer");
    EXPECT_EQ(told->body, "Photo backup (PID 812) holds a lock on sleep: \u201cCopying 40 GB to the NAS\u201d.");

    EXPECT_FALSE(notices.logindLine("b72ea4a2881545a0b50e200e55b9b070", "Lid closed.", kStart + 60s, held.locks()));
    EXPECT_FALSE(notices.logindLine("", refusing, kStart + 61s, held.locks())) << "the same lock again is no news";

    // Let go and taken again, it is a new cause.
    EXPECT_FALSE(notices.logindLine("", "Lid opened.", kStart + 70s, {}));
    // The call before this passed an empty list, which is how the lock's release becomes known.
    // Without it the refusal at 81 s would stay silent, like the one at 61 s.
    const auto again = notices.logindLine("b72ea4a2881545a0b50e200e55b9b072", "Suspend key pressed.", kStart + 80s, held.locks());
    EXPECT_FALSE(again);
    const auto key = notices.logindLine("", refusing, kStart + 81s, held.locks());
    ASSERT_TRUE(key);
    // The key at 80 s is the latest cause, so it is named and not the lid closed at 60 s.
    EXPECT_EQ(key->summary, "The suspend key didn\u2019t suspend the computer");
}

TEST(RecordNotices, ARefusalLongAfterAnyLidOrKeyNamesNoneAndAnUnknownHolderByItsProcess) {
    RecordNotices notices(2h);
    EXPECT_FALSE(notices.logindLine("b72ea4a2881545a0b50e200e55b9b070", "Lid closed.", kStart, {}));
    // One minute is too long after the lid for it to be the cause, where one second was near
    // enough above. With no held rows, the name and pid come from logind's line and there is no
    // reason to quote.
    const auto told = notices.logindLine(
        "", "Refusing hibernate operation, sleep is inhibited by UID 0/root, PID 99/backupd.", kStart + 1min, {});
    ASSERT_TRUE(told);
    EXPECT_EQ(told->summary, "The computer didn\u2019t hibernate");
    EXPECT_EQ(told->body, "backupd (PID 99) holds a lock on sleep.");
}

}  // namespace
}  // namespace lullwick

// What the recorder writes, on hand-made readings and a clock of the test's own: the
// entries for each change, its bound on entries a window, and a log that refuses them.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "ReadingBuilders.h"
#include "linux/RecordBook.h"
#include "model/RecordFormat.h"

namespace lullwick {
namespace {

using namespace std::chrono_literals;
namespace format = recordformat;
using linuxrecord::Entry;
using linuxrecord::Moment;
using linuxrecord::RecordBook;
using testing::LinuxReading;
using testing::LogindInhibitor;

// Pid that observe() is told is the recorder's own. The other locks in this file use 812, 900 and
// 1000 to 1009, so only the lock given this pid on purpose is left out.
constexpr Pid kOwnPid = 4242;

// Takes every entry, or refuses every one with `refuse` while it is set, counting tries.
class ListSink final : public linuxrecord::EntrySink {
public:
    // Follows the negative errno convention: 0 for an entry taken, -refuse for one turned away. A
    // refused entry adds to `tries` but not to `written`, so the two differ once the log refuses,
    // and a test can tell a retry from an entry kept.
    int write(const Entry& entry) override {
        ++tries;
        if (refuse != 0) return -refuse;
        written.push_back(entry);
        return 0;
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> all;
        for (const Entry& entry : written) all.emplace_back(entry.messageId);
        return all;
    }
    std::vector<Entry> written;
    int refuse = 0;
    int tries = 0;
};

// Only who, pid and mode vary. Two calls with the same arguments give locks equal in every field,
// which the test of identical locks relies on.
LogindInhibitor lock(std::string who, std::uint32_t pid, std::string mode = "block") {
    return {"sleep", std::move(who), "Copying files", std::move(mode), 1000, pid};
}

// Goes through the real observe() with kOwnPid, so the book gets rows filtered as in use and not
// rows built by hand.
linuxrecord::Observation observed(std::vector<LogindInhibitor> locks) {
    LinuxReading reading = testing::baseReading();
    reading.logindInhibitors = std::move(locks);
    return linuxrecord::observe(reading, kOwnPid);
}

class RecordBookTest : public ::testing::Test {
protected:
    // Moves both clocks by the same offset. Waits such as nextTick() are checked against `steady`
    // and written stamps against `wall`, so one offset gives both expected values.
    Moment at(std::chrono::milliseconds offset) const { return {m_start.steady + offset, m_start.wall + offset}; }
    // "(none)" tells a field that is absent from one that is present but empty. at() throws when
    // the entry was not written, so the test fails there and does not read past the end.
    std::string field(std::size_t index, std::string_view name) const {
        return m_sink.written.at(index).field(name).value_or("(none)");
    }

    // The two clocks start at unrelated values, so a stamp taken from the wrong one would not
    // match. A wall stamp is this number of seconds plus the offset, in microseconds: at(1s) is
    // written as 1797501767000000.
    Moment m_start{std::chrono::steady_clock::time_point(100h), Timestamp(std::chrono::seconds(1797501766))};
    ListSink m_sink;
};

TEST_F(RecordBookTest, WritesALockTakenOrLetGoOnceAndNothingWhenNothingChanged) {
    RecordBook book(m_sink, {});
    // Begins with one lock held, so entries 0 and 1 are the snapshot and that lock, and the first
    // change lands at index 2.
    book.begin(observed({lock("Photo backup", 812)}), at(0ms));
    EXPECT_EQ(m_sink.ids(), (std::vector<std::string>{std::string(format::kSnapshot), std::string(format::kHeld)}));

    book.observe(observed({lock("Photo backup", 812)}), at(1s));
    EXPECT_EQ(m_sink.written.size(), 2u) << "an unchanged reading writes nothing";

    book.observe(observed({lock("Photo backup", 812), lock("Video call", 900)}), at(2s));
    ASSERT_EQ(m_sink.written.size(), 3u);
    EXPECT_EQ(m_sink.written[2].messageId, format::kTaken);
    EXPECT_EQ(field(2, format::kWho), "Video call");
    // A lock just taken has no earlier sighting to tell, so the field is left out. The entry for
    // its release carries it instead.
    EXPECT_EQ(field(2, format::kSeenSince), "(none)");

    book.observe(observed({lock("Video call", 900)}), at(5s));
    ASSERT_EQ(m_sink.written.size(), 4u);
    EXPECT_EQ(m_sink.written[3].messageId, format::kReleased);
    EXPECT_EQ(field(3, format::kWho), "Photo backup");
    // Held since the recording began, in microseconds since the epoch.
    EXPECT_EQ(field(3, format::kSeenSince), "1797501766000000");

    book.end(at(6s));
    EXPECT_EQ(m_sink.written.back().messageId, format::kStopped);
    // Photo backup was let go at 5 s, so Video call is the one lock still counted at the end.
    EXPECT_EQ(m_sink.written.back().field(format::kHeldCount), "1");
}

TEST_F(RecordBookTest, TwoIdenticalLocksAreTwoAndEachKeepsTheTimeItWasFirstSeen) {
    RecordBook book(m_sink, {});
    book.begin(observed({lock("Backup", 812)}), at(0ms));
    // The second lock equals the first in every field, so the book has to compare how many there
    // are. If it only asked whether such a lock was already known, this one would be missed.
    book.observe(observed({lock("Backup", 812), lock("Backup", 812)}), at(10s));
    ASSERT_EQ(m_sink.written.back().messageId, format::kTaken);
    const auto held = book.held();
    ASSERT_EQ(held.size(), 2u);
    // The lock already known keeps 0 ms and the added one gets 10 s. Giving both the new time
    // would shorten how long the first seems to have been held.
    EXPECT_EQ(held[0].seenSince, at(0ms).wall);
    EXPECT_EQ(held[1].seenSince, at(10s).wall);
}

TEST_F(RecordBookTest, LeavesOutItsOwnDelayLock) {
    RecordBook book(m_sink, {});
    // The own lock is dropped before anything is counted or listed: of the two given here the
    // snapshot counts 1, and NetworkManager's is the first lock after it, at index 1.
    book.begin(observed({lock("Lullwick", kOwnPid, "delay"), lock("NetworkManager", 812, "delay")}), at(0ms));
    EXPECT_EQ(field(0, format::kHeldCount), "1");
    EXPECT_EQ(field(1, format::kWho), "NetworkManager");
    EXPECT_EQ(field(1, format::kHelper), "1");
    // Empty, not "(none)": a delay lock's entry has the field but names nothing that it blocks.
    EXPECT_EQ(field(1, format::kBlocks), "");
}

TEST_F(RecordBookTest, WhatCouldBeReadChangingIsASnapshotNotLocksLetGo) {
    LinuxReading withGnome = testing::baseReading(testing::SourceStatus::State::read);
    withGnome.logindInhibitors = {lock("Photo backup", 812)};
    withGnome.gnomeInhibitors = {{"/org/gnome/SessionManager/Inhibitor1", "firefox", "video-playing", 8}};
    LinuxReading gnomeFailed = withGnome;
    // The GNOME source turns from read to failed and its list is emptied with it. Compared row by
    // row, that would look as if firefox had let its lock go.
    gnomeFailed.sources[1] = {testing::SourceId::gnomeSession, testing::SourceStatus::State::failed, "timed out"};
    gnomeFailed.gnomeInhibitors.clear();

    RecordBook book(m_sink, {});
    book.begin(linuxrecord::observe(withGnome, kOwnPid), at(0ms));
    // Drops what begin() wrote, so that index 0 below is the first entry the failed reading
    // causes.
    m_sink.written.clear();
    book.observe(linuxrecord::observe(gnomeFailed, kOwnPid), at(1s));
    ASSERT_FALSE(m_sink.written.empty());
    EXPECT_EQ(m_sink.written[0].messageId, format::kSnapshot);
    EXPECT_EQ(field(0, format::kCause), "seen");
    EXPECT_EQ(field(0, format::kUnseen), "GNOME session");
    // Firefox's lock was only lost from sight and Photo backup is still held, so an entry for a
    // release would be false.
    for (const Entry& entry : m_sink.written) EXPECT_NE(entry.messageId, format::kReleased);

    // A reading that did not come says why, and holds nothing.
    book.observe(linuxrecord::failedObservation("no system bus", at(2s).wall), at(2s));
    EXPECT_EQ(m_sink.written.back().field(format::kUnseen), "no system bus");
    EXPECT_EQ(m_sink.written.back().field(format::kHeldCount), "0");
}

TEST_F(RecordBookTest, AFloodIsBoundedCountedAndSummarisedWithASnapshotWhenTheNextWindowBegins) {
    // Five entries in 60 s, and at most three locks listed under a snapshot. The summary, the
    // snapshot and three locks therefore fill the next window exactly.
    RecordBook book(m_sink, {.entriesPerWindow = 5, .window = 60s, .heldListed = 3});
    book.begin(observed({}), at(0ms));
    std::vector<LogindInhibitor> many;
    for (std::uint32_t i = 0; i < 10; ++i) many.push_back(lock("Job " + std::to_string(i), 1000 + i));
    // The opening snapshot used one of the five places, so four of the ten locks are written and
    // six are only counted. The count starts at this moment, which is the 1797501767000000
    // expected in kFrom below.
    book.observe(observed(many), at(1s));
    EXPECT_EQ(m_sink.written.size(), 5u) << "the snapshot and four locks taken fill the window";
    // The window is counted from the first entry at 0 ms, not from the flood at 1 s, so the book
    // asks to be woken at 60 s.
    EXPECT_EQ(book.nextTick(), at(60s).steady);

    // A tick before the window ends must not write the summary early, nor open a new window.
    book.tick(at(30s));
    many.pop_back();
    book.observe(observed(many), at(31s));  // one let go, in the same window: counted
    EXPECT_EQ(m_sink.written.size(), 5u);

    book.tick(at(60s));
    ASSERT_EQ(m_sink.written.size(), 10u) << "a summary, a snapshot and the three locks it lists";
    EXPECT_EQ(m_sink.written[5].messageId, format::kNotWritten);
    EXPECT_EQ(field(5, format::kCause), "flood");
    EXPECT_EQ(field(5, format::kNotWrittenTaken), "6");
    EXPECT_EQ(field(5, format::kNotWrittenReleased), "1");
    EXPECT_EQ(field(5, format::kFrom), "1797501767000000");
    // Sixty seconds after the start: the gap runs to the tick that writes the summary, not to the
    // last change counted at 31 s.
    EXPECT_EQ(field(5, format::kUntil), "1797501826000000");
    EXPECT_EQ(m_sink.written[6].messageId, format::kSnapshot);
    EXPECT_EQ(field(6, format::kCause), "gap");
    EXPECT_EQ(field(6, format::kHeldCount), "9");
    // Nine locks are held once the last job is gone, and three are listed, so six are left.
    EXPECT_EQ(field(6, format::kHeldNotListed), "6");
    // With the gap written up nothing is owed, so the book asks for no further wake-up.
    EXPECT_EQ(book.nextTick(), std::nullopt);

    // One by one again: the window has room for no more than its bound.
    many.pop_back();
    // At 61 s the window that began at 60 s already holds its five entries, so this release is
    // counted and not written.
    book.observe(observed(many), at(61s));
    EXPECT_EQ(m_sink.written.size(), 10u) << "the window of the summary is full";
}

TEST_F(RecordBookTest, ALogThatRefusesIsTriedAgainOnlyAsItsWaitGrowsAndCaughtUpWith) {
    // The waits are set short and far enough apart to follow on the test's clock: 1 s, 2 s, 4 s,
    // and then 4 s again.
    RecordBook book(m_sink, {.retryFirst = 1s, .retryMost = 4s});
    book.begin(observed({}), at(0ms));
    // Set after begin(), so the first snapshot is try 1 and is kept. The lock taken at 1 s is then
    // try 2, the first to be refused.
    m_sink.refuse = ECONNREFUSED;
    book.observe(observed({lock("Photo backup", 812)}), at(1s));
    EXPECT_EQ(m_sink.tries, 2);
    ASSERT_TRUE(book.refused());
    EXPECT_EQ(*book.refused(), "Connection refused");

    // Changes meanwhile are counted without a try.
    for (int i = 0; i < 50; ++i) {
        // Even rounds let the lock go and odd rounds take it again, which makes 25 of each. With
        // the lock first refused, that is 26 taken and 25 released, and it ends held because round
        // 49 is odd. The last round is at 1.049 s, still before the retry due at 2 s.
        book.observe(observed(i % 2 ? std::vector<LogindInhibitor>{lock("Photo backup", 812)} : std::vector<LogindInhibitor>{}),
                     at(1s + std::chrono::milliseconds(i)));
        book.tick(at(1s + std::chrono::milliseconds(i)));
    }
    EXPECT_EQ(m_sink.tries, 2) << "no try before the wait is over";
    EXPECT_EQ(book.nextTick(), at(2s).steady);
    book.tick(at(2s));
    EXPECT_EQ(m_sink.tries, 3);
    EXPECT_EQ(book.nextTick(), at(4s).steady) << "the wait doubles";
    book.tick(at(4s));
    EXPECT_EQ(book.nextTick(), at(8s).steady) << "up to its most";
    book.tick(at(8s));
    // Doubling again would give 8 s and put this try at 16 s. The wait stays at retryMost, so it
    // is 8 s + 4 s.
    EXPECT_EQ(book.nextTick(), at(12s).steady);
    EXPECT_EQ(m_sink.tries, 5);

    m_sink.refuse = 0;
    // The first try that succeeds ends the refusal and catches up in the same tick: the summary
    // comes first, then a snapshot of what is held now.
    book.tick(at(12s));
    EXPECT_FALSE(book.refused());
    ASSERT_GE(m_sink.written.size(), 3u);
    EXPECT_EQ(m_sink.written[1].messageId, format::kNotWritten);
    EXPECT_EQ(field(1, format::kCause), "refused");
    EXPECT_EQ(field(1, format::kNotWrittenTaken), "26");
    EXPECT_EQ(field(1, format::kNotWrittenReleased), "25");
    EXPECT_EQ(m_sink.written[2].messageId, format::kSnapshot);
    EXPECT_EQ(field(2, format::kCause), "gap");
    EXPECT_EQ(field(2, format::kHeldCount), "1");
}

TEST_F(RecordBookTest, TheSleepEntryNamesTheSnapshotWrittenBeforeIt) {
    RecordBook book(m_sink, {});
    book.begin(observed({}), at(0ms));
    Entry sleep{format::kSleep, {}};
    // Photo backup is new since begin(), yet no entry says it was taken. The snapshot written for
    // the sleep already lists it as held.
    book.beforeSleep(observed({lock("Photo backup", 812)}), sleep, at(5s));
    ASSERT_EQ(m_sink.ids(), (std::vector<std::string>{std::string(format::kSnapshot), std::string(format::kSnapshot),
                                                      std::string(format::kHeld), std::string(format::kSleep)}));
    EXPECT_EQ(field(1, format::kCause), "sleep");
    EXPECT_EQ(field(3, format::kSnapshotId), field(1, format::kSnapshotId));
    EXPECT_EQ(field(2, format::kSnapshotId), field(1, format::kSnapshotId));
    // Also guards the two checks above: if no entry had the field, both sides would read "(none)"
    // and those would pass, while this one would fail.
    EXPECT_NE(field(1, format::kSnapshotId), field(0, format::kSnapshotId));
}

TEST(RecordDurationWords, ReadsAsAPersonWouldSayIt) {
    // At most two neighbouring units are named and a zero one is left out. 185 s is 3 min and 5 s,
    // while 2 h and 30 s is just "2 h", since seconds are not told beside hours.
    const std::vector<std::pair<std::chrono::microseconds, std::string>> cases = {
        {400ms, "0.4 s"},   {1s, "1 s"},          {12s, "12 s"},         {185s, "3 min 5 s"},
        {3min, "3 min"},    {7h + 52min, "7 h 52 min"}, {2h + 30s, "2 h"},
    };
    for (const auto& [duration, words] : cases) EXPECT_EQ(linuxrecord::durationWords(duration), words);
}

}  // namespace
}  // namespace lullwick

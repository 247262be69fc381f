#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/Types.h"
#include "model/Assertion.h"
#include "model/ReadingChanges.h"

// What `lullwick-report watch` says when a reading differs from the one before: which
// rows are new and which are gone, and a line for each.
namespace lullwick::watchchanges {

// The comparison is the model's (the history records changes too), but for a watch a
// row that stands for a source read in one reading and not in the other comes and goes
// unsaid: it only stood in for that source's own rows. The pointers are into `before`
// and `after`.
using readingchanges::Changes;
using readingchanges::rowIdentity;
Changes between(const AssertionsSnapshot& before, const AssertionsSnapshot& after);

// What a watch compares its next reading with: `reading`, then the rows of `before` from
// each source `reading` could not read (its unreadSources). A source that did not answer
// once is so not taken for having let go of its locks, and one it lets go of later is
// still told.
AssertionsSnapshot withUnreadKept(const AssertionsSnapshot& before, AssertionsSnapshot reading);

// How long a watch waits before it reads again, unasked, after readings that missed a
// source or failed, `missed` of them in a row: 1 s after the first, twice as long after
// each next, 15 s at most. A source that answers again is so seen soon, and one that stays
// away costs a reading every 15 s.
std::chrono::milliseconds rereadDelay(int missed);

// "10:42:07  + Photo backup is now blocking idle system sleep and all system sleep:
// “Copying 40 GB to the NAS”", or "10:43:15  − Photo backup released its lock", in the
// local time of `at`, with the words of the reading.
std::string addedLine(const Assertion& row, const Words& words, Timestamp at);
std::string releasedLine(const Assertion& row, const Words& words, Timestamp at);
// The same news without the time: what the window tells a screen reader of a change.
std::string addedSentence(const Assertion& row, const Words& words);
std::string releasedSentence(const Assertion& row, const Words& words);
// "10:42:07  TEXT", for the watch's own news.
std::string noticeLine(std::string_view text, Timestamp at);
// The news that the sources named (each with why) can't be watched just now, or, with
// none, that every one is watched again.
std::string unwatchedLine(const std::vector<std::string>& unwatched, const Words& words, Timestamp at);
// The news that a reading missed the sources named (its `unseen`), whose rows are kept as
// last read, or, with none, that every one is read again.
std::string unreadLine(const std::vector<std::string>& unseen, const Words& words, Timestamp at);

}  // namespace lullwick::watchchanges

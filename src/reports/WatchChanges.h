#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "model/Assertion.h"

// What `lullwick-report watch` says when a reading differs from the one before: which
// rows are new and which are gone, and a line for each.
namespace lullwick::watchchanges {

struct Changes {
    std::vector<const Assertion*> added;     // rows of the new reading, in its order
    std::vector<const Assertion*> released;  // rows of the old reading, in its order
    bool empty() const { return added.empty() && released.empty(); }
};

// Rows are the same when the fields that name them are (who, what, why, its pid and
// id; not the time held): two identical locks are two rows. The pointers are into
// `before` and `after`.
Changes between(const AssertionsSnapshot& before, const AssertionsSnapshot& after);
// What makes two rows the same, as one text (see `between`); the row lists of the
// window match rows by it too.
std::string rowIdentity(const Assertion& row);

// "10:42:07  + Photo backup is now blocking idle system sleep and all system sleep:
// “Copying 40 GB to the NAS”", or "10:43:15  − Photo backup released its lock", in the
// local time of `at`, with the words of the reading.
std::string addedLine(const Assertion& row, const Words& words, Timestamp at);
std::string releasedLine(const Assertion& row, const Words& words, Timestamp at);
// "10:42:07  TEXT", for the watch's own news.
std::string noticeLine(std::string_view text, Timestamp at);
// The news that the sources named (each with why) can't be watched just now, or, with
// none, that every one is watched again.
std::string unwatchedLine(const std::vector<std::string>& unwatched, const Words& words, Timestamp at);

}  // namespace lullwick::watchchanges

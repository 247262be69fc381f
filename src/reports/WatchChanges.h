#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "model/Assertion.h"
#include "model/ReadingChanges.h"

// What `lullwick-report watch` says when a reading differs from the one before: which
// rows are new and which are gone, and a line for each.
namespace lullwick::watchchanges {

// The comparison is the model's (the history records changes too).
using readingchanges::between;
using readingchanges::Changes;
using readingchanges::rowIdentity;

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

#pragma once

#include <string>
#include <vector>

#include "model/Assertion.h"

// Which rows of a reading are new and which are gone since the one before: what
// `lullwick-report watch` says, what the window marks New, and what the history records.
namespace lullwick::readingchanges {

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

}  // namespace lullwick::readingchanges

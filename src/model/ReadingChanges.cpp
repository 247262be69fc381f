#include "model/ReadingChanges.h"

#include <map>

namespace lullwick::readingchanges {

// The fields that say which lock or assertion a row is, as one text. Not the time held
// or a listing's continuation lines (a timeout counting down): they change while the
// same row stays.
std::string rowIdentity(const Assertion& row) {
    std::string key;
    const auto add = [&key](std::string_view field) { key.append(field).push_back('\x1f'); };
    add(row.processName());
    add(row.pid ? std::to_string(*row.pid) : "");
    add(row.type());
    add(row.assertionID());
    add(row.namedReason().value_or("\x1e"));
    add(row.source());
    add(row.mode());
    return key;
}

namespace {

std::vector<const Assertion*> missingFrom(const std::vector<Assertion>& rows, const std::vector<Assertion>& other) {
    std::map<std::string, int> count;
    for (const Assertion& row : other) ++count[rowIdentity(row)];
    std::vector<const Assertion*> missing;
    for (const Assertion& row : rows) {
        int& left = count[rowIdentity(row)];
        if (left > 0) {
            --left;
        } else {
            missing.push_back(&row);
        }
    }
    return missing;
}

}  // namespace

Changes between(const AssertionsSnapshot& before, const AssertionsSnapshot& after) {
    return {missingFrom(after.assertions, before.assertions), missingFrom(before.assertions, after.assertions)};
}

}  // namespace lullwick::readingchanges

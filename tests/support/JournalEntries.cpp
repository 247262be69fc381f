// The journal of this namespace (RealServices.h): its entries read and written through
// libsystemd, as journald keeps them.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>
#include <sys/uio.h>

#include <cstdint>

#include "RealServices.h"

namespace lullwick::testsupport {

// A field can occur several times in one entry; this gives its first value, and an empty string
// when the entry lacks it.
std::string JournalEntry::operator[](const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() || it->second.empty() ? std::string() : it->second.front();
}

std::vector<JournalEntry> journalEntries(const std::string& identifier) {
    std::vector<JournalEntry> entries;
    sd_journal* journal = nullptr;
    if (sd_journal_open(&journal, SD_JOURNAL_LOCAL_ONLY) < 0) return entries;
    // A size of 0 lets libsystemd measure the string itself. The match makes the loop below step
    // through entries of this identifier only.
    sd_journal_add_match(journal, ("SYSLOG_IDENTIFIER=" + identifier).c_str(), 0);
    while (sd_journal_next(journal) > 0) {
        JournalEntry entry;
        const void* data = nullptr;
        std::size_t size = 0;
        while (sd_journal_enumerate_data(journal, &data, &size) > 0) {
            // The data has no terminating null and stays valid only until the next enumerate call,
            // so its size bounds the view and the parts are copied.
            const std::string_view field(static_cast<const char*>(data), size);
            // Only the first '=' splits: "MESSAGE=a=b" gives the value "a=b".
            const std::size_t equals = field.find('=');
            if (equals == std::string_view::npos) continue;
            entry.fields[std::string(field.substr(0, equals))].emplace_back(field.substr(equals + 1));
        }
        std::uint64_t usec = 0;
        // The entry's time is not among the enumerated fields, so it is added here, in
        // microseconds as text.
        if (sd_journal_get_realtime_usec(journal, &usec) >= 0) entry.fields["__REALTIME_TIMESTAMP"] = {std::to_string(usec)};
        entries.push_back(std::move(entry));
    }
    sd_journal_close(journal);
    return entries;
}

int writeJournal(const std::vector<std::string>& fields) {
    std::vector<iovec> pieces;
    // The pieces point into `fields` without copying.
    for (const std::string& field : fields) pieces.push_back({const_cast<char*>(field.data()), field.size()});
    return sd_journal_sendv(pieces.data(), static_cast<int>(pieces.size()));
}

}  // namespace lullwick::testsupport

#include "linux/LinuxRecorder.h"

#include <sys/uio.h>
// Entries say what happened, not where in Lullwick they were written.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <string>
#include <vector>

// The systemd journal as the place the recorder's entries go.
namespace lullwick::linuxrecord {

int JournalSink::write(const Entry& entry) {
    std::vector<std::string> lines;
    lines.reserve(entry.fields.size() + 3);
    lines.push_back("MESSAGE_ID=" + std::string(entry.messageId));
    lines.emplace_back("PRIORITY=6");
    lines.emplace_back("SYSLOG_IDENTIFIER=lullwick");
    for (const auto& [name, value] : entry.fields) lines.push_back(name + "=" + value);
    std::vector<iovec> pieces;
    pieces.reserve(lines.size());
    for (std::string& line : lines) pieces.push_back({line.data(), line.size()});
    return sd_journal_sendv(pieces.data(), static_cast<int>(pieces.size()));
}

}  // namespace lullwick::linuxrecord

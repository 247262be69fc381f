#include "linux/LinuxRecorderImpl.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "linux/RecordWords.h"

// The recorder following logind's lines in the journal, for the refusals it tells of.
namespace lullwick::linuxrecord {

namespace words = recordwords;

namespace {

std::optional<std::string> journalData(sd_journal* journal, const char* field) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (sd_journal_get_data(journal, field, &data, &size) < 0) return std::nullopt;
    const std::string_view whole(static_cast<const char*>(data), size);
    const std::size_t equals = whole.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return std::string(whole.substr(equals + 1));
}

}  // namespace

void LinuxRecorder::followJournal() {
    sd_journal* raw = nullptr;
    if (sd_journal_open(&raw, SD_JOURNAL_LOCAL_ONLY | SD_JOURNAL_SYSTEM) < 0) {
        m_options.say(std::string(words::kNoRefusals));
        return;
    }
    JournalHandle journal(raw);
    if (sd_journal_has_runtime_files(raw) <= 0 && sd_journal_has_persistent_files(raw) <= 0) {
        m_options.say(std::string(words::kNoRefusals));
    }
    sd_journal_add_match(raw, "SYSLOG_IDENTIFIER=systemd-logind", 0);
    // From the end: only what logind says from now on.
    if (sd_journal_seek_tail(raw) < 0 || sd_journal_previous(raw) <= 0) sd_journal_seek_head(raw);
    if (sd_journal_get_fd(raw) < 0) return;
    m_journal = std::move(journal);
}

void LinuxRecorder::readJournal(Moment now) {
    if (!m_journal) return;
    if (sd_journal_process(m_journal.get()) == SD_JOURNAL_NOP) return;
    while (sd_journal_next(m_journal.get()) > 0) {
        const auto message = journalData(m_journal.get(), "MESSAGE");
        if (!message) continue;
        const std::string messageId = journalData(m_journal.get(), "MESSAGE_ID").value_or("");
        std::uint64_t usec = 0;
        Timestamp at = now.wall;
        if (sd_journal_get_realtime_usec(m_journal.get(), &usec) >= 0) at = Timestamp(std::chrono::microseconds(usec));
        if (auto notice = m_notices.logindLine(messageId, *message, at, m_book->held())) notify(*notice, now);
    }
}

}  // namespace lullwick::linuxrecord

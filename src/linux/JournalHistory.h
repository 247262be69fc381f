#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/History.h"

// The history of a Linux machine as its journal recorded it, read through sd-journal:
// the local journal, a folder of journal files (several machines' when
// systemd-journal-remote wrote it) or one file. Only the entries that matter are
// visited: sd-journal's own matches on MESSAGE_ID, logind's and the kernel's lines.
namespace lullwick::linuxhistory {

// The journal's message ids this reader matches (systemd's sd-messages.h).
inline constexpr std::string_view kSleepStart = "6bbd95ee977941e497c48be27c254128";
inline constexpr std::string_view kSleepStop = "8811e6df2a8e40f58a94cea26f8ebf14";
inline constexpr std::string_view kShutdown = "98268866d1d54a499c4e98921d93bc40";
inline constexpr std::string_view kScheduled = "9e7066279dc8403da79ce4b1a69064b2";
inline constexpr std::string_view kLidOpened = "b72ea4a2881545a0b50e200e55b9b06f";
inline constexpr std::string_view kLidClosed = "b72ea4a2881545a0b50e200e55b9b070";
inline constexpr std::string_view kPowerKey = "b72ea4a2881545a0b50e200e55b9b071";
inline constexpr std::string_view kSuspendKey = "b72ea4a2881545a0b50e200e55b9b072";
inline constexpr std::string_view kHibernateKey = "b72ea4a2881545a0b50e200e55b9b073";
inline constexpr std::string_view kUnitStopping = "de5b426a63be47a7b6ac3eaac82e2f6f";
inline constexpr std::string_view kUnitStopped = "9d1aaa27d60140bd96365438aad20286";
inline constexpr std::string_view kUnitFailed = "d9b373ed55a64feb8242e02dbe79a49c";

// One entry's fields, as far as the reader looks at them.
struct JournalFields {
    std::string messageId;
    std::string message;
    std::string identifier;  // SYSLOG_IDENTIFIER
    std::string transport;   // _TRANSPORT
    std::string sleep;       // SLEEP=
    std::string shutdown;    // SHUTDOWN=
    std::string action;      // ACTION=
    std::string unit;        // UNIT=
    std::string unitResult;  // UNIT_RESULT=
    std::string priority;    // PRIORITY=
    std::string errnoValue;  // ERRNO=
    // Lullwick's own record (model/RecordFormat.h): the lock's fields, and a wake's cause.
    std::string recordHolder, recordProcess, recordWhy, recordWhat, recordBlocks, recordHelper, recordSource,
        recordWho, recordPid, recordUid, recordSeenSince, recordWokenBy, recordIrq, recordIrqName;
};

// What one entry means for the history; absent for an entry that means nothing to it.
// A record entry that only says the record was kept gives an event of no story's kind:
// isRecordEntry tells those.
std::optional<HistoryEvent> eventOf(const JournalFields& fields);
bool isRecordEntry(std::string_view messageId);

struct JournalHistoryOptions {
    // Where /sys and /proc are read from for the last wake's reason and the kernel's
    // failure record, for the local journal only; tests point these elsewhere.
    std::string sysRoot = "/sys";
    std::string procRoot = "/proc";
};

// What the kernel keeps of the last wake and the last failure (the wake's IRQ, the last
// failed device), lent to the latest wake and failure of `boot`: both are of the latest.
void addKernelCauses(HistoryReading& reading, const std::string& boot, const JournalHistoryOptions& options);

// The boot running now, by the kernel's id of it under `options.procRoot`, written as the
// journal writes boot ids.
std::string currentBoot(const JournalHistoryOptions& options);

class JournalHistorySource final : public HistorySource {
public:
    explicit JournalHistorySource(JournalHistoryOptions options = {});
    const HistoryWords& words() const override;
    Result<HistoryReading, HistoryError> read(const HistoryQuery& query) const override;

private:
    JournalHistoryOptions m_options;
};

}  // namespace lullwick::linuxhistory

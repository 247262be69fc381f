#pragma once

#include <sys/types.h>
#include <systemd/sd-journal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/LinuxRecorder.h"
#include "linux/RecordNotices.h"
#include "linux/SdBus.h"
#include "model/WatchInterrupt.h"

// The Linux recorder's class, its parts a file each: the loop that waits on everything
// at once (LinuxRecorder.cpp), logind on the system bus (RecorderLogind.cpp),
// notifications on the session bus and the window their action opens
// (RecorderNotifications.cpp), and logind's lines in the journal (RecorderJournal.cpp).
namespace lullwick::linuxrecord {

using Clock = std::chrono::steady_clock;

struct JournalDeleter {
    void operator()(sd_journal* journal) const { sd_journal_close(journal); }
};
using JournalHandle = std::unique_ptr<sd_journal, JournalDeleter>;

class LinuxRecorder final : public Recorder {
public:
    explicit LinuxRecorder(RecorderOptions options);

    int run() override;

    void stop() noexcept override {
        m_stop.interrupt();
        if (ChangeWatch* watch = m_watch.load()) watch->interrupt();
    }

private:
    static linuxbus::ReaderOptions sleepReaderOptions(const RecorderOptions& options) {
        linuxbus::ReaderOptions reader = options.reader;
        reader.readingTimeLimit = options.sleepReadingLimit;
        reader.callTimeout = std::min(reader.callTimeout, options.sleepReadingLimit);
        return reader;
    }

    Observation readNow(const linuxbus::LinuxDesktopReader& reader) const;

    std::uint64_t timeoutUsec() const { return linuxbus::toUsec(m_options.callTimeout); }

    // ---- The system bus (RecorderLogind.cpp): logind's PrepareForSleep, the delay lock,
    // the idle hint
    void connectSystem(Moment now);
    void takeDelayLock();
    void releaseDelayLock();
    void readIdle(Moment now);
    void beforeSleep();
    void afterWake();
    static int onPrepareForSleep(sd_bus_message* message, void* self, sd_bus_error*);
    static int onIdleChanged(sd_bus_message*, void* self, sd_bus_error*);
    static int onLogindOwner(sd_bus_message*, void* self, sd_bus_error*);

    // ---- The session bus (RecorderNotifications.cpp): notifications and their action
    bool connectSession(Moment now);
    void notify(const Notice& notice, Moment now);
    static int onAction(sd_bus_message* message, void* self, sd_bus_error*);
    static int onClosed(sd_bus_message* message, void* self, sd_bus_error*);
    void openWindow();
    void giveScopeOfItsOwn(pid_t pid);

    // ---- logind's lines in the journal (RecorderJournal.cpp)
    void followJournal();
    void readJournal(Moment now);

    // ---- The loop's own (LinuxRecorder.cpp)
    bool process(linuxbus::BusHandle& bus);
    void sayRefusals();
    void tellIdle(Moment now);

    RecorderOptions m_options;
    linuxbus::LinuxDesktopReader m_reader;
    linuxbus::LinuxDesktopReader m_sleepReader;
    RecordNotices m_notices;
    std::optional<RecordBook> m_book;
    WatchInterrupt m_stop;
    std::atomic<ChangeWatch*> m_watch{nullptr};

    linuxbus::BusHandle m_system;
    Clock::time_point m_systemRetryAt{};
    int m_delayLock = -1;
    bool m_saidNoLock = false;
    std::vector<bool> m_prepared;  // PrepareForSleep's answers since the bus was last processed
    bool m_idleDirty = false;
    bool m_logindBack = false;
    std::optional<SleepState> m_beforeSleep;

    linuxbus::BusHandle m_session;
    Clock::time_point m_sessionRetryAt{};
    std::vector<std::uint32_t> m_sent;  // notifications whose action opens the window
    std::vector<std::uint32_t> m_invoked;
    std::vector<pid_t> m_windows;

    JournalHandle m_journal;
    std::optional<std::string> m_saidRefused;
};

}  // namespace lullwick::linuxrecord

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linux/LinuxChangeWatch.h"
#include "linux/LinuxDesktopReader.h"
#include "linux/RecordBook.h"
#include "linux/SleepFacts.h"
#include "model/Recorder.h"

namespace lullwick::linuxrecord {

struct RecorderOptions {
    Recorder::Settings settings;
    RecordBook::Limits limits;
    KernelFiles kernel;
    linuxbus::ReaderOptions reader;
    linuxbus::WatchOptions watch;
    // The reading just before sleep, while the recorder's delay lock holds sleep back, is
    // given no longer than this.
    std::chrono::milliseconds sleepReadingLimit{300};
    // Bus calls of the recorder's own (its lock, the idle hint, notifications).
    std::chrono::milliseconds callTimeout{1000};
    // A bus that went away is tried again after this.
    std::chrono::milliseconds reconnectAfter{5000};
    // What a notification's action runs; empty: the window (`lullwick` beside this
    // program, or on the PATH).
    std::vector<std::string> windowCommand;
    // Where entries go; null: the systemd journal.
    EntrySink* sink = nullptr;
    // What the recorder has to say about itself ("lullwick-report: " is put before it);
    // empty: standard error.
    std::function<void(const std::string&)> say;
};

// The recorder on the change watch of `watch` (logind's poll, GNOME's and KDE's signals),
// logind's PrepareForSleep and the user's idle hint on the system bus, notifications on
// the session bus, and logind's lines in the journal.
std::unique_ptr<Recorder> makeLinuxRecorder(RecorderOptions options);

// The systemd journal, through sd_journal_sendv.
class JournalSink final : public EntrySink {
public:
    int write(const Entry& entry) override;
};

}  // namespace lullwick::linuxrecord

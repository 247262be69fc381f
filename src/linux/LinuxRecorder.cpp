#include "linux/LinuxRecorderImpl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

#include "base/Text.h"
#include "linux/LinuxSections.h"
#include "linux/RecordWords.h"

// The recorder's loop: one poll on the change watch, both buses, the journal and the
// record's next tick, each handed what came for it.
namespace lullwick::linuxrecord {

namespace words = recordwords;
using std::chrono::milliseconds;

namespace {

Clock::time_point steadyOf(Timestamp wall, Moment now) {
    return now.steady + std::chrono::duration_cast<Clock::duration>(wall - now.wall);
}

// `lullwick` beside this program (both are installed in one folder), or on the PATH.
std::vector<std::string> defaultWindowCommand() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = self.parent_path() / "lullwick";
        if (::access(beside.c_str(), X_OK) == 0) return {beside.string()};
    }
    return {"lullwick"};
}

}  // namespace

LinuxRecorder::LinuxRecorder(RecorderOptions options)
    : m_options(std::move(options)),
      m_reader(m_options.reader),
      m_sleepReader(sleepReaderOptions(m_options)),
      m_notices(m_options.settings.idleNotice) {
    if (m_options.windowCommand.empty()) m_options.windowCommand = defaultWindowCommand();
    if (!m_options.say) {
        m_options.say = [](const std::string& line) {
            std::fputs(("lullwick-report: " + line + "\n").c_str(), stderr);
            std::fflush(stderr);
        };
    }
}

Observation LinuxRecorder::readNow(const linuxbus::LinuxDesktopReader& reader) const {
    const linuxdesktop::LinuxReading reading = reader.read();
    if (auto error = linuxdesktop::readingError(reading)) return failedObservation(std::move(*error), reading.capturedAt);
    return observe(reading, static_cast<Pid>(::getpid()));
}

// Handles what the bus has; false (and the bus dropped) when its connection was lost.
bool LinuxRecorder::process(linuxbus::BusHandle& bus) {
    if (!bus) return true;
    int r;
    while ((r = sd_bus_process(bus.get(), nullptr)) > 0) {
    }
    if (r < 0) {
        bus.reset();
        return false;
    }
    return true;
}

void LinuxRecorder::sayRefusals() {
    const std::optional<std::string>& refused = m_book->refused();
    if (refused == m_saidRefused) return;
    if (refused) {
        if (!m_saidRefused) m_options.say(std::string(words::kJournalRefused) + *refused + std::string(words::kJournalRetrying));
    } else {
        m_options.say(std::string(words::kJournalBack));
    }
    m_saidRefused = refused;
}

void LinuxRecorder::tellIdle(Moment now) {
    for (const Notice& notice : m_notices.idleNotices(m_book->held(), now.wall)) notify(notice, now);
}

int LinuxRecorder::run() {
    int changed[2];
    if (::pipe2(changed, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_options.say(text::systemErrorMessage(errno));
        return 1;
    }
    JournalSink journal;
    m_book.emplace(m_options.sink ? *m_options.sink : journal, m_options.limits);

    // The change watch waits on a thread of its own and says each change through a pipe,
    // so that this loop also follows sleep, the idle hint, notifications and the journal.
    const std::unique_ptr<ChangeWatch> watch = linuxbus::makeLinuxChangeWatch(m_options.watch);
    m_watch.store(watch.get());
    if (m_stop.interrupted()) watch->interrupt();
    std::thread watcher([&watch, out = changed[1]] {
        for (;;) {
            const ChangeWatch::Outcome outcome = watch->waitForChange(std::chrono::hours(1));
            if (outcome == ChangeWatch::Outcome::interrupted) return;
            if (outcome == ChangeWatch::Outcome::changed) {
                const char sign = 1;
                [[maybe_unused]] const ssize_t written = ::write(out, &sign, 1);
            }
        }
    });

    Moment now = Moment::now();
    connectSystem(now);
    connectSession(now);
    followJournal();
    m_book->begin(readNow(m_reader), now);
    sayRefusals();

    while (!m_stop.interrupted()) {
        now = Moment::now();
        std::vector<Clock::time_point> wakes;
        if (auto tick = m_book->nextTick()) wakes.push_back(*tick);
        if (auto idle = m_notices.nextIdleNotice(m_book->held())) wakes.push_back(steadyOf(*idle, now));
        if (!m_system) wakes.push_back(m_systemRetryAt);

        std::vector<pollfd> fds{{m_stop.fd(), POLLIN, 0}, {changed[0], POLLIN, 0}};
        for (linuxbus::BusHandle* bus : {&m_system, &m_session}) {
            if (!*bus) continue;
            const int events = sd_bus_get_events(bus->get());
            fds.push_back({sd_bus_get_fd(bus->get()), static_cast<short>(events > 0 ? events : POLLIN), 0});
            std::uint64_t usec = 0;
            if (sd_bus_get_timeout(bus->get(), &usec) > 0 && usec != UINT64_MAX) {
                wakes.push_back(Clock::time_point(std::chrono::microseconds(usec)));
            }
        }
        if (m_journal) {
            const int events = sd_journal_get_events(m_journal.get());
            fds.push_back({sd_journal_get_fd(m_journal.get()), static_cast<short>(events > 0 ? events : POLLIN), 0});
            std::uint64_t usec = 0;
            if (sd_journal_get_timeout(m_journal.get(), &usec) > 0 && usec != UINT64_MAX) {
                wakes.push_back(Clock::time_point(std::chrono::microseconds(usec)));
            }
        }
        int wait = 60000;
        if (!wakes.empty()) {
            const auto first = *std::min_element(wakes.begin(), wakes.end());
            wait = static_cast<int>(std::clamp<long long>(
                std::chrono::duration_cast<milliseconds>(first - Clock::now()).count() + 1, 0, 60000));
        }
        ::poll(fds.data(), fds.size(), wait);
        if (m_stop.interrupted()) break;
        m_stop.drain();
        now = Moment::now();

        char signs[64];
        bool readAgain = false;
        while (::read(changed[0], signs, sizeof signs) > 0) readAgain = true;

        if (!m_system && now.steady >= m_systemRetryAt) connectSystem(now);
        process(m_system);
        if (m_logindBack) {
            // A logind that started again knows no lock of ours.
            m_logindBack = false;
            releaseDelayLock();
            takeDelayLock();
            m_idleDirty = true;
        }
        for (const bool sleeping : std::exchange(m_prepared, {})) {
            if (sleeping) beforeSleep();
            else afterWake();
        }
        if (m_idleDirty) readIdle(now);
        if (readAgain) {
            m_book->observe(readNow(m_reader), Moment::now());
            if (m_delayLock < 0 && !m_beforeSleep) takeDelayLock();
        }
        process(m_session);
        for (const std::uint32_t id : std::exchange(m_invoked, {})) {
            if (std::find(m_sent.begin(), m_sent.end(), id) != m_sent.end()) openWindow();
        }
        readJournal(now);
        m_book->tick(Moment::now());
        tellIdle(Moment::now());
        sayRefusals();
        std::erase_if(m_windows, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    }

    watch->interrupt();
    watcher.join();
    m_watch.store(nullptr);
    ::close(changed[0]);
    ::close(changed[1]);
    m_book->end(Moment::now());
    releaseDelayLock();
    return 0;
}

std::unique_ptr<Recorder> makeLinuxRecorder(RecorderOptions options) {
    return std::make_unique<LinuxRecorder>(std::move(options));
}

}  // namespace lullwick::linuxrecord

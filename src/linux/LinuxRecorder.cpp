#include "linux/LinuxRecorder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
// Entries say what happened, not where in Lullwick they were written.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "base/Text.h"
#include "linux/LinuxSections.h"
#include "linux/RecordNotices.h"
#include "linux/RecordWords.h"
#include "linux/SdBus.h"
#include "model/WatchInterrupt.h"

extern char** environ;

namespace lullwick::linuxrecord {

namespace words = recordwords;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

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

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kUserInterface = "org.freedesktop.login1.User";
constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
constexpr const char* kDesktopId = "app.lullwick.Lullwick";
// Notifications sent and remembered for their action, at most.
constexpr std::size_t kNotificationsKept = 64;

struct JournalDeleter {
    void operator()(sd_journal* journal) const { sd_journal_close(journal); }
};
using JournalHandle = std::unique_ptr<sd_journal, JournalDeleter>;

struct SlotDeleter {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};

std::optional<std::string> journalData(sd_journal* journal, const char* field) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (sd_journal_get_data(journal, field, &data, &size) < 0) return std::nullopt;
    const std::string_view whole(static_cast<const char*>(data), size);
    const std::size_t equals = whole.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return std::string(whole.substr(equals + 1));
}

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

class LinuxRecorder final : public Recorder {
public:
    explicit LinuxRecorder(RecorderOptions options)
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

    Observation readNow(const linuxbus::LinuxDesktopReader& reader) const {
        const linuxdesktop::LinuxReading reading = reader.read();
        if (auto error = linuxdesktop::readingError(reading)) return failedObservation(std::move(*error), reading.capturedAt);
        return observe(reading, static_cast<Pid>(::getpid()));
    }

    std::uint64_t timeoutUsec() const { return linuxbus::toUsec(m_options.callTimeout); }

    // ---- The system bus: logind's PrepareForSleep, the delay lock, the idle hint
    void connectSystem(Moment now);
    void takeDelayLock();
    void releaseDelayLock();
    void readIdle(Moment now);
    void beforeSleep();
    void afterWake();
    static int onPrepareForSleep(sd_bus_message* message, void* self, sd_bus_error*);
    static int onIdleChanged(sd_bus_message*, void* self, sd_bus_error*);
    static int onLogindOwner(sd_bus_message*, void* self, sd_bus_error*);

    // ---- The session bus: notifications and their action
    bool connectSession(Moment now);
    void notify(const Notice& notice, Moment now);
    static int onAction(sd_bus_message* message, void* self, sd_bus_error*);
    static int onClosed(sd_bus_message* message, void* self, sd_bus_error*);
    void openWindow();
    void giveScopeOfItsOwn(pid_t pid);

    // ---- logind's lines in the journal
    void followJournal();
    void readJournal(Moment now);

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

void LinuxRecorder::connectSystem(Moment now) {
    m_systemRetryAt = now.steady + m_options.reconnectAfter;
    linuxbus::Connection connection = linuxbus::connectBus(true, m_options.callTimeout);
    if (!connection.bus) return;
    const std::string userPath = std::string(kLogindPath) + "/user/_" + std::to_string(::getuid());
    const std::string matches[] = {
        "type='signal',sender='org.freedesktop.login1',path='/org/freedesktop/login1',"
        "interface='org.freedesktop.login1.Manager',member='PrepareForSleep'",
        "type='signal',sender='org.freedesktop.login1',path='" + userPath +
            "',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'",
        "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.login1'",
    };
    sd_bus_message_handler_t handlers[] = {&LinuxRecorder::onPrepareForSleep, &LinuxRecorder::onIdleChanged,
                                           &LinuxRecorder::onLogindOwner};
    for (std::size_t i = 0; i < std::size(matches); ++i) {
        if (sd_bus_add_match(connection.bus.get(), nullptr, matches[i].c_str(), handlers[i], this) < 0) return;
    }
    m_system = std::move(connection.bus);
    takeDelayLock();
    readIdle(now);
}

// A delay lock, so that logind waits for the entries before sleep; logind lists it as
// a delay lock, which Lullwick's readings set apart as a helper's.
void LinuxRecorder::takeDelayLock() {
    if (!m_system || m_delayLock >= 0) return;
    const std::string who(words::kDelayWho);
    const std::string why(words::kDelayWhy);
    linuxbus::Reply reply = linuxbus::call(m_system.get(), timeoutUsec(), kLogind, kLogindPath, kManager, "Inhibit",
                                           {"sleep", who.c_str(), why.c_str(), "delay"});
    int fd = -1;
    if (reply && sd_bus_message_read_basic(reply.message.get(), 'h', &fd) >= 0 && fd >= 0) {
        // The message owns its descriptor; a copy of our own, never inherited by the window.
        m_delayLock = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        m_saidNoLock = false;
        return;
    }
    if (!m_saidNoLock) {
        m_saidNoLock = true;
        m_options.say(std::string(words::kNoDelayLock) +
                      (reply.errorText.empty() ? linuxbus::errnoText(reply.errnoValue) : reply.errorText));
    }
}

void LinuxRecorder::releaseDelayLock() {
    if (m_delayLock >= 0) ::close(m_delayLock);
    m_delayLock = -1;
}

void LinuxRecorder::readIdle(Moment now) {
    m_idleDirty = false;
    if (!m_system) return;
    const std::string path = std::string(kLogindPath) + "/user/_" + std::to_string(::getuid());
    const auto property = [&](const char* name, char type, void* value) {
        linuxbus::Reply reply = linuxbus::call(m_system.get(), timeoutUsec(), kLogind, path.c_str(),
                                               linuxbus::kProperties, "Get", {kUserInterface, name});
        const char contents[2] = {type, '\0'};
        return reply && sd_bus_message_enter_container(reply.message.get(), 'v', contents) >= 0 &&
               sd_bus_message_read_basic(reply.message.get(), type, value) >= 0;
    };
    int idle = 0;
    std::uint64_t since = 0;
    if (!property("IdleHint", 'b', &idle) || !idle) {
        m_notices.setIdle(std::nullopt);
        return;
    }
    property("IdleSinceHint", 't', &since);
    m_notices.setIdle(since > 0 ? Timestamp(std::chrono::microseconds(since)) : now.wall);
}

int LinuxRecorder::onPrepareForSleep(sd_bus_message* message, void* self, sd_bus_error*) {
    int sleeping = 0;
    if (sd_bus_message_read_basic(message, 'b', &sleeping) >= 0) {
        static_cast<LinuxRecorder*>(self)->m_prepared.push_back(sleeping != 0);
    }
    return 0;
}

int LinuxRecorder::onIdleChanged(sd_bus_message*, void* self, sd_bus_error*) {
    static_cast<LinuxRecorder*>(self)->m_idleDirty = true;
    return 0;
}

int LinuxRecorder::onLogindOwner(sd_bus_message* message, void* self, sd_bus_error*) {
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &before, &after) >= 0 && after && *after) {
        static_cast<LinuxRecorder*>(self)->m_logindBack = true;
    }
    return 0;
}

// The entries before sleep, then the lock let go at once: logind waits for it.
void LinuxRecorder::beforeSleep() {
    const Moment now = Moment::now();
    SleepState state = readSleepState(m_options.kernel);
    Entry entry = sleepEntry(state);
    m_book->beforeSleep(readNow(m_sleepReader), std::move(entry), now);
    releaseDelayLock();
    m_beforeSleep = std::move(state);
}

void LinuxRecorder::afterWake() {
    const Moment now = Moment::now();
    if (m_beforeSleep) m_book->note(wakeEntry(*m_beforeSleep, readSleepState(m_options.kernel)), now);
    m_beforeSleep.reset();
    takeDelayLock();
    // Locks may have come and gone while it slept.
    m_book->observe(readNow(m_reader), Moment::now());
}

bool LinuxRecorder::connectSession(Moment now) {
    if (m_session) return true;
    if (now.steady < m_sessionRetryAt) return false;
    m_sessionRetryAt = now.steady + m_options.reconnectAfter;
    linuxbus::Connection connection = linuxbus::connectBus(false, m_options.callTimeout);
    if (!connection.bus) return false;
    if (sd_bus_add_match(connection.bus.get(), nullptr,
                         "type='signal',interface='org.freedesktop.Notifications',member='ActionInvoked'",
                         &LinuxRecorder::onAction, this) < 0 ||
        sd_bus_add_match(connection.bus.get(), nullptr,
                         "type='signal',interface='org.freedesktop.Notifications',member='NotificationClosed'",
                         &LinuxRecorder::onClosed, this) < 0) {
        return false;
    }
    m_session = std::move(connection.bus);
    return true;
}

void LinuxRecorder::notify(const Notice& notice, Moment now) {
    if (!connectSession(now)) return;
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(m_session.get(), &raw, kNotifications, kNotificationsPath, kNotifications,
                                       "Notify") < 0) {
        return;
    }
    linuxbus::MessageHandle request(raw);
    const std::string app(words::kAppName);
    const std::string open(words::kOpenAction);
    if (sd_bus_message_append(request.get(), "susss", app.c_str(), 0u, kDesktopId, notice.summary.c_str(),
                              notice.body.c_str()) < 0 ||
        sd_bus_message_append(request.get(), "as", 2, "default", open.c_str()) < 0 ||
        sd_bus_message_append(request.get(), "a{sv}", 1, "desktop-entry", "s", kDesktopId) < 0 ||
        sd_bus_message_append(request.get(), "i", -1) < 0) {
        return;
    }
    linuxbus::ScopedError error;
    sd_bus_message* answer = nullptr;
    if (sd_bus_call(m_session.get(), request.get(), timeoutUsec(), &error.error, &answer) < 0) return;
    linuxbus::MessageHandle reply(answer);
    std::uint32_t id = 0;
    if (sd_bus_message_read_basic(reply.get(), 'u', &id) < 0) return;
    m_sent.push_back(id);
    if (m_sent.size() > kNotificationsKept) m_sent.erase(m_sent.begin());
}

int LinuxRecorder::onAction(sd_bus_message* message, void* self, sd_bus_error*) {
    std::uint32_t id = 0;
    const char* action = nullptr;
    if (sd_bus_message_read(message, "us", &id, &action) >= 0 && action) {
        static_cast<LinuxRecorder*>(self)->m_invoked.push_back(id);
    }
    return 0;
}

int LinuxRecorder::onClosed(sd_bus_message* message, void* self, sd_bus_error*) {
    std::uint32_t id = 0;
    std::uint32_t reason = 0;
    auto* recorder = static_cast<LinuxRecorder*>(self);
    // Closed after an action: the action comes first, so it is still known then.
    if (sd_bus_message_read(message, "uu", &id, &reason) >= 0) std::erase(recorder->m_sent, id);
    return 0;
}

void LinuxRecorder::openWindow() {
    std::vector<char*> argv;
    for (std::string& piece : m_options.windowCommand) argv.push_back(piece.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, number);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A session of its own: the window outlives the recorder, and a stop of it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int r = ::posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (r != 0) {
        m_options.say(std::string(words::kNoWindow) + text::systemErrorMessage(r));
        return;
    }
    m_windows.push_back(pid);
    giveScopeOfItsOwn(pid);
}

// The window in a scope of its own under the user manager, as a desktop's launcher
// starts an application: stopping the recorder's service then leaves it open. Without a
// user manager (outside a desktop session) it stays beside the recorder.
void LinuxRecorder::giveScopeOfItsOwn(pid_t pid) {
    if (!m_session) return;
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(m_session.get(), &raw, "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                       "org.freedesktop.systemd1.Manager", "StartTransientUnit") < 0) {
        return;
    }
    linuxbus::MessageHandle request(raw);
    const std::string unit = "app-lullwick-" + std::to_string(pid) + ".scope";
    if (sd_bus_message_append(request.get(), "ss", unit.c_str(), "fail") < 0 ||
        sd_bus_message_append(request.get(), "a(sv)", 1, "PIDs", "au", 1, static_cast<std::uint32_t>(pid)) < 0 ||
        sd_bus_message_append(request.get(), "a(sa(sv))", 0) < 0) {
        return;
    }
    linuxbus::ScopedError error;
    sd_bus_message* answer = nullptr;
    if (sd_bus_call(m_session.get(), request.get(), timeoutUsec(), &error.error, &answer) >= 0) {
        sd_bus_message_unref(answer);
    }
}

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

}  // namespace

std::unique_ptr<Recorder> makeLinuxRecorder(RecorderOptions options) {
    return std::make_unique<LinuxRecorder>(std::move(options));
}

}  // namespace lullwick::linuxrecord

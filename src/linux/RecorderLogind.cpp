#include "linux/LinuxRecorderImpl.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "linux/RecordWords.h"

// The recorder on logind, on the system bus: its delay lock, so that the entries before
// sleep are written before it sleeps; PrepareForSleep's before and after; the user's idle
// hint; and logind starting again.
namespace lullwick::linuxrecord {

namespace words = recordwords;

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kUserInterface = "org.freedesktop.login1.User";

}  // namespace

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

}  // namespace lullwick::linuxrecord

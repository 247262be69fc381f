/*
 * Sends desktop notifications over the session bus and starts the window as a process of its own.
 * connectSession opens the bus when first needed and subscribes to two signals. After that, notify
 * adds the id of each accepted notification to m_sent, onAction queues ids in m_invoked, and
 * onClosed takes ids out of m_sent. The callbacks only edit these lists and open nothing
 * themselves. openWindow works without a bus, but then skips the move into a scope.
 */
#include "linux/LinuxRecorderImpl.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "linux/RecordWords.h"

extern char** environ;

// The recorder's notifications on the session bus, and the window their action opens.
namespace lullwick::linuxrecord {

namespace words = recordwords;

namespace {

constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
constexpr const char* kDesktopId = "app.lullwick.Lullwick";
// Notifications sent and remembered for their action, at most.
constexpr std::size_t kNotificationsKept = 64;

}  // namespace

bool LinuxRecorder::connectSession(Moment now) {
    if (m_session) return true;
    if (now.steady < m_sessionRetryAt) return false;
    // Set before the attempt, so a failed one also counts: with a reconnectAfter of 30 s and a
    // failure at 100 s, calls before 130 s return false without touching the bus.
    m_sessionRetryAt = now.steady + m_options.reconnectAfter;
    linuxbus::Connection connection = linuxbus::connectBus(false, m_options.callTimeout);
    if (!connection.bus) return false;
    // Both matches must succeed before m_session is set; otherwise the local connection is dropped
    // and a later try starts afresh, never half subscribed. The callbacks get `this` as a raw
    // pointer, so the recorder must stay at its address while the bus lives.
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
    // The appends follow Notify's fixed argument order: application, id to replace (0 for a new
    // notification), icon, summary, body, actions, hints, timeout. Actions are key and label
    // pairs, hence a count of 2 for one action; -1 leaves the timeout to the server.
    if (sd_bus_message_append(request.get(), "susss", app.c_str(), 0u, kDesktopId, notice.summary.c_str(),
                              notice.body.c_str()) < 0 ||
        sd_bus_message_append(request.get(), "as", 2, "default", open.c_str()) < 0 ||
        sd_bus_message_append(request.get(), "a{sv}", 1, "desktop-entry", "s", kDesktopId) < 0 ||
        sd_bus_message_append(request.get(), "i", -1) < 0) {
        return;
    }
    linuxbus::ScopedError error;
    sd_bus_message* answer = nullptr;
    // Blocks until the server answers or the timeout passes. A failure is dropped silently and no
    // id is remembered.
    if (sd_bus_call(m_session.get(), request.get(), timeoutUsec(), &error.error, &answer) < 0) return;
    linuxbus::MessageHandle reply(answer);
    std::uint32_t id = 0;
    if (sd_bus_message_read_basic(reply.get(), 'u', &id) < 0) return;
    m_sent.push_back(id);
    // Ids are appended, so the front is the oldest: the 65th push drops the first.
    if (m_sent.size() > kNotificationsKept) m_sent.erase(m_sent.begin());
}

// Any action key counts. The match names no application, so an id queued here may belong to
// another program's notification; m_sent holds the recorder's own.
int LinuxRecorder::onAction(sd_bus_message* message, void* self, sd_bus_error*) {
    std::uint32_t id = 0;
    const char* action = nullptr;
    if (sd_bus_message_read(message, "us", &id, &action) >= 0 && action) {
        static_cast<LinuxRecorder*>(self)->m_invoked.push_back(id);
    }
    // Zero, even for an unreadable message, lets sd-bus go on to other handlers.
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
    // The pointers lead into m_options.windowCommand itself, which must not change before the
    // spawn returns and must hold at least the program's name.
    for (std::string& piece : m_options.windowCommand) argv.push_back(piece.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Blocked and ignored signals are inherited through exec, so the window gets an empty mask and
    // default handling of these four.
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, number);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A session of its own: the window outlives the recorder, and a stop of it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int r = ::posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number instead of setting errno, so r itself goes into the
    // message.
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
    // The pid keeps the names of running windows apart: 4321 gives app-lullwick-4321.scope.
    const std::string unit = "app-lullwick-" + std::to_string(pid) + ".scope";
    // "fail" refuses the job if it conflicts with one already queued. The PIDs property is an
    // array holding the one pid, and the last argument, the auxiliary units, is empty.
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

}  // namespace lullwick::linuxrecord

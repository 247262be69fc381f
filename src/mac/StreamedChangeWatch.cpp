#include "mac/StreamedChangeWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/Sentence.h"
#include "base/spawn/ChildSetup.h"

extern char** environ;

namespace lullwick {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

StreamedChangeWatch::StreamedChangeWatch(Options options) : m_options(std::move(options)) { startTool(); }

StreamedChangeWatch::~StreamedChangeWatch() { endTool(); }

bool StreamedChangeWatch::startTool() {
    int out[2];
    if (int e = spawn::openCloseOnExecPipe(out)) {
        toolStopped(text::filled(m_options.cannotStart, {{"reason", std::strerror(e)}}));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    // The tool starts with no signal held, whatever this thread holds while starting it.
    short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK;
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    int e = spawn::keepOnlyStandardStreams(actions, flags);
    if (e == 0) e = ::posix_spawnattr_setpgroup(&attributes, 0);
    if (e == 0) e = ::posix_spawnattr_setsigmask(&attributes, &none);
    if (e == 0) e = ::posix_spawnattr_setflags(&attributes, flags);
    std::vector<char*> argv{const_cast<char*>(m_options.executable.c_str())};
    for (const std::string& a : m_options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    {
        // A signal between the start and the registration would leave the tool running.
        const signalcleanup::HeldSignals held;
        if (e == 0) e = ::posix_spawn(&pid, m_options.executable.c_str(), &actions, &attributes, argv.data(), environ);
        if (e == 0) m_onSignal = std::make_unique<signalcleanup::ChildOnSignal>(pid);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (e != 0) {
        ::close(out[0]);
        toolStopped(text::filled(m_options.cannotStart, {{"reason", std::strerror(e)}}));
        return false;
    }
    m_pid = pid;
    m_output = out[0];
    ::fcntl(m_output, F_SETFL, ::fcntl(m_output, F_GETFL) | O_NONBLOCK);
    m_problem.reset();
    return true;
}

void StreamedChangeWatch::endTool() {
    if (m_output >= 0) {
        ::close(m_output);
        m_output = -1;
    }
    if (m_pid > 0) {
        // Forgotten before it is reaped, so that its number is never ended by mistake.
        m_onSignal.reset();
        ::kill(-m_pid, SIGTERM);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
}

void StreamedChangeWatch::toolStopped(std::string why) {
    endTool();
    m_problem = m_options.name + ": " + why;
    m_retryDelay = m_retryDelay.count() == 0 ? m_options.retryFirst : std::min(m_retryDelay * 2, m_options.retryMost);
    m_retryAt = Clock::now() + m_retryDelay;
}

ChangeWatch::Outcome StreamedChangeWatch::waitForChange(milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    std::optional<Clock::time_point> settled;
    for (;;) {
        if (m_interrupt.interrupted()) return Outcome::interrupted;
        Clock::time_point now = Clock::now();
        if (m_pid < 0 && now >= m_retryAt) {
            // Started again: what changed while it was away is read at once.
            if (startTool() && !settled) settled = now + m_options.settle;
        }
        if (settled && now >= *settled) return Outcome::changed;
        if (now >= deadline) return settled ? Outcome::changed : Outcome::quiet;

        Clock::time_point wakeAt = deadline;
        if (settled) wakeAt = std::min(wakeAt, *settled);
        if (m_pid < 0) wakeAt = std::min(wakeAt, m_retryAt);
        pollfd fds[2] = {{m_interrupt.fd(), POLLIN, 0}, {m_output, POLLIN, 0}};
        const nfds_t count = m_output >= 0 ? 2 : 1;
        const auto wait = std::chrono::duration_cast<milliseconds>(wakeAt - now).count();
        ::poll(fds, count, static_cast<int>(std::clamp<long long>(wait + 1, 0, 60000)));
        m_interrupt.drain();
        if (m_output < 0) continue;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_output, buffer, sizeof buffer);
            if (n > 0) {
                if (!settled) settled = Clock::now() + m_options.settle;
                m_retryDelay = milliseconds(0);
                continue;
            }
            if (n == 0) {
                // It ended: say so, and start it again after a wait.
                toolStopped(m_options.stopped);
                if (!settled) settled = Clock::now() + m_options.settle;
            }
            break;
        }
    }
}

void StreamedChangeWatch::interrupt() noexcept { m_interrupt.interrupt(); }

std::vector<std::string> StreamedChangeWatch::unwatched() const {
    if (!m_problem) return {};
    return {*m_problem};
}

}  // namespace lullwick

#include "base/SignalCleanup.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lullwick::signalcleanup {

namespace {

// Fixed tables, so the handler never allocates or locks. A slot's state says who
// may touch its bytes: only the registering thread while `writing`, nobody once
// `ready` (until its owner frees it), only the handler once it has `claimed` it.
enum SlotState : int { freeSlot = 0, writing = 1, ready = 2, claimed = 3 };

constexpr std::size_t kPathSlots = 32;
constexpr std::size_t kPathBytes = 1024;
constexpr std::size_t kChildSlots = 64;

struct PathSlot {
    std::atomic<int> state{freeSlot};
    RemovalOnSignal::Kind kind = RemovalOnSignal::Kind::file;
    char path[kPathBytes] = {};
};

std::array<PathSlot, kPathSlots> g_paths;
std::array<std::atomic<pid_t>, kChildSlots> g_children{};
std::atomic<bool> g_handling{false};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

void removePaths(RemovalOnSignal::Kind kind) {
    for (PathSlot& slot : g_paths) {
        int expected = ready;
        if (!slot.state.compare_exchange_strong(expected, claimed, std::memory_order_acq_rel)) continue;
        if (slot.kind != kind) {
            slot.state.store(ready, std::memory_order_release);
            continue;
        }
        if (kind == RemovalOnSignal::Kind::file) {
            ::unlink(slot.path);
        } else {
            ::rmdir(slot.path);
        }
    }
}

// The signal's default action, taken when the handler returns: the signal is
// blocked while its handler runs, so the raised one waits until then.
void endByDefaultAction(int signalNumber) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signalNumber, &defaultAction, nullptr);
    ::raise(signalNumber);
}

void handleTermination(int signalNumber) {
    const int savedErrno = errno;
    // A second signal while the first is being handled (on another thread) ends the
    // process at once: a user who presses Ctrl-C again is not kept waiting.
    if (g_handling.exchange(true)) {
        endByDefaultAction(signalNumber);
        errno = savedErrno;
        return;
    }
    // Children first, and waited for, so none writes into a folder being removed.
    for (std::atomic<pid_t>& slot : g_children) {
        const pid_t child = slot.load(std::memory_order_acquire);
        if (child <= 0) continue;
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
    }
    for (std::atomic<pid_t>& slot : g_children) {
        const pid_t child = slot.load(std::memory_order_acquire);
        if (child <= 0) continue;
        // Reaping it here is fine: the process ends right after. A child another
        // thread reaps first just makes this return at once.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    removePaths(RemovalOnSignal::Kind::file);
    removePaths(RemovalOnSignal::Kind::emptyFolder);

    endByDefaultAction(signalNumber);
    errno = savedErrno;
}

}  // namespace

void installHandlers() {
    struct sigaction action {};
    action.sa_handler = handleTermination;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) and Ctrl-\ (SIGQUIT) end the process as surely as Ctrl-C
    // and a kill do. All four are held off while any of them is handled on this thread.
    constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int signalNumber : kEnding) sigaddset(&action.sa_mask, signalNumber);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kEnding) {
        // A signal this process was started with ignored (a background job, nohup)
        // stays ignored, as it would without the handler.
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

HeldSignals::HeldSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signalNumber);
    m_held = ::pthread_sigmask(SIG_BLOCK, &ending, &m_previous) == 0;
}

HeldSignals::~HeldSignals() {
    if (m_held) ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

RemovalOnSignal::RemovalOnSignal(std::string_view path, Kind kind) {
    if (path.empty() || path.size() >= kPathBytes || path.find('\0') != std::string_view::npos) return;
    for (std::size_t i = 0; i < g_paths.size(); ++i) {
        PathSlot& slot = g_paths[i];
        int expected = freeSlot;
        if (!slot.state.compare_exchange_strong(expected, writing, std::memory_order_acq_rel)) continue;
        std::memcpy(slot.path, path.data(), path.size());
        slot.path[path.size()] = '\0';
        slot.kind = kind;
        slot.state.store(ready, std::memory_order_release);
        m_slot = static_cast<int>(i);
        return;
    }
}

RemovalOnSignal::~RemovalOnSignal() {
    if (m_slot < 0) return;
    // A slot the handler has claimed stays claimed: the process is ending anyway.
    int expected = ready;
    g_paths[static_cast<std::size_t>(m_slot)].state.compare_exchange_strong(expected, freeSlot,
                                                                           std::memory_order_acq_rel);
}

ChildOnSignal::ChildOnSignal(pid_t child) {
    if (child <= 0) return;
    for (std::size_t i = 0; i < g_children.size(); ++i) {
        pid_t expected = 0;
        if (g_children[i].compare_exchange_strong(expected, child, std::memory_order_acq_rel)) {
            m_slot = static_cast<int>(i);
            return;
        }
    }
}

void ChildOnSignal::forget() {
    if (m_slot < 0) return;
    g_children[static_cast<std::size_t>(m_slot)].store(0, std::memory_order_release);
    m_slot = -1;
}

}  // namespace lullwick::signalcleanup

#pragma once

#include <string_view>

#include <signal.h>
#include <sys/types.h>

// What a SIGINT, SIGTERM, SIGHUP or SIGQUIT must not leave behind: private temporary files and
// folders, and running children (they sit in process groups of their own, so a
// terminal's Ctrl-C no longer reaches them). Everything here is safe to use from
// any thread; the handler itself uses only async-signal-safe calls.
namespace lullwick::signalcleanup {

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT. It ends every registered child's
// process group, removes the registered files and then the registered folders,
// and lets the signal end the process with its usual status. A signal the process
// was started with ignored is left ignored.
void installHandlers();

// A path removed by the handler while this object lives; it does not remove the
// path itself. Register a path before the thing exists or right after it is made,
// and keep the object until the thing is gone. Registration can fail (a long path,
// or every slot taken): the path is then just not cleaned up on a signal.
class RemovalOnSignal {
public:
    enum class Kind { file, emptyFolder };

    RemovalOnSignal(std::string_view path, Kind kind);
    ~RemovalOnSignal();
    RemovalOnSignal(const RemovalOnSignal&) = delete;
    RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;

    bool registered() const { return m_slot >= 0; }

private:
    int m_slot = -1;
};

// A child whose process group the handler ends, while this object lives. Forget
// the child before reaping it, so its number can never be reused by then.
class ChildOnSignal {
public:
    explicit ChildOnSignal(pid_t child);
    ~ChildOnSignal() { forget(); }
    ChildOnSignal(const ChildOnSignal&) = delete;
    ChildOnSignal& operator=(const ChildOnSignal&) = delete;

    void forget();

private:
    int m_slot = -1;
};

// Holds the four ending signals off on this thread while it lives, and lets any that
// came meanwhile through when it ends. Held across starting a child and registering it,
// so a signal cannot fall between the two and leave the child running. (In a process of
// many threads another thread may still take such a signal.)
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_previous;
    bool m_held = false;
};

}  // namespace lullwick::signalcleanup

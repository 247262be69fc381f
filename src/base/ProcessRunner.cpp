#include "base/ProcessRunner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <new>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/SignalCleanup.h"
#include "base/SystemError.h"
#include "base/spawn/ChildSetup.h"

extern char** environ;

namespace lullwick {

namespace {

using Clock = std::chrono::steady_clock;

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// A pipe whose two ends are close-on-exec and numbered above 2. Keeping them off
// 0, 1 and 2 matters when this process runs with one of those closed: a pipe end
// sitting on 1 or 2 would be overwritten by the other pipe's dup2 in the child.
int makePipe(FileDescriptor& readEnd, FileDescriptor& writeEnd) {
    int fds[2] = {-1, -1};
    if (int e = spawn::openCloseOnExecPipe(fds)) {
        return e;
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    for (FileDescriptor* end : {&readEnd, &writeEnd}) {
        if (end->get() <= STDERR_FILENO) {
            const int moved = ::fcntl(end->get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            if (moved < 0) {
                return errno;
            }
            end->reset(moved);
        }
    }
    return 0;
}

class SpawnSetup {
public:
    SpawnSetup() {
        m_actionsError = ::posix_spawn_file_actions_init(&m_actions);
        m_attributesError = ::posix_spawnattr_init(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (m_actionsError == 0) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
        if (m_attributesError == 0) {
            ::posix_spawnattr_destroy(&m_attributes);
        }
    }

    // The child's stdout and stderr go to the pipes and nothing else of ours reaches
    // it; it starts with no blocked signals and default signal dispositions, whatever
    // the calling thread had, in a process group of its own so that a time limit can
    // end it together with everything it started.
    int configure(int standardOutput, int standardError) {
        if (m_actionsError != 0) {
            return m_actionsError;
        }
        if (m_attributesError != 0) {
            return m_attributesError;
        }
        if (int e = ::posix_spawn_file_actions_adddup2(&m_actions, standardOutput, STDOUT_FILENO)) {
            return e;
        }
        if (int e = ::posix_spawn_file_actions_adddup2(&m_actions, standardError, STDERR_FILENO)) {
            return e;
        }
        // A closed stdin (some launchers start programs so) would leave the child's
        // first open to land there; it reads an empty input instead.
        if (::fcntl(STDIN_FILENO, F_GETFD) == -1) {
            if (int e = ::posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0)) {
                return e;
            }
        }
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP;
        if (int e = spawn::keepOnlyStandardStreams(m_actions, flags)) {
            return e;
        }
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        if (int e = ::posix_spawnattr_setsigmask(&m_attributes, &none)) {
            return e;
        }
        if (int e = ::posix_spawnattr_setsigdefault(&m_attributes, &all)) {
            return e;
        }
        if (int e = ::posix_spawnattr_setpgroup(&m_attributes, 0)) {
            return e;
        }
        return ::posix_spawnattr_setflags(&m_attributes, flags);
    }

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
    int m_actionsError = -1;
    int m_attributesError = -1;
};

// Waits for the child; the exit status, or the signal number that ended it.
int reap(pid_t pid) {
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        // The child is gone but its status is unknown (for instance SIGCHLD set to be
        // ignored): never report that as success.
        return -1;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status);
    }
    return -1;
}

// A started child: ended and reaped however the run ends, so an exception on the
// way can never leave it running or unreaped.
class RunningChild {
public:
    explicit RunningChild(pid_t pid) : m_pid(pid), m_onSignal(pid) {}
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;
    ~RunningChild() {
        if (m_pid > 0) {
            end();
            reapStatus();
        }
    }

    // The whole group, and the child itself in case it left the group. The child is
    // not reaped yet, so its number cannot belong to anyone else.
    void end() {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
    }

    int reapStatus() {
        m_onSignal.forget();
        const int status = reap(m_pid);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid;
    signalcleanup::ChildOnSignal m_onSignal;
};

struct Sink {
    std::string* collected = nullptr;
    const std::function<void(std::string_view)>* deliver = nullptr;

    void take(const char* data, std::size_t size) const {
        if (deliver != nullptr) {
            (*deliver)(std::string_view(data, size));
        } else {
            collected->append(data, size);
        }
    }
};

struct DrainOutcome {
    int error = 0;         // errno of a failure that stopped the reading early
    bool expired = false;  // the deadline passed first
};

// Milliseconds left until the deadline, rounded up, for poll.
int pollTimeout(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

// Reads both pipes until both report end of file or the deadline passes.
DrainOutcome drain(FileDescriptor& outRead, FileDescriptor& errRead, const Sink& out, const Sink& err,
                   const std::optional<Clock::time_point>& deadline) {
    std::array<char, 65536> buffer{};
    while (outRead.isOpen() || errRead.isOpen()) {
        if (deadline && Clock::now() >= *deadline) {
            return {0, true};
        }
        std::array<pollfd, 2> fds{};
        std::array<FileDescriptor*, 2> owners{};
        std::array<const Sink*, 2> sinks{};
        nfds_t count = 0;
        if (outRead.isOpen()) {
            fds[count] = pollfd{outRead.get(), POLLIN, 0};
            owners[count] = &outRead;
            sinks[count] = &out;
            ++count;
        }
        if (errRead.isOpen()) {
            fds[count] = pollfd{errRead.get(), POLLIN, 0};
            owners[count] = &errRead;
            sinks[count] = &err;
            ++count;
        }
        const int ready = ::poll(fds.data(), count, pollTimeout(deadline));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {errno, false};
        }
        for (nfds_t i = 0; i < count && ready > 0; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            if ((fds[i].revents & POLLNVAL) != 0) {
                owners[i]->reset();
                continue;
            }
            // POLLHUP alone still needs a read: data may precede the hang-up.
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->take(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0) {
                owners[i]->reset();
            } else if (errno != EINTR && errno != EAGAIN) {
                return {errno, false};
            }
        }
    }
    return {};
}

}  // namespace

ProcessResult ProcessRunner::runWithOptions(const std::string& executable,
                                            const std::vector<std::string>& arguments,
                                            const RunOptions& options) {
    ProcessResult result = run(executable, arguments);
    if (options.onStandardOutput && !result.standardOutput.empty()) {
        const std::string output = std::move(result.standardOutput);
        result.standardOutput.clear();
        options.onStandardOutput(output);
    }
    return result;
}

ProcessResult PosixProcessRunner::run(const std::string& executable,
                                      const std::vector<std::string>& arguments) {
    return runWithOptions(executable, arguments, RunOptions{});
}

ProcessResult PosixProcessRunner::runWithOptions(const std::string& executable,
                                                 const std::vector<std::string>& arguments,
                                                 const RunOptions& options) {
    ProcessResult result;
    try {
        const Clock::time_point start = Clock::now();
        std::optional<Clock::time_point> deadline;
        if (options.timeLimit) {
            deadline = start + *options.timeLimit;
        }

        std::vector<char*> argv;
        argv.reserve(arguments.size() + 2);
        argv.push_back(const_cast<char*>(executable.c_str()));
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);

        FileDescriptor outRead, outWrite, errRead, errWrite;
        if (int e = makePipe(outRead, outWrite)) {
            result.launchError = text::systemErrorMessage(e);
            return result;
        }
        if (int e = makePipe(errRead, errWrite)) {
            result.launchError = text::systemErrorMessage(e);
            return result;
        }
        SpawnSetup setup;
        if (int e = setup.configure(outWrite.get(), errWrite.get())) {
            result.launchError = text::systemErrorMessage(e);
            return result;
        }

        pid_t pid = -1;
        int spawnError = 0;
        std::optional<RunningChild> running;
        {
            // A signal between the start and the registration would leave the child
            // running; the child itself starts with no signal held.
            const signalcleanup::HeldSignals held;
            // posix_spawn, not posix_spawnp: the path is used as given, never searched.
            spawnError = ::posix_spawn(&pid, executable.c_str(), setup.actions(), setup.attributes(), argv.data(),
                                       environ);
            if (spawnError == 0) running.emplace(pid);
        }
        // The child holds its own copies of the write ends; ours must close so the
        // reads see end of file when the child is done.
        outWrite.reset();
        errWrite.reset();
        if (spawnError != 0) {
            result.launchError = text::systemErrorMessage(spawnError);
            return result;
        }
        RunningChild& child = *running;

        const Sink out{&result.standardOutput,
                       options.onStandardOutput ? &options.onStandardOutput : nullptr};
        const Sink err{&result.standardError, nullptr};
        DrainOutcome outcome;
        try {
            outcome = drain(outRead, errRead, out, err, deadline);
        } catch (const std::bad_alloc&) {
            outcome.error = ENOMEM;
        }
        if (outcome.expired || outcome.error != 0) {
            // Its output is incomplete either way, so it has nothing more to give.
            child.end();
        }
        // Closing what is left unblocks a child still writing, so the wait cannot hang;
        // a grandchild that holds a pipe open is no longer waited for.
        outRead.reset();
        errRead.reset();
        result.exitStatus = child.reapStatus();
        if (outcome.expired || outcome.error != 0) {
            // Handing over incomplete output as a normal run would be wrong.
            result.standardOutput.clear();
            result.standardError.clear();
        }
        if (outcome.expired) {
            result.timedOutAfter = *options.timeLimit;
            result.exitStatus = -1;
        } else if (outcome.error != 0) {
            result.launchError = text::systemErrorMessage(outcome.error);
        }
    } catch (const std::bad_alloc&) {
        result = ProcessResult{};
        result.launchError = text::systemErrorMessage(ENOMEM);
    }
    return result;
}

std::shared_ptr<ProcessRunner> defaultProcessRunner() {
    static const std::shared_ptr<ProcessRunner> runner = std::make_shared<PosixProcessRunner>();
    return runner;
}

std::string didNotFinishText(std::string_view toolName, std::chrono::milliseconds limit) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
    std::string text(toolName);
    text += " didn't finish within ";
    text += std::to_string(seconds);
    text += seconds == 1 ? " second." : " seconds.";
    return text;
}

}  // namespace lullwick

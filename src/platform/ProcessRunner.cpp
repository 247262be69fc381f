#include "platform/ProcessRunner.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lullwick {

namespace {

std::string errorText(int error) {
    std::array<char, 256> buffer{};
    // GNU strerror_r: returns the message, which need not be in `buffer`.
    return ::strerror_r(error, buffer.data(), buffer.size());
}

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
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return errno;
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

    // The child's stdout and stderr go to the pipes; it starts with no blocked
    // signals and default signal dispositions, whatever the calling thread had.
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
        return ::posix_spawnattr_setflags(&m_attributes,
                                          POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
    int m_actionsError = -1;
    int m_attributesError = -1;
};

// Reads both pipes until both report end of file. Returns 0, or the errno of a
// failure that stopped the reading early.
int drain(FileDescriptor& outRead, FileDescriptor& errRead, std::string& out, std::string& err) {
    std::array<char, 65536> buffer{};
    while (outRead.isOpen() || errRead.isOpen()) {
        std::array<pollfd, 2> fds{};
        std::array<FileDescriptor*, 2> owners{};
        std::array<std::string*, 2> sinks{};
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
        if (::poll(fds.data(), count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        for (nfds_t i = 0; i < count; ++i) {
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
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0) {
                owners[i]->reset();
            } else if (errno != EINTR && errno != EAGAIN) {
                return errno;
            }
        }
    }
    return 0;
}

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

}  // namespace

ProcessResult PosixProcessRunner::run(const std::string& executable,
                                      const std::vector<std::string>& arguments) {
    ProcessResult result;
    try {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 2);
        argv.push_back(const_cast<char*>(executable.c_str()));
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);

        FileDescriptor outRead, outWrite, errRead, errWrite;
        if (int e = makePipe(outRead, outWrite)) {
            result.launchError = errorText(e);
            return result;
        }
        if (int e = makePipe(errRead, errWrite)) {
            result.launchError = errorText(e);
            return result;
        }
        SpawnSetup setup;
        if (int e = setup.configure(outWrite.get(), errWrite.get())) {
            result.launchError = errorText(e);
            return result;
        }

        pid_t pid = -1;
        // posix_spawn, not posix_spawnp: the path is used as given, never searched.
        const int spawnError = ::posix_spawn(&pid, executable.c_str(), setup.actions(),
                                             setup.attributes(), argv.data(), environ);
        // The child holds its own copies of the write ends; ours must close so the
        // reads see end of file when the child is done.
        outWrite.reset();
        errWrite.reset();
        if (spawnError != 0) {
            result.launchError = errorText(spawnError);
            return result;
        }

        int drainError = 0;
        try {
            drainError = drain(outRead, errRead, result.standardOutput, result.standardError);
        } catch (const std::bad_alloc&) {
            drainError = ENOMEM;
        }
        // Closing what is left unblocks a child still writing, so the wait cannot hang.
        outRead.reset();
        errRead.reset();
        result.exitStatus = reap(pid);
        if (drainError != 0) {
            // The output is incomplete; handing it over as a normal run would be wrong.
            result.standardOutput.clear();
            result.standardError.clear();
            result.launchError = errorText(drainError);
        }
    } catch (const std::bad_alloc&) {
        result = ProcessResult{};
        result.launchError = errorText(ENOMEM);
    }
    return result;
}

std::shared_ptr<ProcessRunner> defaultProcessRunner() {
    static const std::shared_ptr<ProcessRunner> runner = std::make_shared<PosixProcessRunner>();
    return runner;
}

}  // namespace lullwick

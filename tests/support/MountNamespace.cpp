// Mount namespaces (RealServices.h): whether this one can have a private one, and
// joining logind's for a while.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "RealServices.h"

namespace lullwick::testsupport {

// Unknown (no /proc) counts as yes, and logind's own failure then says what went wrong.
bool rootIsAMountPoint() {
    std::ifstream mounts("/proc/self/mountinfo");
    if (!mounts) return true;
    std::string line;
    while (std::getline(mounts, line)) {
        // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the fifth
        // field is where it is mounted.
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        if (fields >> id >> parent >> device >> root >> mountPoint && mountPoint == "/") return true;
    }
    return false;
}

InMountNamespace::InMountNamespace(pid_t pid) {
    m_home = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    const int there = ::open(("/proc/" + std::to_string(pid) + "/ns/mnt").c_str(), O_RDONLY | O_CLOEXEC);
    // Joining takes the namespace's own root and folder: in a chroot that root lies
    // outside it, where the buses and files of the test are not. Then it goes back.
    const int root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat rootBefore {};
    ::fstat(root, &rootBefore);
    if (m_home < 0 || there < 0 || ::setns(there, CLONE_NEWNS) != 0) {
        m_failure = std::string("cannot join logind's mount namespace: ") + std::strerror(errno);
    } else {
        struct stat rootAfter {};
        ::stat("/", &rootAfter);
        if (rootAfter.st_dev != rootBefore.st_dev || rootAfter.st_ino != rootBefore.st_ino) {
            ::setns(m_home, CLONE_NEWNS);
            if (::fchdir(root) == 0 && ::chroot(".") == 0 && ::fchdir(folder) == 0) {
                m_failure = "joining logind's mount namespace would leave this chroot (its root is the machine's)";
            } else {
                m_failure = std::string("cannot go back into this chroot: ") + std::strerror(errno);
            }
        }
    }
    for (const int fd : {there, root, folder}) {
        if (fd >= 0) ::close(fd);
    }
}

InMountNamespace::~InMountNamespace() {
    if (m_home >= 0) {
        if (!m_failure) ::setns(m_home, CLONE_NEWNS);
        ::close(m_home);
    }
}

}  // namespace lullwick::testsupport

// Systems without pipe2 (macOS): pipe, then close-on-exec on each end. Another
// thread's spawn in between could inherit the ends; keepOnlyStandardStreams closes
// them in that child all the same.
#include "base/spawn/ChildSetup.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace lullwick::spawn {

int openCloseOnExecPipe(int (&fds)[2]) {
    if (::pipe(fds) != 0) return errno;
    for (int fd : fds) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0 || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) < 0) {
            const int error = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            fds[0] = fds[1] = -1;
            return error;
        }
    }
    return 0;
}

}  // namespace lullwick::spawn

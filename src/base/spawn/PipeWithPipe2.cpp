// Systems with pipe2 (Linux): both ends are created close-on-exec in one step, so
// no other thread's spawn can inherit them.
#include "base/spawn/ChildSetup.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace lullwick::spawn {

int openCloseOnExecPipe(int (&fds)[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    return 0;
}

}  // namespace lullwick::spawn

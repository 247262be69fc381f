// macOS: with POSIX_SPAWN_CLOEXEC_DEFAULT the child gets only the descriptors the
// file actions name. stdout and stderr are named by their dup2 actions; stdin has to
// be named explicitly to stay inherited. A closed one is opened on /dev/null by its own
// action, and naming it here as well would fail the spawn with EBADF.
#include "base/spawn/ChildSetup.h"

#include <fcntl.h>
#include <unistd.h>

namespace lullwick::spawn {

int keepOnlyStandardStreams(posix_spawn_file_actions_t& actions, short& flags) {
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1) return 0;
    return ::posix_spawn_file_actions_addinherit_np(&actions, STDIN_FILENO);
}

}  // namespace lullwick::spawn

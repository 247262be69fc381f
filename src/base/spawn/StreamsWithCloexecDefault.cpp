// macOS: with POSIX_SPAWN_CLOEXEC_DEFAULT the child gets only the descriptors the
// file actions name. stdout and stderr are named by their dup2 actions; stdin has to
// be named explicitly to stay inherited.
#include "base/spawn/ChildSetup.h"

#include <unistd.h>

namespace lullwick::spawn {

int keepOnlyStandardStreams(posix_spawn_file_actions_t& actions, short& flags) {
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
    return ::posix_spawn_file_actions_addinherit_np(&actions, STDIN_FILENO);
}

}  // namespace lullwick::spawn

// glibc 2.34 and later: one file action closes every descriptor from 3 up in the
// child, after the standard streams have been set up.
#include "base/spawn/ChildSetup.h"

#include <unistd.h>

namespace lullwick::spawn {

int keepOnlyStandardStreams(posix_spawn_file_actions_t& actions, short& /*flags*/) {
    return ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
}

}  // namespace lullwick::spawn

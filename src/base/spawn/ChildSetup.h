#pragma once

// The platform-specific parts of starting a child process. Each function has one
// implementation per kind of system, in its own file; the build picks one of each.

#include <spawn.h>

namespace lullwick::spawn {

// A pipe whose two ends are both close-on-exec: 0, or the errno of the failure.
int openCloseOnExecPipe(int (&fds)[2]);

// Makes the child start with only stdin, stdout and stderr open, whatever this
// process left inheritable. Adds to `actions` and to the spawn `flags`; 0 or an errno.
int keepOnlyStandardStreams(posix_spawn_file_actions_t& actions, short& flags);

}  // namespace lullwick::spawn

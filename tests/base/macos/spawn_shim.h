// What macOS's <spawn.h> declares beyond glibc's, with macOS's values, so that the
// macOS spawn file can be compiled on this system. Nothing built for use includes it.
#pragma once

#include <spawn.h>

#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000
extern "C" int posix_spawn_file_actions_addinherit_np(posix_spawn_file_actions_t* actions, int fd);

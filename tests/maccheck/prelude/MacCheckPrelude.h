// Read first by every file of the Mac compile check (-include), never by a real build.
// It makes this Linux system look like macOS to our code, as far as a compiler can
// tell: what glibc has and macOS lacks becomes an error, and what macOS adds to
// <spawn.h> is declared with macOS's values.
#pragma once

// The library and Qt read their configuration while __linux__ still stands; our code
// then sees a system that is not Linux.
#include <atomic>
#include <cstddef>
#if __has_include(<QtCore/qglobal.h>)
#include <QtCore/qglobal.h>
#endif

// Declared here before they are poisoned, so that a later include of these headers
// does not trip over its own declarations.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#undef __linux__
#undef __linux
#undef linux
#undef __gnu_linux__

// Flags that only Linux defines.
#undef F_OFD_SETLK
#undef F_OFD_SETLKW
#undef F_OFD_GETLK
#undef O_PATH
#undef O_TMPFILE
#undef O_NOATIME
#undef O_DIRECT
#undef MADV_POPULATE_READ
#undef MADV_POPULATE_WRITE
#undef MAP_POPULATE
#undef SOCK_CLOEXEC
#undef SOCK_NONBLOCK
#undef MSG_NOSIGNAL

// Calls that only Linux (or only glibc) has.
#pragma GCC poison pipe2 dup3 accept4 memfd_create sched_getaffinity sched_setaffinity
#pragma GCC poison closefrom close_range prctl getrandom gettid ppoll
#pragma GCC poison posix_spawn_file_actions_addclosefrom_np
#pragma GCC poison epoll_create epoll_create1 inotify_init inotify_init1 signalfd timerfd_create eventfd
#pragma GCC poison secure_getenv strchrnul memrchr mempcpy get_nprocs getauxval malloc_usable_size
#pragma GCC poison program_invocation_name program_invocation_short_name

// What macOS's <spawn.h> adds.
#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000
extern "C" int posix_spawn_file_actions_addinherit_np(posix_spawn_file_actions_t* actions, int fd);

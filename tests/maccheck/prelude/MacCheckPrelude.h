// Read first by every file of the Mac compile check (-include), never by a real build.
// It makes this Linux system look like macOS to our code, as far as a compiler can
// tell: what glibc has and macOS lacks becomes an error, and what macOS has in another
// form is declared in macOS's form.
#pragma once
#pragma clang system_header

// glibc then offers POSIX, XSI and the BSD additions, as macOS does, and not its GNU
// extensions (clang asks for those in C++ on Linux): no pipe2, execvpe, environ or
// TEMP_FAILURE_RETRY, the POSIX strerror_r, basename only from <libgen.h>.
#undef _GNU_SOURCE
#define _DEFAULT_SOURCE 1
#define _XOPEN_SOURCE 700

// macOS names struct stat's times st_atimespec, st_mtimespec and st_ctimespec, and has
// no st_atim; the fields take macOS's names for as long as glibc declares them.
#define st_atim st_atimespec
#define st_mtim st_mtimespec
#define st_ctim st_ctimespec
#include <sys/stat.h>
#undef st_atim
#undef st_mtim
#undef st_ctim
#undef st_atime
#undef st_mtime
#undef st_ctime
#define st_atime st_atimespec.tv_sec
#define st_mtime st_mtimespec.tv_sec
#define st_ctime st_ctimespec.tv_sec

// What macOS has and glibc keeps behind _GNU_SOURCE, declared as macOS declares it;
// libc++ itself calls vasprintf and the _l conversions.
#include <locale.h>
#include <pthread.h>
#include <spawn.h>
#include <stdarg.h>
#include <stddef.h>
extern "C" {
long long strtoll_l(const char* text, char** end, int base, locale_t locale);
unsigned long long strtoull_l(const char* text, char** end, int base, locale_t locale);
float strtof_l(const char* text, char** end, locale_t locale);
double strtod_l(const char* text, char** end, locale_t locale);
long double strtold_l(const char* text, char** end, locale_t locale);
int asprintf(char** result, const char* format, ...);
int vasprintf(char** result, const char* format, va_list arguments);
void* memmem(const void* haystack, size_t haystackLength, const void* needle, size_t needleLength);
char* strcasestr(const char* haystack, const char* needle);
int mkostemp(char* pathTemplate, int flags);
int posix_spawn_file_actions_addchdir_np(posix_spawn_file_actions_t* actions, const char* path);
typedef struct dl_info {
    const char* dli_fname;
    void* dli_fbase;
    const char* dli_sname;
    void* dli_saddr;
} Dl_info;
int dladdr(const void* address, Dl_info* info);
// The calling thread's name only.
int pthread_setname_np(const char* name);
int pthread_getname_np(pthread_t thread, char* name, size_t size);
// BSD's order: the context before the comparison, and first in the comparison's call.
void qsort_r(void* base, size_t count, size_t size, void* context,
             int (*compare)(void* context, const void* left, const void* right));
}

// The library and Qt read their configuration while __linux__ still stands; our code
// then sees a system that is not Linux.
#include <atomic>
#include <cstddef>
#if __has_include(<QtCore/qglobal.h>)
#include <QtCore/qglobal.h>
#endif
#if __has_include(<QtGui/qtguiglobal.h>)
#include <QtGui/qtguiglobal.h>
// Homebrew's Qt has no X11 (xcb) and no EGL: what Qt declares only for those, such as
// QNativeInterface::QX11Application, is not there.
#undef QT_FEATURE_xcb
#define QT_FEATURE_xcb -1
#undef QT_FEATURE_xcb_glx_plugin
#define QT_FEATURE_xcb_glx_plugin -1
#undef QT_FEATURE_egl
#define QT_FEATURE_egl -1
#endif
// Xcode's libc++ waits on a condition with pthread_cond_timedwait; glibc's
// pthread_cond_clockwait is not there.
#undef _LIBCPP_HAS_COND_CLOCKWAIT

// Declared here before they are poisoned, so that a later include of these headers
// does not trip over its own declarations.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#undef __linux__
#undef __linux
#undef linux
#undef __gnu_linux__
#undef __unix__
#undef __unix
#undef unix

// Macros that only Linux defines (MSG_NOSIGNAL is macOS's too, since macOS 11).
#undef F_OFD_SETLK
#undef F_OFD_SETLKW
#undef F_OFD_GETLK
#undef O_PATH
#undef O_TMPFILE
#undef O_NOATIME
#undef O_DIRECT
#undef O_LARGEFILE
#undef MADV_POPULATE_READ
#undef MADV_POPULATE_WRITE
#undef MADV_DONTDUMP
#undef MADV_DODUMP
#undef MADV_HUGEPAGE
#undef MADV_NOHUGEPAGE
#undef MADV_MERGEABLE
#undef MADV_REMOVE
#undef MADV_DONTFORK
#undef MADV_WIPEONFORK
#undef MAP_POPULATE
#undef MAP_LOCKED
#undef MAP_HUGETLB
#undef MAP_GROWSDOWN
#undef MAP_NONBLOCK
#undef MAP_FIXED_NOREPLACE
#undef CLOCK_BOOTTIME
#undef CLOCK_BOOTTIME_ALARM
#undef CLOCK_REALTIME_ALARM
#undef CLOCK_REALTIME_COARSE
#undef CLOCK_MONOTONIC_COARSE
#undef CLOCK_TAI
#undef SIGRTMIN
#undef SIGRTMAX
#undef SIGPWR
#undef SIGSTKFLT
#undef HOST_NAME_MAX
#undef SO_PEERCRED
#undef SO_PASSCRED
#undef SO_PEERSEC
#undef SO_BINDTODEVICE
#undef SO_PRIORITY
#undef SO_MARK
#undef SO_DOMAIN
#undef SO_PROTOCOL
#undef SO_RCVBUFFORCE
#undef SO_SNDBUFFORCE
// glibc declares these as enumerators too (each with a macro of its own name), so
// only poison takes them away.
#pragma GCC poison SOCK_CLOEXEC SOCK_NONBLOCK SOCK_PACKET SOCK_DCCP
#pragma GCC poison MSG_MORE MSG_CONFIRM MSG_ERRQUEUE MSG_FASTOPEN MSG_ZEROCOPY MSG_CMSG_CLOEXEC
#pragma GCC poison MSG_PROXY MSG_FIN MSG_SYN MSG_RST MSG_WAITFORONE MSG_BATCH
#pragma GCC poison PTHREAD_MUTEX_ROBUST PTHREAD_MUTEX_TIMED_NP PTHREAD_MUTEX_RECURSIVE_NP
#pragma GCC poison PTHREAD_MUTEX_ERRORCHECK_NP PTHREAD_MUTEX_ADAPTIVE_NP

// Calls that only Linux (or only glibc) has.
#pragma GCC poison pipe2 dup3 accept4 memfd_create sched_getaffinity sched_setaffinity
#pragma GCC poison closefrom close_range prctl getrandom gettid ppoll
#pragma GCC poison posix_spawn_file_actions_addclosefrom_np
#pragma GCC poison epoll_create epoll_create1 inotify_init inotify_init1 signalfd timerfd_create eventfd
#pragma GCC poison secure_getenv strchrnul memrchr mempcpy get_nprocs getauxval malloc_usable_size
#pragma GCC poison program_invocation_name program_invocation_short_name __environ
// Calls of POSIX that macOS leaves out: timers and clocks, waits with a time limit,
// queued signals, spin locks, barriers, robust mutexes, file advice and allocation.
#pragma GCC poison clock_nanosleep clock_getcpuclockid pthread_getcpuclockid
#pragma GCC poison timer_create timer_delete timer_settime timer_gettime timer_getoverrun
#pragma GCC poison sigtimedwait sigwaitinfo sigqueue sem_timedwait sem_clockwait
#pragma GCC poison pthread_mutex_timedlock pthread_rwlock_timedrdlock pthread_rwlock_timedwrlock
#pragma GCC poison pthread_spin_init pthread_spin_lock pthread_spin_trylock pthread_spin_unlock pthread_spin_destroy
#pragma GCC poison pthread_barrier_init pthread_barrier_wait pthread_barrier_destroy
#pragma GCC poison pthread_condattr_setclock pthread_condattr_getclock pthread_cond_clockwait
#pragma GCC poison pthread_mutexattr_setrobust pthread_mutexattr_getrobust pthread_mutex_consistent
#pragma GCC poison posix_fadvise posix_fallocate fexecve explicit_bzero

// What macOS's <spawn.h> adds.
#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000
extern "C" int posix_spawn_file_actions_addinherit_np(posix_spawn_file_actions_t* actions, int fd);

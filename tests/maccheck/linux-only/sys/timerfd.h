// macOS has no <sys/timerfd.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/timerfd.h> is Linux-only; macOS has no such header"

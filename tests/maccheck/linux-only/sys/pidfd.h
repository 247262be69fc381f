// macOS has no <sys/pidfd.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/pidfd.h> is Linux-only; macOS has no such header"

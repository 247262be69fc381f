// macOS has no <sys/statfs.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/statfs.h> is Linux-only; macOS has no such header"

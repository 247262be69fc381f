// macOS has no <sys/vfs.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/vfs.h> is Linux-only; macOS has no such header"

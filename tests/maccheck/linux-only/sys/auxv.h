// macOS has no <sys/auxv.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/auxv.h> is Linux-only; macOS has no such header"

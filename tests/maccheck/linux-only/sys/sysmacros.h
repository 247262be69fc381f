// macOS has no <sys/sysmacros.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/sysmacros.h> is Linux-only; macOS has no such header"

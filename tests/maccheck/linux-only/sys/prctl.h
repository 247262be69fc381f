// macOS has no <sys/prctl.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/prctl.h> is Linux-only; macOS has no such header"

// macOS has no <sys/signalfd.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/signalfd.h> is Linux-only; macOS has no such header"

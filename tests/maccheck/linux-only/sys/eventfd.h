// macOS has no <sys/eventfd.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/eventfd.h> is Linux-only; macOS has no such header"

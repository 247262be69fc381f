// macOS has no <mqueue.h>: a file of the Mac build that includes it would not compile there.
#error "<mqueue.h> is Linux-only; macOS has no such header"

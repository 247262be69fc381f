// macOS has no <sys/personality.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/personality.h> is Linux-only; macOS has no such header"

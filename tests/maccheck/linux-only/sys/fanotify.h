// macOS has no <sys/fanotify.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/fanotify.h> is Linux-only; macOS has no such header"

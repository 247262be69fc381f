// macOS has no <sys/inotify.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/inotify.h> is Linux-only; macOS has no such header"

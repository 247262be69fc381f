// macOS has no <sys/epoll.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/epoll.h> is Linux-only; macOS has no such header"

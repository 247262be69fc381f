// macOS has no <sys/sendfile.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/sendfile.h> is Linux-only; macOS has no such header"

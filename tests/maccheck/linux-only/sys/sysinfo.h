// macOS has no <sys/sysinfo.h>: a file of the Mac build that includes it would not compile there.
#error "<sys/sysinfo.h> is Linux-only; macOS has no such header"

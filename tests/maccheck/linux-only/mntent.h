// macOS has no <mntent.h>: a file of the Mac build that includes it would not compile there.
#error "<mntent.h> is Linux-only; macOS has no such header"

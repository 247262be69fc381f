// macOS has no <link.h>: a file of the Mac build that includes it would not compile there.
#error "<link.h> is Linux-only; macOS has no such header"

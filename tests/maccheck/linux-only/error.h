// macOS has no <error.h>: a file of the Mac build that includes it would not compile there.
#error "<error.h> is Linux-only; macOS has no such header"

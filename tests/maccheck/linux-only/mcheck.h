// macOS has no <mcheck.h>: a file of the Mac build that includes it would not compile there.
#error "<mcheck.h> is Linux-only; macOS has no such header"

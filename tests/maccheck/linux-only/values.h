// macOS has no <values.h>: a file of the Mac build that includes it would not compile there.
#error "<values.h> is Linux-only; macOS has no such header"

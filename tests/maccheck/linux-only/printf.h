// macOS has no <printf.h>: a file of the Mac build that includes it would not compile there.
#error "<printf.h> is Linux-only; macOS has no such header"

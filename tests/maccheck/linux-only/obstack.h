// macOS has no <obstack.h>: a file of the Mac build that includes it would not compile there.
#error "<obstack.h> is Linux-only; macOS has no such header"

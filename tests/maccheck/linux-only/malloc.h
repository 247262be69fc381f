// macOS has no <malloc.h>: a file of the Mac build that includes it would not compile there.
#error "<malloc.h> is Linux-only; macOS has no such header"

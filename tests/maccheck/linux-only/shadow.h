// macOS has no <shadow.h>: a file of the Mac build that includes it would not compile there.
#error "<shadow.h> is Linux-only; macOS has no such header"

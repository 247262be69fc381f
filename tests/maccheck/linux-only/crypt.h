// macOS has no <crypt.h>: a file of the Mac build that includes it would not compile there.
#error "<crypt.h> is Linux-only; macOS has no such header"

// macOS has no <argp.h>: a file of the Mac build that includes it would not compile there.
#error "<argp.h> is Linux-only; macOS has no such header"

// macOS has no <pty.h>: a file of the Mac build that includes it would not compile there.
#error "<pty.h> is Linux-only; macOS has no such header"

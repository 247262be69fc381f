// macOS has no <systemd/sd-login.h>: a file of the Mac build that includes it would not compile there.
#error "<systemd/sd-login.h> is Linux-only; macOS has no such header"

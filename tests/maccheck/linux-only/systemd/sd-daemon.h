// macOS has no <systemd/sd-daemon.h>: a file of the Mac build that includes it would not compile there.
#error "<systemd/sd-daemon.h> is Linux-only; macOS has no such header"

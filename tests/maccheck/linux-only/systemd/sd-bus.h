// macOS has no <systemd/sd-bus.h>: a file of the Mac build that includes it would not compile there.
#error "<systemd/sd-bus.h> is Linux-only; macOS has no such header"

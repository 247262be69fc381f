// macOS has no <systemd/sd-journal.h>: a file of the Mac build that includes it would not compile there.
#error "<systemd/sd-journal.h> is Linux-only; macOS has no such header"

// macOS has no <elf.h>: a file of the Mac build that includes it would not compile there.
#error "<elf.h> is Linux-only; macOS has no such header"

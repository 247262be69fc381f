// Check-only: Debian's GNUstep is built on GCC's Objective-C runtime, which has no
// blocks runtime header, while clang with -fblocks makes GNUstep ask for one. These
// are the two functions such a header declares; nothing is linked in a syntax check.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif
void* _Block_copy(const void* block);
void _Block_release(const void* block);
#ifdef __cplusplus
}
#endif

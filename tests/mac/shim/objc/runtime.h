// Check-only: GCC's Objective-C runtime header, made to compile under ARC. Its one
// inline function reads a field through `id`, which ARC forbids; here that function
// takes the object as the plain struct it is, under another name, and object_getClass
// is declared as Apple's runtime declares it.
#pragma once
#pragma clang system_header

#define object_getClass(unused) lullwick_gcc_object_getClass(struct objc_object* object)
#include_next <objc/runtime.h>
#undef object_getClass
Class object_getClass(id object);

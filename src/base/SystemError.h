#pragma once

#include <string>

namespace lullwick::text {

// The C library's message for an errno value ("No such file or directory"),
// thread-safe, from whichever strerror_r the library has (POSIX or GNU).
std::string systemErrorMessage(int error);

}  // namespace lullwick::text

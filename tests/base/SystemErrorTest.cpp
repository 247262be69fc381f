#include "base/SystemError.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Strings.h"

namespace lullwick::text {
namespace {

TEST(SystemErrorMessage, GivesTheLibrarysOwnWords) {
    const std::vector<std::pair<int, std::string>> cases = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {ENOMEM, "Cannot allocate memory"},
    };
    for (const auto& [error, message] : cases) {
        EXPECT_EQ(systemErrorMessage(error), message) << error;
    }
    // A number the library does not know still gives a message that names it.
    const std::string unknown = systemErrorMessage(123456);
    EXPECT_TRUE(startsWith(unknown, "Unknown error")) << unknown;
    EXPECT_TRUE(contains(unknown, "123456")) << unknown;
}

}  // namespace
}  // namespace lullwick::text

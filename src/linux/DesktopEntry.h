#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading freedesktop desktop entries: shared by the running-applications stand-in and
// by the desktop seam that starts the system monitor.
namespace lullwick::desktopentry {

// The key/value pairs of the file's [Desktop Entry] group, values as written (escapes
// not yet undone); the first of a repeated key counts. Empty when the file cannot be read.
std::map<std::string, std::string> readMainGroup(const std::filesystem::path& file);

// A string value with its general escapes (\s \n \t \r \\) undone; any other escape is
// left as it is, for the quoting rules of Exec.
std::string unescape(std::string_view value);

// The arguments of an Exec value whose general escapes are undone: quoting undone and
// field codes (%f, %U, …) dropped, as nothing is passed to the program. Absent when a
// quote is left open.
std::optional<std::vector<std::string>> execArguments(std::string_view exec);

}  // namespace lullwick::desktopentry

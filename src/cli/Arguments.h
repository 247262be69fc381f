#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// lullwick-report's command line: its commands, its options and its usage text.
namespace lullwick::cli {

enum class Command { summary, details, restart, watch, record, history };
enum class Format { text, json };

struct Options {
    Command command = Command::summary;
    std::optional<std::string> inputPath;
    std::optional<std::string> settingsPath;
    bool decode = false;
    std::optional<Format> format;
    std::optional<std::chrono::seconds> idleNotice;
    // history
    std::optional<std::string> since;
    std::optional<std::string> until;
    bool boot = false;
    std::optional<std::string> directory;
    std::optional<std::string> file;
};

struct UsageError {
    std::string message;
};
struct HelpRequest {};

using ParseOutcome = std::variant<Options, UsageError, HelpRequest>;

// The usage text that --help prints and a usage error follows with.
extern const std::string_view kUsage;

// The arguments after the program's name, as one command and its options.
ParseOutcome parseArguments(const std::vector<std::string>& args);

}  // namespace lullwick::cli

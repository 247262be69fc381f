/*
 * Turns the words after the program's name into one of three outcomes: options ready to run, a
 * request for help, or a message saying what is wrong. The first word picks the command, and that
 * choice decides which options the loop then accepts. An option that takes a value also consumes
 * the next word. Parsing stops at the first error or help flag, and checks that involve two
 * options wait until every word is read. Nothing is printed or opened here: the caller shows the
 * message or the usage text and picks the exit status.
 */
#include "cli/Arguments.h"

#include "base/Text.h"

namespace lullwick::cli {

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets main.cpp link to this one. It is written out as it stands, so it has to
// end with its own line feed.
const std::string_view kUsage =
    "Usage: lullwick-report COMMAND [OPTIONS]\n"
    "\n"
    "Prints the text Lullwick's Copy button gives for one tab, or the same as JSON.\n"
    "\n"
    "Commands:\n"
    "  summary [--input FILE]                    what is keeping the computer awake\n"
    "  details [--input FILE] [--settings FILE]  the raw listings the summary is read from\n"
    "  restart [--decode]                        what may be holding up a restart\n"
    "  watch                                     the summary, then a line for each change, until Ctrl+C\n"
    "  record [--idle-notice-after DURATION]     write who holds sleep off, and each sleep and wake,\n"
    "                                            to the system journal, until stopped (Linux)\n"
    "  history [--since T] [--until T] [--boot] [--directory DIR|--file FILE]\n"
    "                                            what happened while you were away: each sleep and\n"
    "                                            wake, what kept it awake, shutdowns that took long\n"
    "\n"
    "Options:\n"
    "  --input FILE          read a saved reading instead of the live one: a 'pmset -g assertions'\n"
    "                        listing, 'systemd-inhibit --list' or 'gnome-session-inhibit -l' output,\n"
    "                        or 'details --format json' output\n"
    "  --settings FILE       read a saved 'pmset -g' listing beside it\n"
    "  --decode              also decode the latest shutdown stall report (macOS), or read\n"
    "                        the previous shutdown from the journal (Linux)\n"
    "  --since, --until T    the span of history, as YYYY-MM-DD HH:MM[:SS] in local time\n"
    "                        (default: since you last left the computer, within 24 hours)\n"
    "  --boot                the history of the latest boot only\n"
    "  --directory DIR       a folder of journal files (several machines' are told one by one)\n"
    "  --file FILE           one journal file (Linux) or a saved 'pmset -g log' (macOS)\n"
    "  --format text|json    the plain text of Copy (the default), or one JSON document\n"
    "                        (for watch: one JSON document a line, the first reading and each change)\n"
    "  --idle-notice-after DURATION\n"
    "                        tell the user when a lock has kept the computer awake this long while\n"
    "                        the session was idle: 2h (the default), 90m, 30s; 0 never\n"
    "  -h, --help            show this help\n"
    "\n"
    "FILE may be - for standard input. Exit status: 0 done, 1 failed, 2 usage error (and record\n"
    "where the system keeps this record itself).\n";

namespace {

bool isHelpFlag(std::string_view arg) { return arg == "-h" || arg == "--help"; }

// "2h", "90m", "30s" or "0": a whole number and its unit.
std::optional<std::chrono::seconds> parseDuration(std::string_view text) {
    // Zero is the one number taken without a unit; "5" is turned down by the length check below.
    if (text == "0") return std::chrono::seconds(0);
    // Empty text has to leave here, because back() on an empty view is undefined.
    if (text.size() < 2) return std::nullopt;
    const char unit = text.back();
    const auto number = text::parseInt64(text.substr(0, text.size() - 1));
    // The upper bound keeps the conversion to seconds from overflowing: 10,000,000 hours is
    // 36,000,000,000 seconds, past 32 bits but far inside a 64-bit count.
    if (!number || *number < 0 || *number > 10'000'000) return std::nullopt;
    // Each unit converts to seconds exactly on return: "90m" is 90 and 'm', so 5400 seconds.
    switch (unit) {
        case 'h': return std::chrono::hours(*number);
        case 'm': return std::chrono::minutes(*number);
        case 's': return std::chrono::seconds(*number);
        default: return std::nullopt;
    }
}

}  // namespace

ParseOutcome parseArguments(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError{"missing command"};
    if (isHelpFlag(args[0])) return HelpRequest{};

    Options options;
    if (args[0] == "summary") {
        options.command = Command::summary;
    } else if (args[0] == "details") {
        options.command = Command::details;
    } else if (args[0] == "restart") {
        options.command = Command::restart;
    } else if (args[0] == "watch") {
        options.command = Command::watch;
    } else if (args[0] == "record") {
        options.command = Command::record;
    } else if (args[0] == "history") {
        options.command = Command::history;
    } else {
        return UsageError{"unknown command '" + args[0] + "'"};
    }

    const bool readsListings = options.command == Command::summary || options.command == Command::details;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help wins over whatever follows it, but not over an earlier error, and a word already
        // taken as a value is not seen here: "summary --input -h" names a file called -h.
        if (isHelpFlag(arg)) return HelpRequest{};

        if (arg == "--idle-notice-after" && options.command == Command::record) {
            // A given 0 still counts as given, since the optional then holds a value.
            if (options.idleNotice) return UsageError{"--idle-notice-after given twice"};
            if (i + 1 >= args.size()) return UsageError{"--idle-notice-after needs a DURATION"};
            // Stepping i takes the value out of the loop's way, so the message below finds the
            // rejected text at args[i].
            options.idleNotice = parseDuration(args[++i]);
            if (!options.idleNotice) return UsageError{"unknown duration '" + args[i] + "' (such as 2h, 90m, 30s or 0)"};
            continue;
        }

        // For record this does not match, and --format falls through to the unknown option error.
        if (arg == "--format" && options.command != Command::record) {
            if (options.format) return UsageError{"--format given twice"};
            if (i + 1 >= args.size()) return UsageError{"--format needs text or json"};
            const std::string& value = args[++i];
            if (value == "text") {
                options.format = Format::text;
            } else if (value == "json") {
                options.format = Format::json;
            } else {
                return UsageError{"unknown format '" + value + "' (text or json)"};
            }
            continue;
        }

        // Set only by the two options that name a file to read. The other branches continue or
        // return, so it is not null once the chain is passed.
        std::optional<std::string>* pathOption = nullptr;
        const bool history = options.command == Command::history;
        if (history && arg == "--boot") {
            if (options.boot) return UsageError{"--boot given twice"};
            options.boot = true;
            continue;
        }
        if (history && (arg == "--since" || arg == "--until" || arg == "--directory" || arg == "--file")) {
            // A reference to the chosen field, so one set of checks serves four options. The text
            // is stored unexamined; runHistory parses the times and compares their order.
            std::optional<std::string>& value = arg == "--since"   ? options.since
                                                : arg == "--until" ? options.until
                                                : arg == "--directory" ? options.directory
                                                                       : options.file;
            if (value) return UsageError{arg + " given twice"};
            if (i + 1 >= args.size()) {
                return UsageError{arg + (arg == "--since" || arg == "--until" ? " needs a time" : arg == "--file" ? " needs a FILE" : " needs a DIR")};
            }
            value = args[++i];
            continue;
        }
        if (arg == "--input" && readsListings) {
            pathOption = &options.inputPath;
        } else if (arg == "--settings" && options.command == Command::details) {
            pathOption = &options.settingsPath;
        } else if (arg == "--decode" && options.command == Command::restart) {
            if (options.decode) return UsageError{"--decode given twice"};
            options.decode = true;
            continue;
        } else {
            // An option that belongs to another command ends here too: "watch --input x" reports
            // '--input' as unknown for watch.
            return UsageError{"unknown option '" + arg + "' for " + args[0]};
        }

        if (pathOption->has_value()) return UsageError{arg + " given twice"};
        if (i + 1 >= args.size()) return UsageError{arg + " needs a FILE"};
        *pathOption = args[++i];
    }

    // Checked after the loop because the two may come in either order.
    if (options.directory && options.file) return UsageError{"give --directory or --file, not both"};
    // Standard input can be read only once.
    if (options.inputPath == "-" && options.settingsPath == "-") {
        // A path that was not given never equals "-", so this is reached only when both were given
        // as "-".
        return UsageError{"only one of --input and --settings can read standard input"};
    }
    return options;
}

}  // namespace lullwick::cli

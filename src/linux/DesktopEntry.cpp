/*
 * Takes a desktop entry apart in three separate steps: collecting the main group's raw values,
 * undoing their general escapes, and splitting an Exec value into arguments. The order matters for
 * Exec, because a backslash meant for its quoting rules is itself written escaped in the file and
 * has to be halved before the splitter sees it. The functions share no state and do not call one
 * another, so the caller chains them.
 */
#include "linux/DesktopEntry.h"

#include <fstream>

namespace lullwick::desktopentry {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text. A carriage return is dropped at the end only, which
// lets files with CRLF line endings read like others.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The characters a backslash escapes inside a quoted Exec argument.
bool isQuotedEscape(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

}  // namespace

std::map<std::string, std::string> readMainGroup(const std::filesystem::path& file) {
    std::map<std::string, std::string> entries;
    std::ifstream in(file, std::ios::binary);
    if (!in) return entries;
    bool inGroup = false;
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string_view line = trimBlanks(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (inGroup) break;  // the main group is over
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key(trimBlanks(line.substr(0, eq)));
        if (key.empty()) continue;
        // emplace leaves an existing key untouched, so the first value stands. The split is at the
        // first '=', so "Exec=env A=1 app" keeps "env A=1 app" whole.
        entries.emplace(key, std::string(trimBlanks(line.substr(eq + 1))));
    }
    return entries;
}

std::string unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash with nothing after it is kept as an ordinary character.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            // Both characters stay, so \$ or \" reaches execArguments intact.
            out += '\\';
            out += next;
            break;
        }
    }
    return out;
}

std::optional<std::vector<std::string>> execArguments(std::string_view exec) {
    std::vector<std::string> raw;
    std::string current;
    bool inQuotes = false;
    // Separates an empty argument from no argument: a "" b yields three tokens, the middle one
    // empty, while a run of blanks yields none.
    bool hasToken = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (inQuotes) {
            if (c == '\\' && i + 1 < exec.size() && isQuotedEscape(exec[i + 1])) {
                current += exec[++i];
            } else if (c == '"') {
                // Closing a quote does not end the token; only a blank does, so ab"c d"e is the
                // single argument abc de.
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (isBlank(c)) {
            if (hasToken) raw.push_back(current);
            current.clear();
            hasToken = false;
        } else if (c == '"') {
            inQuotes = true;
            hasToken = true;
        } else {
            current += c;
            hasToken = true;
        }
    }
    if (inQuotes) return std::nullopt;
    if (hasToken) raw.push_back(current);

    std::vector<std::string> arguments;
    for (const std::string& token : raw) {
        // Dropped whole, so that no empty argument is passed in its place. Inside a longer token
        // just the code goes: "--file=%f" becomes "--file=", and "100%%" becomes "100%".
        if (token.size() == 2 && token[0] == '%' && token[1] != '%') continue;  // a lone field code
        std::string cleaned;
        for (std::size_t i = 0; i < token.size(); ++i) {
            if (token[i] != '%') {
                cleaned += token[i];
            } else if (i + 1 < token.size()) {
                if (token[i + 1] == '%') cleaned += '%';
                ++i;
            }
        }
        arguments.push_back(std::move(cleaned));
    }
    return arguments;
}

}  // namespace lullwick::desktopentry

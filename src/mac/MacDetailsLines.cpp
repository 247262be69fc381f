/*
 * Turns pmset's raw text into coloured runs, line by line and without stored state. coloredText
 * splits the text and renderedLine tests each line in a fixed order: empty, section header,
 * tab-indented, then entry, so only entries are searched for an assertion type. Except for an
 * empty line, which becomes one space, a line's runs joined together give its text back.
 */
#include "mac/MacDetailsLines.h"

#include <array>

#include "base/Text.h"

namespace lullwick::macdetails {

namespace {

constexpr std::array<std::string_view, 7> kSectionHeaders{
    "Assertion status system-wide:", "Listed by owning process:", "Kernel Assertions:",
    "System-wide power settings:",   "Currently in use:",         "Battery Power:",
    "AC Power:",
};

struct KnownType {
    std::string_view name;
    std::string_view color;
};

// Every orange name comes before every blue one: the first name found decides.
constexpr std::array<KnownType, 11> kKnownTypes{{
    {"PreventUserIdleSystemSleep", "orange"},
    {"PreventSystemSleep", "orange"},
    {"PreventUserIdleDisplaySleep", "orange"},
    {"NoDisplaySleepAssertion", "orange"},
    {"NoIdleSleepAssertion", "orange"},
    {"UserIsActive", "orange"},
    {"ExternalMedia", "orange"},
    {"NetworkClientActive", "blue"},
    {"BackgroundTask", "blue"},
    {"ApplePushServiceTask", "blue"},
    {"SoftwareUpdateTask", "blue"},
}};

constexpr std::string_view kNamedSeparator = " named: \"";

}  // namespace

std::optional<std::string> colorForKnownType(std::string_view line) {
    for (const KnownType& type : kKnownTypes) {
        // A plain substring search: the type may stand anywhere in the line, even inside the
        // quoted name.
        if (text::contains(line, type.name)) return std::string(type.color);
    }
    return std::nullopt;
}

LineRuns renderedLine(std::string_view line) {
    if (line.empty()) return {{" ", "primary", false}};
    for (std::string_view header : kSectionHeaders) {
        if (text::startsWith(line, header)) return {{std::string(line), "primary", true}};
    }
    if (line.front() == '\t') return {{std::string(line), "secondary", false}};

    const std::string typeColor = colorForKnownType(line).value_or("primary");
    const std::vector<std::string_view> parts = text::split(line, kNamedSeparator);
    // Exactly one separator: PreventSystemSleep named: "Backup" gives an orange run up to the type
    // and a secondary one from the space before "named". With none, or with two, the line stays
    // one run.
    if (parts.size() == 2) {
        // Only the colour changes at the separator; the text stays whole.
        return {{std::string(parts[0]), typeColor, false},
                {std::string(line.substr(parts[0].size())), "secondary", false}};
    }
    return {{std::string(line), typeColor, false}};
}

std::vector<LineRuns> coloredText(std::string_view raw) {
    std::vector<LineRuns> lines;
    for (std::string_view line : text::splitLines(raw)) lines.push_back(renderedLine(line));
    return lines;
}


}  // namespace lullwick::macdetails

#pragma once

#include <string>

#include "model/RestartTypes.h"
#include "reports/RestartPresentation.h"

// Which symbol and colour each state of the screens is shown with, decided here and
// nowhere else, so a change of look is one edit. Colours are the theme's names
// ("primary", "secondary", "green", "orange", "red", "blue"…), symbols the symbol table's.
namespace lullwick::ui {

enum class Tab;

struct Look {
    std::string symbol;
    std::string color;
    bool operator==(const Look&) const = default;
};

// The Summary's headline. `warn`: something blocks sleep, or a source went unread, so
// the reading is no true all-clear.
Look headlineLook(bool warn);

// A Summary section's header: the symbol beside its title and the colour of its count.
struct SectionLook {
    std::string symbol;
    std::string color;
    std::string countColor;
    bool operator==(const SectionLook&) const = default;
};
// A kind of sleep, blocked or clear.
SectionLook sectionLook(bool blocked);
// The other assertions: listed for reference, neither a warning nor an all-clear.
SectionLook othersLook();

// The Restart tab's verdict line.
Look verdictLook(restartpresentation::VerdictLevel level);

// A restart finding's card: symbol and colour, and the badge that names the severity.
struct SeverityLook {
    std::string symbol;
    std::string color;
    std::string badge;
    bool operator==(const SeverityLook&) const = default;
};
SeverityLook severityLook(RestartSeverity severity);

// The symbol beside a tab's title.
std::string tabSymbol(Tab tab);

}  // namespace lullwick::ui

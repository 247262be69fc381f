#include "ui/Looks.h"

#include "ui/Presentation.h"

namespace lullwick::ui {

Look headlineLook(bool warn) {
    return warn ? Look{"exclamationmark.triangle.fill", "orange"} : Look{"moon.zzz.fill", "green"};
}

SectionLook sectionLook(bool blocked) {
    // A clear kind shows no count, so its count colour is never seen.
    return blocked ? SectionLook{"exclamationmark.triangle.fill", "orange", "orange"}
                   : SectionLook{"checkmark.circle.fill", "green", "orange"};
}

SectionLook othersLook() { return {"info.circle.fill", "secondary", "secondary"}; }

Look verdictLook(restartpresentation::VerdictLevel level) {
    switch (level) {
        case restartpresentation::VerdictLevel::likelyCause:
            return {"exclamationmark.octagon.fill", "red"};
        case restartpresentation::VerdictLevel::worthChecking:
            return {"magnifyingglass.circle.fill", "orange"};
        case restartpresentation::VerdictLevel::nothingFound:
            break;
    }
    return {"checkmark.circle.fill", "green"};
}

SeverityLook severityLook(RestartSeverity severity) {
    const std::string badge(restartpresentation::severityWord(severity));
    switch (severity) {
        case RestartSeverity::likely:
            return {"exclamationmark.octagon.fill", "red", badge};
        case RestartSeverity::possible:
            return {"exclamationmark.triangle.fill", "orange", badge};
        case RestartSeverity::info:
            break;
    }
    return {"info.circle", "blue", badge};
}

std::string tabSymbol(Tab tab) {
    switch (tab) {
        case Tab::summary:
            return "moon.zzz";
        case Tab::restart:
            return "restart.circle";
        case Tab::details:
            break;
        case Tab::history:
            return "clock.arrow.circlepath";
    }
    return "doc.text.magnifyingglass";
}

}  // namespace lullwick::ui

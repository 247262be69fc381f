#include "model/RestartTypes.h"

#include <algorithm>
#include <utility>

namespace lullwick {

std::optional<RestartSeverity> restartSeverityFromRawValue(int raw) {
    switch (raw) {
    case 1:
        return RestartSeverity::info;
    case 2:
        return RestartSeverity::possible;
    case 3:
        return RestartSeverity::likely;
    default:
        return std::nullopt;
    }
}

RestartFinding RestartFinding::make(RestartSeverity severity, std::string source, std::string title,
                                    std::string detail, std::optional<std::string> advice) {
    RestartFinding finding;
    finding.id = Uuid::random();
    finding.severity = severity;
    finding.source = std::move(source);
    finding.title = std::move(title);
    finding.detail = std::move(detail);
    finding.advice = std::move(advice);
    return finding;
}

namespace {

std::vector<RestartFinding> withSeverity(const std::vector<RestartFinding>& findings,
                                         RestartSeverity severity) {
    std::vector<RestartFinding> selected;
    for (const RestartFinding& finding : findings) {
        if (finding.severity == severity) selected.push_back(finding);
    }
    return selected;
}

}  // namespace

std::vector<RestartFinding> RestartAnalysis::likelyFindings() const {
    return withSeverity(findings, RestartSeverity::likely);
}

std::vector<RestartFinding> RestartAnalysis::possibleFindings() const {
    return withSeverity(findings, RestartSeverity::possible);
}

void rankBySeverity(std::vector<RestartFinding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const RestartFinding& a, const RestartFinding& b) {
        return rawValue(a.severity) > rawValue(b.severity);
    });
}

}  // namespace lullwick

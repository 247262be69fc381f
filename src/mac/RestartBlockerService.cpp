#include "mac/RestartBlockerService.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>


#include "base/SignalCleanup.h"
#include "mac/AssertionKind.h"
#include "mac/MacWords.h"
#include "base/Text.h"
#include "model/RunningApps.h"

namespace lullwick {

namespace {

using namespace macwords;

constexpr std::string_view kStallSuffix = ".shutdownstall";
constexpr std::string_view kProcessLabel = "Process:";

constexpr std::array<std::string_view, 13> kMonthNames{
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

std::string userTemporaryDirectory() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
    return "/tmp";
}

std::string joinPath(const std::string& directory, std::string_view name) {
    std::string path = directory;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

// A fresh directory only this user can enter, so the decoded report's predictable
// name cannot be taken over by a link planted in a shared temporary directory.
std::optional<std::string> makePrivateDirectory(const std::string& parent) {
    std::string pattern = joinPath(parent, "lullwick-decode-XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) return std::nullopt;
    return std::string(buffer.data());
}

void removePrivateDirectory(const std::string& directory, const std::string& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    // Whatever else the tool may have left in our own directory goes with it;
    // remove_all never follows links out of it.
    std::filesystem::remove_all(directory, ignored);
}

}  // namespace

RestartBlockerService::RestartBlockerService() : RestartBlockerService(Options{}) {}

RestartBlockerService::RestartBlockerService(Options options)
    : m_runner(options.runner ? std::move(options.runner) : defaultProcessRunner()),
      m_reportsDir(options.reportsDir.empty() ? std::string(defaultReportsDir)
                                              : std::move(options.reportsDir)),
      m_temporaryDirectory(options.temporaryDirectory.empty()
                               ? userTemporaryDirectory()
                               : std::move(options.temporaryDirectory)),
      m_clock(options.clock ? std::move(options.clock)
                            : std::function<Timestamp()>([] { return std::chrono::system_clock::now(); })) {}

const std::array<std::string_view, 10>& RestartBlockerService::cancelKeywords() {
    static constexpr std::array<std::string_view, 10> keywords{
        "cancel",        "interrupt",      "refus",     "failed to", "did not",
        "will not quit", "not responding", "timed out", "abort",     "reopen"};
    return keywords;
}

const std::array<std::string_view, 3>& RestartBlockerService::applicationMarkers() {
    static constexpr std::array<std::string_view, 3> markers{".app", "\"", "com."};
    return markers;
}

RestartAnalysis RestartBlockerService::analyze(const std::optional<AssertionsSnapshot>& assertions,
                                               const std::vector<RunningAppInfo>& runningApps) const {
    std::vector<RestartFinding> findings;
    auto append = [&findings](std::vector<RestartFinding> more) {
        for (RestartFinding& finding : more) findings.push_back(std::move(finding));
    };

    append(updateFindings(assertions));
    append(loginwindowFindings());
    std::optional<std::string> stallPath = mostRecentStallReport();
    if (stallPath) findings.push_back(stallFinding(*stallPath));
    append(runningAppFindings(runningApps));

    rankBySeverity(findings);

    RestartAnalysis analysis;
    analysis.ranAt = m_clock();
    analysis.findings = std::move(findings);
    analysis.stallReportPath = std::move(stallPath);
    return analysis;
}

std::vector<RestartFinding> RestartBlockerService::updateFindings(
    const std::optional<AssertionsSnapshot>& snapshot) const {
    if (!snapshot) return {};

    std::vector<std::string> names;
    for (const Assertion& assertion : snapshot->assertions) {
        const std::string lowered = text::lowercased(assertion.processName());
        const bool selected = AssertionKind(assertion.type()).is(AssertionKind::Case::softwareUpdateTask) ||
                              lowered == "softwareupdated" || lowered == "mobileassetd";
        if (!selected) continue;
        if (std::find(names.begin(), names.end(), assertion.processName()) == names.end()) {
            names.emplace_back(assertion.processName());
        }
    }
    if (names.empty()) return {};

    return {RestartFinding::make(RestartSeverity::likely, std::string(kUpdateSource), std::string(kUpdateTitle),
                                 text::filled(kUpdateDetail, {{"processes", text::join(names, ", ")}}),
                                 std::string(kUpdateAdvice))};
}

std::optional<std::string> RestartBlockerService::runLogShow() const {
    const std::vector<std::string> arguments{
        "show", "--last", "10m", "--predicate", "process == \"loginwindow\"",
        "--info", "--style", "compact"};
    RunOptions options;
    options.timeLimit = logTimeLimit;
    ProcessResult result = m_runner->run(logPath, arguments, options);
    if (!result.launched() || result.timedOut() || result.exitStatus != 0) return std::nullopt;
    return text::decodeUtf8Lossy(std::move(result.standardOutput));
}

std::vector<RestartFinding> RestartBlockerService::loginwindowFindings() const {
    const std::optional<std::string> output = runLogShow();
    if (!output) return {};
    return loginwindowFindingsFromLog(*output);
}

std::vector<RestartFinding> RestartBlockerService::loginwindowFindingsFromLog(std::string_view log) {
    std::vector<std::string> selected;
    for (std::string_view line : text::splitLines(log)) {
        // Lower-casing may change a line's length, so the matching runs on the copy
        // while the detail keeps the line as it was logged.
        const std::string lowered = text::lowercased(line);
        const auto in = [&lowered](std::string_view needle) { return text::contains(lowered, needle); };
        if (std::none_of(cancelKeywords().begin(), cancelKeywords().end(), in)) continue;
        if (std::none_of(applicationMarkers().begin(), applicationMarkers().end(), in)) continue;
        selected.emplace_back(text::trimWhiteSpace(line));
    }
    if (selected.empty()) return {};
    if (selected.size() > 4) selected.erase(selected.begin(), selected.end() - 4);

    std::string detail(kLogDetailHead);
    detail += text::join(selected, "\n");
    return {RestartFinding::make(RestartSeverity::possible, std::string(kLogSource),
                                 std::string(kLogTitle), std::move(detail),
                                 std::string(kLogAdvice))};
}

std::optional<std::string> RestartBlockerService::mostRecentStallReport() const {
    std::error_code error;
    std::filesystem::directory_iterator it(m_reportsDir, error);
    if (error) return std::nullopt;

    std::vector<std::string> names;
    const std::filesystem::directory_iterator end;
    while (it != end) {
        std::string name = it->path().filename().string();
        if (text::endsWith(text::lowercased(name), kStallSuffix)) names.push_back(std::move(name));
        it.increment(error);
        if (error) return std::nullopt;
    }
    if (names.empty()) return std::nullopt;

    // Plain byte order, so upper-case names sort before lower-case ones.
    std::sort(names.begin(), names.end());
    return m_reportsDir + "/" + names.back();
}

RestartFinding RestartBlockerService::stallFinding(const std::string& path) const {
    const std::size_t slash = path.rfind('/');
    // The name is shown, so it is decoded; the path itself stays as found for spindump.
    const std::string fileName =
        text::decodeUtf8Lossy(std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1));
    const std::string when = dateFromStallFilename(fileName).value_or(std::string(macwords::kStallRecently));

    return RestartFinding::make(RestartSeverity::possible, std::string(kStallSource),
                                text::filled(kStallTitle, {{"when", when}}),
                                text::filled(kStallDetail, {{"file", fileName}}), std::string(kStallAdvice));
}

std::optional<std::string> RestartBlockerService::dateFromStallFilename(std::string_view fileName) {
    std::optional<std::string_view> datePart;
    for (std::string_view part : text::split(fileName, "_")) {
        if (!part.empty() && part.front() == '2' && part.find('-') != std::string_view::npos) {
            datePart = part;
            break;
        }
    }
    if (!datePart) return std::nullopt;

    const std::vector<std::string_view> fields = text::split(*datePart, "-");
    if (fields.size() < 3) return std::nullopt;
    const std::optional<std::int64_t> month = text::parseInt64(fields[1]);
    if (!month || *month < 1 || *month > 12) return std::nullopt;
    const std::optional<std::int64_t> day = text::parseInt64(fields[2]);
    if (!day) return std::nullopt;

    return text::filled(macwords::kStallOnDate, {{"month", kMonthNames[static_cast<std::size_t>(*month)]},
                                                 {"day", std::to_string(*day)},
                                                 {"year", fields[0]}});
}

std::string RestartBlockerService::stallOutputFileName(const std::string& reportPath) {
    // std::hash gives an unsigned value, so it is its own magnitude.
    return "lullwick-stall-" + std::to_string(std::hash<std::string>{}(reportPath)) + ".txt";
}

std::optional<std::string> RestartBlockerService::decodeStallReport(const std::string& path) const {
    const std::optional<std::string> directory = makePrivateDirectory(m_temporaryDirectory);
    if (!directory) return std::nullopt;
    const std::string outputPath = joinPath(*directory, stallOutputFileName(path));
    // Until both are gone, a SIGINT or SIGTERM removes them on its way.
    using signalcleanup::RemovalOnSignal;
    const RemovalOnSignal folderOnSignal(*directory, RemovalOnSignal::Kind::emptyFolder);
    const RemovalOnSignal fileOnSignal(outputPath, RemovalOnSignal::Kind::file);

    RunOptions options;
    options.timeLimit = spindumpTimeLimit;
    const ProcessResult result =
        m_runner->run(spindumpPath, {"-i", path, "-o", outputPath, "-noBinary"}, options);
    // A report cut off at the limit may be incomplete: no answer rather than a wrong one.
    if (!result.launched() || result.timedOut()) {
        removePrivateDirectory(*directory, outputPath);
        return std::nullopt;
    }

    // The exit status says nothing useful: spindump may fail after writing the report.
    std::optional<std::string> decoded = readWholeFile(outputPath);
    removePrivateDirectory(*directory, outputPath);
    if (!decoded) return std::nullopt;
    return extractCulprit(text::decodeUtf8Lossy(std::move(*decoded)));
}

std::optional<std::string> RestartBlockerService::extractCulprit(std::string_view decodedReport) {
    for (std::string_view line : text::splitLines(decodedReport)) {
        const std::string_view trimmed = text::trimWhiteSpace(line);
        if (!text::startsWith(trimmed, kProcessLabel)) continue;
        const std::string_view rest = text::trimWhiteSpace(trimmed.substr(kProcessLabel.size()));
        if (!rest.empty()) return std::string(rest);
    }
    return std::nullopt;
}

std::vector<RestartFinding> RestartBlockerService::runningAppFindings(
    const std::vector<RunningAppInfo>& apps) const {
    // The title keeps the plural for every count, one app included.
    static constexpr RunningAppsWords words{
        kAppsSource,
        [](std::size_t count) { return text::filled(kAppsTitle, {{"count", std::to_string(count)}}); },
        kAppsDetailHead, kAppsAdvice};
    return runningAppsFinding(apps, words);
}

}  // namespace lullwick

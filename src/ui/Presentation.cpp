#include "ui/Presentation.h"

#include <array>

#include "mac/SavedListing.h"
#include "linux/LinuxWords.h"
#include "linux/LinuxRestartWords.h"
#include "base/Text.h"
#include "reports/RestartPresentation.h"
#include "reports/SummaryRules.h"
#include "ui/UiTexts.h"

namespace lullwick::ui {

// ---- Window header -------------------------------------------------------------------

const ScreenWords& screenWords(ReadingOrigin origin) {
    static const ScreenWords mac{
        texts::kReadingPmset,       texts::kClickRefresh,         texts::kSummaryIntro,
        texts::kOthersTitle,        texts::kOthersExplanation,    texts::kOpenActivityMonitor,
        texts::kOpenActivityMonitorRowHelp, texts::kWhereToLookNextText, texts::kActivityMonitorTip,
        {},                         {},                           texts::kAssertionsHeading,
        texts::kSettingsHeading,    texts::kRestartIntro,         texts::kAnalyzing,
        texts::kCaveatTitle,        texts::kCaveatText,           texts::kDecodeLatest,
        texts::kDecodeAgain,        texts::kDecodedPrefix,
    };
    static const ScreenWords linux{
        linuxwords::kReading,          linuxwords::kClickRefresh,       linuxwords::kSummaryIntro,
        linuxwords::kOthersTitle,      linuxwords::kOthersExplanation,  linuxwords::kOpenSystemMonitor,
        linuxwords::kOpenSystemMonitorRowHelp, linuxwords::kWhereToLookNextText, linuxwords::kSystemMonitorTip,
        linuxwords::kBlindSpotsTitle,  linuxwords::kBlindSpotsText,     linuxwords::kLogindHeading,
        linuxwords::kSettingsHeading,  linuxrestart::words::kIntro,     linuxrestart::words::kAnalyzing,
        linuxrestart::words::kCaveatTitle, linuxrestart::words::kCaveat, linuxrestart::words::kReadLastShutdown,
        linuxrestart::words::kReadAgain, {},
    };
    return origin == ReadingOrigin::linuxDesktop ? linux : mac;
}

HeaderState headerState(const std::optional<Timestamp>& capturedAt, bool isFetching,
                        const LocaleSettings& locale, ReadingOrigin origin,
                        const std::optional<std::string>& savedListingName) {
    const ScreenWords& words = screenWords(origin);
    HeaderState state;
    if (capturedAt && savedListingName) {
        state.statusText = std::string(texts::kShowingPrefix) + *savedListingName +
                           std::string(texts::kShowingCapturedInfix) + formatStandardTime(*capturedAt, locale);
    } else if (capturedAt) {
        // The previous reading's time stays up while a new one runs.
        state.statusText = std::string(texts::kLastCheckedPrefix) + formatStandardTime(*capturedAt, locale);
    } else if (isFetching) {
        state.statusText = std::string(words.reading);
    } else {
        state.statusText = std::string(words.clickRefresh);
    }
    state.spinnerShown = isFetching;
    state.copyEnabled = capturedAt.has_value();
    state.refreshEnabled = !isFetching;
    return state;
}

std::string sizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kKiB = 1024;
    constexpr std::uintmax_t kMiB = 1024 * kKiB;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string openFailureMessage(const SavedFileError& error) {
    std::string message = std::string(texts::kOpenFailedPrefix) + savedlisting::fileName(error.path) +
                          std::string(texts::kOpenFailedInfix);
    switch (error.kind) {
        case SavedFileError::Kind::folder:
            return message + std::string(texts::kOpenFailedFolder);
        case SavedFileError::Kind::tooLarge:
            return message + std::string(texts::kOpenFailedTooLargePrefix) + sizeText(error.limit) + ".";
        case SavedFileError::Kind::system:
            break;
    }
    return message + error.systemMessage() + ".";
}

// ---- Summary -------------------------------------------------------------------------

std::string blockerCountText(std::size_t count) {
    std::string text = std::to_string(count) + " blocker";
    if (count != 1) text += "s";
    return text;
}

std::string_view kindExplanation(SleepKind kind, ReadingOrigin origin) {
    if (origin == ReadingOrigin::linuxDesktop) {
        switch (kind) {
            case SleepKind::idleSystem:
                return linuxwords::kIdleSystemExplanation;
            case SleepKind::system:
                return linuxwords::kSystemExplanation;
            case SleepKind::display:
                return linuxwords::kDisplayExplanation;
        }
    }
    switch (kind) {
        case SleepKind::idleSystem:
            return texts::kIdleSystemExplanation;
        case SleepKind::system:
            return texts::kSystemExplanation;
        case SleepKind::display:
            return texts::kDisplayExplanation;
    }
    return texts::kIdleSystemExplanation;
}

namespace {

// A Linux row: its texts were made when the reading was filed; no held time.
BlockerRow holderRow(const Assertion& assertion) {
    const HolderFacts& holder = *assertion.holder;
    BlockerRow row;
    row.title = holder.title;
    row.processName = assertion.processName();
    row.processLineRest = holder.processLineRest;
    row.createdForLine = holder.note;
    // A Linux row needs nothing looked up.
    row.explanation = summary::rowExplanation(assertion, summary::RowLookup{});
    row.callToAction = summary::rowCallToAction(assertion, summary::RowLookup{});
    if (holder.pid) row.pidToCopy = std::to_string(*holder.pid);
    return row;
}

}  // namespace

BlockerRow blockerRow(const Assertion& assertion, const ResolvedNames& names) {
    if (assertion.holder) return holderRow(assertion);
    BlockerRow row;
    const summary::RowLookup lookup = summary::lookUp(assertion, names);
    row.title = summary::rowTitle(assertion, lookup);
    const summary::HeldDurationLabel held = summary::heldDurationLabel(assertion.timeHeld());
    row.heldText = held.text;
    row.heldHelp = held.helpText;

    const std::string line = summary::processLine(assertion);
    row.processName = assertion.processName();
    row.processLineRest = line.substr(std::min(assertion.processName().size(), line.size()));
    row.createdForLine = summary::createdForLine(assertion, lookup);
    row.explanation = summary::rowExplanation(assertion, lookup);
    row.callToAction = summary::rowCallToAction(assertion, lookup);

    row.pidToCopy = std::to_string(lookup.createdForPID.value_or(assertion.pid));
    return row;
}

namespace {

std::vector<BlockerRow> rowsFor(const std::vector<const Assertion*>& assertions, const ResolvedNames& names) {
    std::vector<BlockerRow> rows;
    rows.reserve(assertions.size());
    for (const Assertion* assertion : assertions) rows.push_back(blockerRow(*assertion, names));
    return rows;
}

}  // namespace

SummaryScreen summaryLayout(const AssertionsSnapshot* snapshot, const std::optional<std::string>& errorMessage,
                            bool showNonBlockedFirst) {
    SummaryScreen screen;
    screen.errorMessage = errorMessage;
    if (!snapshot) {
        screen.showsReading = !errorMessage.has_value();
        return screen;
    }
    screen.showsSnapshot = true;
    screen.origin = snapshot->origin;
    const ScreenWords& words = screenWords(snapshot->origin);

    const summary::Headline headline = summary::headline(*snapshot);
    screen.headline = headline.isBlocked ? Label{headline.text, "exclamationmark.triangle.fill", "orange"}
                                         : Label{headline.text, "moon.zzz.fill", "green"};

    auto blockersByKind = snapshot->blockerEntriesByKind();
    for (SleepKind kind : summary::orderedKinds(*snapshot, showNonBlockedFirst)) {
        SleepSection section;
        section.kind = kind;
        section.key = std::string(kindKey(kind));
        section.title = std::string(rawValue(kind));
        section.explanation = std::string(kindExplanation(kind, snapshot->origin));
        section.entries = std::move(blockersByKind[static_cast<std::size_t>(kind)]);
        section.blocked = !section.entries.empty();
        section.icon = section.blocked ? Label{"", "exclamationmark.triangle.fill", "orange"}
                                       : Label{"", "checkmark.circle.fill", "green"};
        if (section.blocked) section.countText = blockerCountText(section.entries.size());
        screen.sections.push_back(std::move(section));
    }

    std::vector<const Assertion*> others = snapshot->nonBlockingEntries();
    if (!others.empty()) {
        OtherAssertionsSection section;
        section.title = std::string(words.othersTitle);
        section.countText = std::to_string(others.size());
        section.explanation = std::string(words.othersExplanation);
        section.entries = std::move(others);
        screen.others = std::move(section);
    }
    return screen;
}

SummaryScreen summaryScreen(const std::optional<AssertionsSnapshot>& snapshot,
                            const std::optional<std::string>& errorMessage, const ResolvedNames& names,
                            bool showNonBlockedFirst) {
    SummaryScreen screen = summaryLayout(snapshot ? &*snapshot : nullptr, errorMessage, showNonBlockedFirst);
    for (SleepSection& section : screen.sections) section.rows = rowsFor(section.entries, names);
    if (screen.others) screen.others->rows = rowsFor(screen.others->entries, names);
    return screen;
}

const std::vector<SettingsLink>& settingsLinks(ReadingOrigin origin) {
    // The same panes in the same order on both: the desktop seam opens each Mac pane's
    // Linux counterpart, so only the labels differ.
    static const std::vector<SettingsLink> linuxLinks{
        {std::string(linuxwords::kLinkLockScreen), "x-apple.systempreferences:com.apple.Lock-Screen-Settings.extension"},
        {std::string(linuxwords::kLinkPower), "x-apple.systempreferences:com.apple.Battery-Settings.extension"},
        {std::string(linuxwords::kLinkBluetooth), "x-apple.systempreferences:com.apple.BluetoothSettings"},
        {std::string(linuxwords::kLinkSharing), "x-apple.systempreferences:com.apple.Sharing-Settings.extension"},
    };
    if (origin == ReadingOrigin::linuxDesktop) return linuxLinks;
    static const std::vector<SettingsLink> links{
        {"Lock Screen settings (display sleep timer)",
         "x-apple.systempreferences:com.apple.Lock-Screen-Settings.extension"},
        {"Battery / Energy settings (system sleep timer)",
         "x-apple.systempreferences:com.apple.Battery-Settings.extension"},
        {"Bluetooth (devices that can wake the Mac)", "x-apple.systempreferences:com.apple.BluetoothSettings"},
        {"Sharing (file sharing, screen sharing, remote management)",
         "x-apple.systempreferences:com.apple.Sharing-Settings.extension"},
    };
    return links;
}

// ---- Restart -------------------------------------------------------------------------

SeverityLook severityLook(RestartSeverity severity) {
    const std::string badge(restartpresentation::severityWord(severity));
    switch (severity) {
        case RestartSeverity::likely:
            return {"exclamationmark.octagon.fill", "red", badge};
        case RestartSeverity::possible:
            return {"exclamationmark.triangle.fill", "orange", badge};
        case RestartSeverity::info:
            return {"info.circle", "blue", badge};
    }
    return {"info.circle", "blue", badge};
}

RestartScreen restartScreen(const std::optional<RestartAnalysis>& analysis, bool isAnalyzing,
                            bool isDecoding, const LocaleSettings& locale, ReadingOrigin origin) {
    const ScreenWords& words = screenWords(analysis ? analysis->origin : origin);
    RestartScreen screen;
    screen.analyzeLabel = std::string(analysis ? texts::kAnalyzeAgain : texts::kAnalyze);
    screen.analyzeEnabled = !isAnalyzing;
    screen.spinnerShown = isAnalyzing;
    if (isAnalyzing) {
        screen.statusText = std::string(words.analyzing);
    } else if (analysis) {
        screen.statusText = std::string(texts::kCheckedPrefix) + formatStandardTime(analysis->ranAt, locale);
    }
    screen.showsAnalysis = analysis.has_value();
    screen.showsHint = !analysis && !isAnalyzing;
    if (!analysis) return screen;

    const restartpresentation::Verdict verdict = restartpresentation::verdict(*analysis);
    switch (verdict.level) {
        case restartpresentation::VerdictLevel::likelyCause:
            screen.verdict = {verdict.text, "exclamationmark.octagon.fill", "red"};
            break;
        case restartpresentation::VerdictLevel::worthChecking:
            screen.verdict = {verdict.text, "magnifyingglass.circle.fill", "orange"};
            break;
        case restartpresentation::VerdictLevel::nothingFound:
            screen.verdict = {verdict.text, "checkmark.circle.fill", "green"};
            break;
    }

    for (const RestartFinding& finding : analysis->findings) {
        FindingCard card;
        card.title = finding.title;
        card.severity = severityLook(finding.severity);
        card.detail = finding.detail;
        card.advice = finding.advice;
        card.source = finding.source;
        card.isStall = restartpresentation::isStallCard(*analysis, finding);
        screen.cards.push_back(std::move(card));
    }

    if (analysis->decodedStallProcess) {
        screen.stall.decodedLine = std::string(words.decodedPrefix) + *analysis->decodedStallProcess;
    }
    screen.stall.decodeSpinner = isDecoding;
    screen.stall.decodeEnabled = !isDecoding;
    if (!isDecoding) {
        screen.stall.decodeLabel =
            std::string(analysis->decodedStallProcess ? words.decodeAgain : words.decodeLatest);
    }
    screen.stall.revealPath = analysis->stallReportPath;
    return screen;
}

bool analyzeShortcutEnabled(bool restartTabShown, bool isAnalyzing) {
    return restartTabShown && !isAnalyzing;
}

// ---- Details -------------------------------------------------------------------------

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

LineRuns renderedLinuxLine(std::string_view line) {
    if (line.empty()) return {{" ", "primary", false}};
    if (text::startsWith(line, "WHO ") || text::startsWith(line, "APP ")) {
        return {{std::string(line), "primary", true}};
    }
    const std::string_view trimmed = text::trimWhiteSpace(line);
    if (text::endsWith(trimmed, " delay")) return {{std::string(line), "blue", false}};
    if (text::endsWith(trimmed, " block") || text::endsWith(trimmed, " block-weak")) {
        // Key and lid handlers block nothing of the three kinds but the lid.
        const bool keysOnly = !text::contains(line, "sleep") && !text::contains(line, "idle") &&
                              !text::contains(line, "handle-lid-switch");
        return {{std::string(line), keysOnly ? "secondary" : "orange", false}};
    }
    if (text::endsWith(trimmed, " listed.")) {
        return {{std::string(line), "secondary", false}};
    }
    for (std::string_view flag : {"idle", "suspend", "screen"}) {
        if (text::contains(line, flag)) return {{std::string(line), "orange", false}};
    }
    return {{std::string(line), "primary", false}};
}

std::vector<DetailsSource> detailsSources(const AssertionsSnapshot* snapshot, std::string_view settingsRaw) {
    std::vector<DetailsSource> sources;
    if (snapshot && snapshot->origin == ReadingOrigin::linuxDesktop) {
        for (const RawSection& raw : snapshot->rawSections) {
            DetailsSource source{raw.heading, std::nullopt, true};
            if (!raw.text.empty()) source.text = raw.text;
            sources.push_back(std::move(source));
        }
        return sources;
    }
    sources.push_back({std::string(texts::kAssertionsHeading), std::nullopt, false});
    if (snapshot && !snapshot->rawOutput().empty()) sources[0].text = snapshot->rawOutput();
    sources.push_back({std::string(texts::kSettingsHeading), std::nullopt, false});
    if (!settingsRaw.empty()) sources[1].text = settingsRaw;
    return sources;
}

std::vector<std::string_view> detailsLines(const DetailsSource& source) {
    if (!source.text) return {};
    std::string_view body = *source.text;
    // A Linux section's closing line feed ends its last line, not a blank row.
    if (source.linuxLines && !body.empty() && body.back() == '\n') body.remove_suffix(1);
    std::vector<std::string_view> lines;
    for (std::string_view line : text::splitLines(body)) lines.push_back(line);
    return lines;
}

LineRuns detailsLine(const DetailsSource& source, std::string_view line) {
    return source.linuxLines ? renderedLinuxLine(line) : renderedLine(line);
}

std::vector<DetailsSection> detailsScreen(const std::optional<AssertionsSnapshot>& snapshot,
                                          std::string_view settingsRaw) {
    std::vector<DetailsSection> sections;
    for (const DetailsSource& source : detailsSources(snapshot ? &*snapshot : nullptr, settingsRaw)) {
        DetailsSection section{source.heading, std::nullopt};
        if (source.text) {
            std::vector<LineRuns> lines;
            for (std::string_view line : detailsLines(source)) lines.push_back(detailsLine(source, line));
            section.lines = std::move(lines);
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

// ---- Tabs ----------------------------------------------------------------------------

std::string_view rawValue(Tab tab) {
    switch (tab) {
        case Tab::summary:
            return "Summary";
        case Tab::restart:
            return "Restart";
        case Tab::details:
            return "Details";
    }
    return "Summary";
}

std::optional<Tab> tabFromRawValue(std::string_view raw) {
    for (Tab tab : {Tab::summary, Tab::restart, Tab::details}) {
        if (rawValue(tab) == raw) return tab;
    }
    return std::nullopt;
}

}  // namespace lullwick::ui

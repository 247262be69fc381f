#include "ui/Presentation.h"

#include <array>

#include "model/SavedReading.h"
#include "base/Text.h"
#include "reports/RestartPresentation.h"
#include "reports/SummaryRules.h"
#include "ui/UiTexts.h"

namespace lullwick::ui {


// ---- Window header -------------------------------------------------------------------

HeaderState headerState(const std::optional<Timestamp>& capturedAt, bool isFetching,
                        const LocaleSettings& locale, const Words& words,
                        const std::optional<std::string>& savedListingName, bool lastReadingFailed,
                        bool tabHasText, const std::optional<std::vector<std::string>>& watching) {
    HeaderState state;
    // Following changes, the time says how fresh the reading is, and the quick readings a
    // change brings show no spinner.
    const bool followed = watching && capturedAt && !savedListingName;
    if (followed) {
        const std::string time = formatStandardTime(*capturedAt, locale);
        if (watching->empty()) {
            state.statusText = text::filled(texts::kWatching, {{"time", time}});
        } else {
            std::vector<std::string> shown;
            for (const std::string& source : *watching) shown.push_back(text::shown(source, text::kShownLineBytes));
            state.statusText =
                text::filled(texts::kWatchingNotAll, {{"time", time}, {"sources", text::join(shown, "; ")}});
        }
    } else if (capturedAt && savedListingName) {
        state.statusText = text::filled(texts::kShowing, {{"name", text::shown(*savedListingName)},
                                                          {"time", formatStandardTime(*capturedAt, locale)}});
    } else if (capturedAt) {
        // The previous reading's time stays up while a new one runs.
        state.statusText = text::filled(texts::kLastChecked, {{"time", formatStandardTime(*capturedAt, locale)}});
    } else if (isFetching) {
        state.statusText = std::string(words.texts.reading);
    } else if (lastReadingFailed && words.texts.readingFailed) {
        state.statusText = std::string(*words.texts.readingFailed);
    } else {
        state.statusText = std::string(words.texts.clickRefresh);
    }
    state.spinnerShown = isFetching && !followed;
    state.copyEnabled = copyAllowed(capturedAt.has_value(), tabHasText, words);
    state.refreshEnabled = !isFetching;
    return state;
}

bool copyAllowed(bool hasReading, bool tabHasText, const Words& words) {
    return hasReading || (words.options.copyWithoutReading && tabHasText);
}

std::string sizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kKiB = 1024;
    constexpr std::uintmax_t kMiB = 1024 * kKiB;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string openFailureMessage(const savedreading::OpenError& failure) {
    // A file that holds no reading: the reader's own sentence says what it is instead.
    if (failure.kind == savedreading::OpenError::Kind::notReading) return failure.message;
    const SavedFileError& error = failure.file;
    std::string problem;
    switch (error.kind) {
        case SavedFileError::Kind::folder:
            problem = texts::kOpenFailedFolder;
            break;
        case SavedFileError::Kind::notAFile:
            problem = texts::kOpenFailedNotAFile;
            break;
        case SavedFileError::Kind::tooLarge:
            problem = text::filled(texts::kOpenFailedTooLarge, {{"size", sizeText(error.limit)}});
            break;
        case SavedFileError::Kind::system:
            problem = error.systemMessage();
            break;
    }
    // The name may hold anything a file name can: shown as text only.
    const std::string name = text::shown(savedreading::fileName(error.path));
    return text::filled(texts::kOpenFailed, {{"name", name}, {"problem", problem}});
}

// ---- Summary -------------------------------------------------------------------------

std::string blockerCountText(std::size_t count) {
    return text::filled(count == 1 ? texts::kBlocker : texts::kBlockers, {{"count", std::to_string(count)}});
}

std::string_view kindExplanation(SleepKind kind, const Words& words) {
    return words.texts.kindExplanations[static_cast<std::size_t>(kind)];
}

BlockerRow blockerRow(const Assertion& assertion, const ResolvedNames& names, const Words& words) {
    BlockerRow row;
    const summary::RowLookup lookup = summary::lookUp(assertion, names, words);
    // The row's own texts are shown text; what the source listed is shown here.
    row.title = summary::rowTitle(assertion, lookup);
    if (!assertion.timeHeld().empty()) {
        const summary::HeldDurationLabel held = summary::heldDurationLabel(assertion.timeHeld());
        row.heldText = text::shown(held.text);
        row.heldHelp = held.helpText;
    }
    row.processName = text::shown(assertion.processName());
    row.processLineRest = assertion.processLineRest();
    if (const auto reason = assertion.reasonLine()) row.reasonLine = *reason;
    row.createdForLine = summary::createdForLine(assertion, lookup);
    row.explanation = summary::rowExplanation(assertion, lookup);
    row.callToAction = summary::rowCallToAction(assertion, lookup);
    // The process the row was created for is the one to look at.
    if (const auto pid = lookup.createdForPID ? lookup.createdForPID : assertion.pid) row.pidToCopy = std::to_string(*pid);
    return row;
}

namespace {

std::vector<BlockerRow> rowsFor(const std::vector<const Assertion*>& assertions, const ResolvedNames& names,
                                const Words& words) {
    std::vector<BlockerRow> rows;
    rows.reserve(assertions.size());
    for (const Assertion* assertion : assertions) rows.push_back(blockerRow(*assertion, names, words));
    return rows;
}

}  // namespace

SummaryScreen summaryLayout(const AssertionsSnapshot* snapshot, const std::optional<std::string>& errorMessage,
                            bool showNonBlockedFirst) {
    SummaryScreen screen;
    // The error may quote the tool or the bus: shown as text only.
    if (errorMessage) screen.errorMessage = text::shownLines(*errorMessage, text::kShownLineBytes);
    if (!snapshot) {
        screen.showsReading = !errorMessage.has_value();
        return screen;
    }
    screen.showsSnapshot = true;
    screen.words = snapshot->words;
    const Words& words = *snapshot->words;

    const summary::Headline headline = summary::headline(*snapshot);
    // The calm look only for a true all-clear: a reading with sources unseen is a warning.
    const bool warn = headline.isBlocked || headline.isIncomplete;
    const Look look = headlineLook(warn);
    screen.headline = Label{headline.text, look.symbol, look.color};

    auto blockersByKind = snapshot->blockerEntriesByKind();
    for (SleepKind kind : summary::orderedKinds(*snapshot, showNonBlockedFirst)) {
        SleepSection section;
        section.kind = kind;
        section.key = std::string(kindKey(kind));
        section.title = std::string(kindTitle(kind));
        section.explanation = std::string(kindExplanation(kind, words));
        section.entries = std::move(blockersByKind[static_cast<std::size_t>(kind)]);
        section.blocked = !section.entries.empty();
        section.look = sectionLook(section.blocked);
        if (section.blocked) section.countText = blockerCountText(section.entries.size());
        screen.sections.push_back(std::move(section));
    }

    std::vector<const Assertion*> others = snapshot->nonBlockingEntries();
    if (!others.empty()) {
        OtherAssertionsSection section;
        section.title = std::string(words.texts.othersTitle);
        section.countText = std::to_string(others.size());
        section.explanation = std::string(words.texts.othersExplanation);
        section.look = othersLook();
        section.entries = std::move(others);
        screen.others = std::move(section);
    }
    return screen;
}

SummaryScreen summaryScreen(const std::optional<AssertionsSnapshot>& snapshot,
                            const std::optional<std::string>& errorMessage, const ResolvedNames& names,
                            bool showNonBlockedFirst) {
    SummaryScreen screen = summaryLayout(snapshot ? &*snapshot : nullptr, errorMessage, showNonBlockedFirst);
    if (!screen.words) return screen;
    for (SleepSection& section : screen.sections) section.rows = rowsFor(section.entries, names, *screen.words);
    if (screen.others) screen.others->rows = rowsFor(screen.others->entries, names, *screen.words);
    return screen;
}

// ---- Restart -------------------------------------------------------------------------

RestartScreen restartScreen(const std::optional<RestartAnalysis>& analysis, bool isAnalyzing,
                            bool isDecoding, const LocaleSettings& locale, const Words& sourceWords) {
    const Words& words = analysis ? *analysis->words : sourceWords;
    RestartScreen screen;
    screen.analyzeLabel = std::string(analysis ? texts::kAnalyzeAgain : texts::kAnalyze);
    screen.analyzeEnabled = !isAnalyzing;
    screen.spinnerShown = isAnalyzing;
    if (isAnalyzing) {
        screen.statusText = std::string(words.texts.analyzing);
    } else if (analysis) {
        screen.statusText = text::filled(texts::kChecked, {{"time", formatStandardTime(analysis->ranAt, locale)}});
    }
    screen.showsAnalysis = analysis.has_value();
    screen.showsHint = !analysis && !isAnalyzing;
    if (!analysis) return screen;

    const restartpresentation::Verdict verdict = restartpresentation::verdict(*analysis);
    const Look look = verdictLook(verdict.level);
    screen.verdict = {verdict.text, look.symbol, look.color};

    for (const RestartFinding& finding : analysis->findings) {
        FindingCard card;
        card.title = text::shown(finding.title);
        card.severity = severityLook(finding.severity);
        card.detail = text::shownLines(finding.detail, text::kShownLineBytes);
        if (finding.advice) card.advice = text::shown(*finding.advice, text::kShownLineBytes);
        card.source = text::shown(finding.source);
        card.isStall = restartpresentation::isStallCard(*analysis, finding);
        screen.cards.push_back(std::move(card));
    }

    if (const std::optional<std::string> decoded = restartpresentation::decodedLine(*analysis)) {
        screen.stall.decodedLine = text::filled(words.texts.decodedLine, {{"process", text::shown(*decoded)}});
    }
    screen.stall.decodeSpinner = isDecoding;
    screen.stall.decodeEnabled = !isDecoding;
    screen.stall.decodeName =
        std::string(analysis->decodedStallProcess ? words.texts.decodeAgain : words.texts.decodeLatest);
    if (!isDecoding) screen.stall.decodeLabel = screen.stall.decodeName;
    screen.stall.revealPath = analysis->stallReportPath;
    return screen;
}

bool analyzeShortcutEnabled(bool restartTabShown, bool isAnalyzing) {
    return restartTabShown && !isAnalyzing;
}

// ---- Details -------------------------------------------------------------------------

std::vector<DetailsSource> detailsSources(const AssertionsSnapshot* snapshot, std::string_view settingsRaw,
                                          const Words& words) {
    std::vector<DetailsSource> sources;
    if (snapshot && !snapshot->rawSections.empty()) {
        for (const RawSection& raw : snapshot->rawSections) {
            DetailsSource source{raw.heading, std::nullopt, true, snapshot->words, raw.tableRows};
            if (!raw.text.empty()) source.text = raw.text;
            sources.push_back(std::move(source));
        }
        return sources;
    }
    sources.push_back({std::string(words.texts.assertionsHeading), std::nullopt, false, &words, {}});
    if (snapshot && !snapshot->rawOutput().empty()) sources[0].text = snapshot->rawOutput();
    sources.push_back({std::string(words.texts.settingsHeading), std::nullopt, false, &words, {}});
    if (!settingsRaw.empty()) sources[1].text = settingsRaw;
    return sources;
}

std::vector<std::string_view> detailsLines(const DetailsSource& source) {
    if (!source.text) return {};
    std::string_view body = *source.text;
    // A section's closing line feed ends its last line, not a blank row.
    if (source.sectionLines && !body.empty() && body.back() == '\n') body.remove_suffix(1);
    std::vector<std::string_view> lines;
    for (std::string_view line : text::splitLines(body)) lines.push_back(line);
    return lines;
}

LineRuns detailsLine(const DetailsSource& source, std::string_view line) {
    // The listings hold what the tools and services said: shown as text only, each line cut
    // where it could hold the window up.
    return source.words->behaviour->detailsLine(text::shownLines(line, text::kShownLineBytes));
}

std::vector<DetailsSection> detailsScreen(const std::optional<AssertionsSnapshot>& snapshot,
                                          std::string_view settingsRaw, const Words& words) {
    std::vector<DetailsSection> sections;
    for (const DetailsSource& source : detailsSources(snapshot ? &*snapshot : nullptr, settingsRaw, words)) {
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
        case Tab::history:
            return "History";
    }
    return "Summary";
}

std::optional<Tab> tabFromRawValue(std::string_view raw) {
    for (Tab tab : {Tab::summary, Tab::restart, Tab::details, Tab::history}) {
        if (rawValue(tab) == raw) return tab;
    }
    return std::nullopt;
}

}  // namespace lullwick::ui

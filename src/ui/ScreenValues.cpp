#include "ui/ScreenValues.h"

#include <QCoreApplication>

#include "ui/UiTexts.h"

namespace lullwick::ui {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

// An optional text as the value carries it: the text, empty when absent, and whether it is there.
void setOptional(QString& text, bool& has, const std::optional<std::string>& value) {
    has = value.has_value();
    text = has ? toQString(*value) : QString();
}

SummarySectionValue sectionValue(const std::string& key, const SectionLook& look, BlockerRowsModel* rows) {
    SummarySectionValue value;
    value.key = toQString(key);
    value.symbol = toQString(look.symbol);
    value.symbolColor = toQString(look.color);
    value.countColor = toQString(look.countColor);
    value.rows = rows;
    return value;
}

QString spokenName(std::string_view title, std::string_view countText, bool blocked) {
    if (!countText.empty()) return toQString(title) + QStringLiteral(", ") + toQString(countText);
    if (!blocked) return toQString(title) + QStringLiteral(", ") + toQString(texts::kNotBlockedSpoken);
    return toQString(title);
}

BlockerRowsModel* rowsFor(const std::map<std::string, BlockerRowsModel*>& rows, const std::string& key) {
    const auto it = rows.find(key);
    return it == rows.end() ? nullptr : it->second;
}

// Texts a screen reader says as one, in order: each part a sentence of its own (a full
// stop after a part that has no end of its own), empty parts left out.
QString spokenParts(const QStringList& parts) {
    QString spoken;
    for (QString part : parts) {
        part = part.trimmed();
        if (part.isEmpty()) continue;
        if (!spoken.isEmpty()) spoken += u' ';
        spoken += part;
        if (!QStringLiteral(".!?:…”\"").contains(part.back())) spoken += u'.';
    }
    return spoken;
}

}  // namespace

HeaderValue toValue(const HeaderState& state) {
    HeaderValue value;
    value.statusText = toQString(state.statusText);
    value.spinnerShown = state.spinnerShown;
    value.copyEnabled = state.copyEnabled;
    value.refreshEnabled = state.refreshEnabled;
    return value;
}

LabelValue toValue(const Label& label) {
    LabelValue value;
    value.text = toQString(label.text);
    value.symbol = toQString(label.symbol);
    value.color = toQString(label.color);
    return value;
}

QString processLineRichText(const BlockerRow& row) {
    // Escaped, because process names and descriptions come from the tool's output, and
    // with white space kept, so a name with doubled or trailing spaces reads as listed.
    return QStringLiteral("<span style=\"white-space:pre-wrap\"><span style=\"font-weight:500\">") +
           toQString(row.processName).toHtmlEscaped() + QStringLiteral("</span>") +
           toQString(row.processLineRest).toHtmlEscaped() + QStringLiteral("</span>");
}

BlockerRowValue toValue(const BlockerRow& row, bool fresh) {
    BlockerRowValue value;
    value.title = toQString(row.title);
    value.heldText = toQString(row.heldText);
    value.heldHelp = toQString(row.heldHelp);
    value.processName = toQString(row.processName);
    value.processLineRest = toQString(row.processLineRest);
    value.processLineRich = processLineRichText(row);
    setOptional(value.reasonLine, value.hasReasonLine, row.reasonLine);
    setOptional(value.createdForLine, value.hasCreatedForLine, row.createdForLine);
    setOptional(value.explanation, value.hasExplanation, row.explanation);
    setOptional(value.callToAction, value.hasCallToAction, row.callToAction);
    value.pidToCopy = toQString(row.pidToCopy);
    value.fresh = fresh;
    if (fresh) value.freshLabel = toQString(texts::kNewRowBadge);
    value.freshHelp = toQString(texts::kNewRowHelp);
    value.spokenText = spokenParts({value.title, value.freshLabel, value.heldText,
                                    value.processName + value.processLineRest, value.reasonLine, value.createdForLine,
                                    value.explanation, value.callToAction});
    return value;
}

SummaryValue toValue(const SummaryScreen& screen, const std::map<std::string, BlockerRowsModel*>& rows) {
    SummaryValue value;
    setOptional(value.errorMessage, value.hasErrorMessage, screen.errorMessage);
    value.showsReading = screen.showsReading;
    value.showsSnapshot = screen.showsSnapshot;
    value.headline = toValue(screen.headline);
    for (const SleepSection& section : screen.sections) {
        SummarySectionValue shown = sectionValue(section.key, section.look, rowsFor(rows, section.key));
        shown.title = toQString(section.title);
        shown.explanation = toQString(section.explanation);
        shown.blocked = section.blocked;
        shown.countText = toQString(section.countText);
        shown.spokenName = spokenName(section.title, section.countText, section.blocked);
        shown.shown = true;
        value.sections.append(std::move(shown));
    }
    value.showsOthers = screen.others.has_value();
    const std::string othersKey = "others";
    if (screen.others) {
        value.others = sectionValue(othersKey, screen.others->look, rowsFor(rows, othersKey));
        value.others.title = toQString(screen.others->title);
        value.others.explanation = toQString(screen.others->explanation);
        value.others.countText = toQString(screen.others->countText);
        value.others.spokenName = spokenName(screen.others->title, screen.others->countText, true);
        value.others.shown = true;
    } else {
        value.others = sectionValue(othersKey, othersLook(), rowsFor(rows, othersKey));
    }
    value.others.blocked = true;
    return value;
}

RestartValue toValue(const RestartScreen& screen, QString savedFileNote) {
    RestartValue value;
    value.analyzeLabel = toQString(screen.analyzeLabel);
    value.savedFileNote = std::move(savedFileNote);
    value.analyzeEnabled = screen.analyzeEnabled;
    value.spinnerShown = screen.spinnerShown;
    value.statusText = toQString(screen.statusText);
    value.showsAnalysis = screen.showsAnalysis;
    value.showsHint = screen.showsHint;
    value.verdict = toValue(screen.verdict);
    for (const FindingCard& card : screen.cards) {
        FindingCardValue shown;
        shown.title = toQString(card.title);
        shown.symbol = toQString(card.severity.symbol);
        shown.color = toQString(card.severity.color);
        shown.badge = toQString(card.severity.badge);
        shown.detail = toQString(card.detail);
        setOptional(shown.advice, shown.hasAdvice, card.advice);
        shown.source = toQString(card.source);
        shown.isStall = card.isStall;
        shown.spokenText = spokenParts({shown.title, shown.badge, shown.detail, shown.advice, shown.source});
        value.cards.append(std::move(shown));
    }
    const StallControls& stall = screen.stall;
    setOptional(value.stall.decodedLine, value.stall.hasDecodedLine, stall.decodedLine);
    value.stall.decodeSpinner = stall.decodeSpinner;
    value.stall.decodeEnabled = stall.decodeEnabled;
    value.stall.decodeLabel = toQString(stall.decodeLabel);
    value.stall.decodeName = toQString(stall.decodeName);
    value.stall.revealShown = stall.revealPath.has_value();
    return value;
}

WindowTexts windowTexts(const Words& words, const Words& restartWords) {
    using namespace texts;
    WindowTexts t;
    t.title = toQString(kTitle);
    t.copy = toQString(kCopy);
    t.reading = toQString(words.texts.reading);
    t.copyHelp = toQString(kCopyHelp);
    t.refreshHelp = toQString(kRefreshHelp);
    t.refresh = toQString(kRefresh);
    t.summaryIntro = toQString(words.texts.summaryIntro);
    t.orderToggle = toQString(kOrderToggle);
    t.notBlocked = toQString(kNotBlocked);
    t.openSystemMonitor = toQString(words.texts.openMonitor);
    t.openSystemMonitorRowHelp = toQString(words.texts.openMonitorRowHelp);
    t.whereToLookNext = toQString(kWhereToLookNext);
    t.whereToLookNextText = toQString(words.texts.whereToLookNextText);
    t.systemMonitorTip = toQString(words.texts.monitorTip);
    if (const auto& caveat = words.texts.summaryCaveat) {
        t.summaryCaveatShown = true;
        t.summaryCaveatTitle = toQString(caveat->title);
        t.summaryCaveatText = toQString(caveat->text);
    }
    t.restartIntro = toQString(restartWords.texts.restartIntro);
    t.restartHint = toQString(kRestartHint);
    t.revealReport = toQString(kRevealReport);
    t.findings = toQString(kFindingsSpoken);
    t.caveatTitle = toQString(restartWords.texts.restartCaveat.title);
    t.caveatText = toQString(restartWords.texts.restartCaveat.text);
    t.noOutput = toQString(kNoOutput);
    t.detailsLegend = toQString(words.texts.detailsLegend.value_or(""));
    t.forInfix = toQString(kForInfix);
    t.checkForUpdates = toQString(kCheckForUpdates);
    t.fileMenu = toQString(kFileMenu);
    t.aboutLullwick = toQString(kAboutLullwick);
    t.quitLullwick = toQString(kQuitLullwick);
    t.openSavedListing = toQString(kOpenSavedListing);
    t.openSavedListingTitle = toQString(kOpenSavedListingTitle);
    t.listingFilesFilter = toQString(kListingFilesFilter);
    t.allFilesFilter = toQString(kAllFilesFilter);
    t.upOneFolder = toQString(kUpOneFolder);
    t.folderField = toQString(kFolderField);
    t.fileTypeField = toQString(kFileTypeField);
    t.openButton = toQString(kOpenButton);
    t.cancelButton = toQString(kCancelButton);
    t.aboutText = toQString(kTitle) + QStringLiteral("\nVersion ") + QCoreApplication::applicationVersion();
    return t;
}

QList<TabValue> tabValues() {
    QList<TabValue> tabs;
    for (Tab tab : {Tab::summary, Tab::restart, Tab::details, Tab::history}) {
        tabs.append({toQString(rawValue(tab)), toQString(tabSymbol(tab))});
    }
    return tabs;
}

QList<SettingsLinkValue> settingsLinkValues(const Words& words) {
    QList<SettingsLinkValue> links;
    for (const SettingsLink& link : words.texts.settingsLinks) links.append({toQString(link.label)});
    return links;
}

QList<TextRunValue> toValues(const LineRuns& runs) {
    QList<TextRunValue> list;
    for (const TextRun& run : runs) {
        const QString text = toQString(run.text);
        list.append({text, text.toHtmlEscaped(), toQString(run.color), run.bold});
    }
    return list;
}

}  // namespace lullwick::ui

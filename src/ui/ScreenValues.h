#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <string>
#include <string_view>

#include "ui/Presentation.h"

// The values the screens read: each screen's state as the presentation rules made it,
// as QML value types. QML reads their properties by name and decides nothing of its own;
// an optional text comes with a "has…" flag, as an absent line and an empty one lay out
// differently.
namespace lullwick::ui {

class BlockerRowsModel;

// A text with its symbol and colour: the Summary's headline, the Restart verdict.
struct LabelValue {
    Q_GADGET
    QML_VALUE_TYPE(labelValue)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString color MEMBER color)
public:
    QString text;
    QString symbol;
    QString color;
    bool operator==(const LabelValue&) const = default;
};

struct HeaderValue {
    Q_GADGET
    QML_VALUE_TYPE(headerValue)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(bool spinnerShown MEMBER spinnerShown)
    Q_PROPERTY(bool copyEnabled MEMBER copyEnabled)
    Q_PROPERTY(bool refreshEnabled MEMBER refreshEnabled)
public:
    QString statusText;
    bool spinnerShown = false;
    bool copyEnabled = false;
    bool refreshEnabled = false;
    bool operator==(const HeaderValue&) const = default;
};

// One Summary row, with whether a live change brought it a moment ago.
struct BlockerRowValue {
    Q_GADGET
    QML_VALUE_TYPE(blockerRowValue)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString heldText MEMBER heldText)
    Q_PROPERTY(QString heldHelp MEMBER heldHelp)
    Q_PROPERTY(QString processName MEMBER processName)
    Q_PROPERTY(QString processLineRest MEMBER processLineRest)
    Q_PROPERTY(QString processLineRich MEMBER processLineRich)
    Q_PROPERTY(QString reasonLine MEMBER reasonLine)
    Q_PROPERTY(bool hasReasonLine MEMBER hasReasonLine)
    Q_PROPERTY(QString createdForLine MEMBER createdForLine)
    Q_PROPERTY(bool hasCreatedForLine MEMBER hasCreatedForLine)
    Q_PROPERTY(QString explanation MEMBER explanation)
    Q_PROPERTY(bool hasExplanation MEMBER hasExplanation)
    Q_PROPERTY(QString callToAction MEMBER callToAction)
    Q_PROPERTY(bool hasCallToAction MEMBER hasCallToAction)
    Q_PROPERTY(QString pidToCopy MEMBER pidToCopy)
    Q_PROPERTY(bool fresh MEMBER fresh)
    Q_PROPERTY(QString freshLabel MEMBER freshLabel)
    Q_PROPERTY(QString freshHelp MEMBER freshHelp)
    Q_PROPERTY(QString spokenText MEMBER spokenText)
public:
    QString title;
    QString heldText;
    QString heldHelp;
    QString processName;
    QString processLineRest;
    QString processLineRich;  // the process line as rich text, its name in medium weight
    QString reasonLine;
    bool hasReasonLine = false;
    QString createdForLine;
    bool hasCreatedForLine = false;
    QString explanation;
    bool hasExplanation = false;
    QString callToAction;
    bool hasCallToAction = false;
    QString pidToCopy;
    bool fresh = false;
    QString freshLabel;  // the "New" mark while fresh, empty otherwise
    QString freshHelp;
    // The row as a screen reader says it when the row has the focus: its texts in the
    // order shown.
    QString spokenText;
    bool operator==(const BlockerRowValue&) const = default;
};

// A Summary section: a kind of sleep, or the other assertions (key "others").
struct SummarySectionValue {
    Q_GADGET
    QML_VALUE_TYPE(summarySectionValue)
    Q_MOC_INCLUDE("ui/ScreenModels.h")
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString explanation MEMBER explanation)
    Q_PROPERTY(bool blocked MEMBER blocked)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(QString spokenName MEMBER spokenName)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString symbolColor MEMBER symbolColor)
    Q_PROPERTY(QString countColor MEMBER countColor)
    Q_PROPERTY(lullwick::ui::BlockerRowsModel* rows MEMBER rows)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(bool open MEMBER open)
public:
    QString key;
    QString title;
    QString explanation;
    bool blocked = false;  // the other assertions count as blocked: no "Not blocked" line
    QString countText;     // empty when nothing blocks the kind
    // What a screen reader calls the header: the title and the count, or that nothing
    // blocks the kind, which the header's symbol shows.
    QString spokenName;
    QString symbol;
    QString symbolColor;
    QString countColor;
    BlockerRowsModel* rows = nullptr;  // kept for the run, changed row by row
    bool shown = false;  // the other assertions only when there are any
    bool open = true;    // the Summary list's: whether the section shows its rows
    bool operator==(const SummarySectionValue&) const = default;
};

struct SummaryValue {
    Q_GADGET
    QML_VALUE_TYPE(summaryValue)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
    Q_PROPERTY(bool hasErrorMessage MEMBER hasErrorMessage)
    Q_PROPERTY(bool showsReading MEMBER showsReading)
    Q_PROPERTY(bool showsSnapshot MEMBER showsSnapshot)
    Q_PROPERTY(lullwick::ui::LabelValue headline MEMBER headline)
    Q_PROPERTY(QList<lullwick::ui::SummarySectionValue> sections MEMBER sections)
    Q_PROPERTY(bool showsOthers MEMBER showsOthers)
    Q_PROPERTY(lullwick::ui::SummarySectionValue others MEMBER others)
public:
    QString errorMessage;
    bool hasErrorMessage = false;
    bool showsReading = false;
    bool showsSnapshot = false;
    LabelValue headline;
    QList<SummarySectionValue> sections;  // in display order
    bool showsOthers = false;
    SummarySectionValue others;  // shown only with showsOthers
    bool operator==(const SummaryValue&) const = default;
};

struct FindingCardValue {
    Q_GADGET
    QML_VALUE_TYPE(findingCardValue)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString advice MEMBER advice)
    Q_PROPERTY(bool hasAdvice MEMBER hasAdvice)
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(bool isStall MEMBER isStall)
    Q_PROPERTY(QString spokenText MEMBER spokenText)
public:
    QString title;
    QString symbol;
    QString color;
    QString badge;
    QString detail;
    QString advice;
    bool hasAdvice = false;
    QString source;
    bool isStall = false;
    // The card as a screen reader says it: its title, badge, detail, advice and source.
    QString spokenText;
    bool operator==(const FindingCardValue&) const = default;
};

struct StallControlsValue {
    Q_GADGET
    QML_VALUE_TYPE(stallControlsValue)
    Q_PROPERTY(QString decodedLine MEMBER decodedLine)
    Q_PROPERTY(bool hasDecodedLine MEMBER hasDecodedLine)
    Q_PROPERTY(bool decodeSpinner MEMBER decodeSpinner)
    Q_PROPERTY(bool decodeEnabled MEMBER decodeEnabled)
    Q_PROPERTY(QString decodeLabel MEMBER decodeLabel)
    Q_PROPERTY(QString decodeName MEMBER decodeName)
    Q_PROPERTY(bool revealShown MEMBER revealShown)
public:
    QString decodedLine;
    bool hasDecodedLine = false;
    bool decodeSpinner = false;
    bool decodeEnabled = true;
    QString decodeLabel;
    QString decodeName;
    bool revealShown = false;
    bool operator==(const StallControlsValue&) const = default;
};

struct RestartValue {
    Q_GADGET
    QML_VALUE_TYPE(restartValue)
    Q_PROPERTY(QString analyzeLabel MEMBER analyzeLabel)
    Q_PROPERTY(QString savedFileNote MEMBER savedFileNote)
    Q_PROPERTY(bool analyzeEnabled MEMBER analyzeEnabled)
    Q_PROPERTY(bool spinnerShown MEMBER spinnerShown)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(bool showsAnalysis MEMBER showsAnalysis)
    Q_PROPERTY(bool showsHint MEMBER showsHint)
    Q_PROPERTY(lullwick::ui::LabelValue verdict MEMBER verdict)
    Q_PROPERTY(QList<lullwick::ui::FindingCardValue> cards MEMBER cards)
    Q_PROPERTY(lullwick::ui::StallControlsValue stall MEMBER stall)
public:
    QString analyzeLabel;
    QString savedFileNote;  // while the Summary shows a saved reading; empty otherwise
    bool analyzeEnabled = true;
    bool spinnerShown = false;
    QString statusText;
    bool showsAnalysis = false;
    bool showsHint = false;
    LabelValue verdict;
    QList<FindingCardValue> cards;
    StallControlsValue stall;
    bool operator==(const RestartValue&) const = default;
};

// The window's fixed texts and the words of the reading shown.
struct WindowTexts {
    Q_GADGET
    QML_VALUE_TYPE(windowTexts)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString copy MEMBER copy)
    Q_PROPERTY(QString reading MEMBER reading)
    Q_PROPERTY(QString copyHelp MEMBER copyHelp)
    Q_PROPERTY(QString refreshHelp MEMBER refreshHelp)
    Q_PROPERTY(QString refresh MEMBER refresh)
    Q_PROPERTY(QString summaryIntro MEMBER summaryIntro)
    Q_PROPERTY(QString orderToggle MEMBER orderToggle)
    Q_PROPERTY(QString notBlocked MEMBER notBlocked)
    Q_PROPERTY(QString openSystemMonitor MEMBER openSystemMonitor)
    Q_PROPERTY(QString openSystemMonitorRowHelp MEMBER openSystemMonitorRowHelp)
    Q_PROPERTY(QString whereToLookNext MEMBER whereToLookNext)
    Q_PROPERTY(QString whereToLookNextText MEMBER whereToLookNextText)
    Q_PROPERTY(QString systemMonitorTip MEMBER systemMonitorTip)
    Q_PROPERTY(bool summaryCaveatShown MEMBER summaryCaveatShown)
    Q_PROPERTY(QString summaryCaveatTitle MEMBER summaryCaveatTitle)
    Q_PROPERTY(QString summaryCaveatText MEMBER summaryCaveatText)
    Q_PROPERTY(QString restartIntro MEMBER restartIntro)
    Q_PROPERTY(QString restartHint MEMBER restartHint)
    Q_PROPERTY(QString revealReport MEMBER revealReport)
    Q_PROPERTY(QString caveatTitle MEMBER caveatTitle)
    Q_PROPERTY(QString caveatText MEMBER caveatText)
    Q_PROPERTY(QString findings MEMBER findings)
    Q_PROPERTY(QString noOutput MEMBER noOutput)
    Q_PROPERTY(QString detailsLegend MEMBER detailsLegend)
    Q_PROPERTY(QString forInfix MEMBER forInfix)
    Q_PROPERTY(QString checkForUpdates MEMBER checkForUpdates)
    Q_PROPERTY(QString fileMenu MEMBER fileMenu)
    Q_PROPERTY(QString aboutLullwick MEMBER aboutLullwick)
    Q_PROPERTY(QString quitLullwick MEMBER quitLullwick)
    Q_PROPERTY(QString openSavedListing MEMBER openSavedListing)
    Q_PROPERTY(QString openSavedListingTitle MEMBER openSavedListingTitle)
    Q_PROPERTY(QString listingFilesFilter MEMBER listingFilesFilter)
    Q_PROPERTY(QString allFilesFilter MEMBER allFilesFilter)
    Q_PROPERTY(QString upOneFolder MEMBER upOneFolder)
    Q_PROPERTY(QString folderField MEMBER folderField)
    Q_PROPERTY(QString fileTypeField MEMBER fileTypeField)
    Q_PROPERTY(QString openButton MEMBER openButton)
    Q_PROPERTY(QString cancelButton MEMBER cancelButton)
    Q_PROPERTY(QString aboutText MEMBER aboutText)
public:
    QString title;
    QString copy;
    QString reading;
    QString copyHelp;
    QString refreshHelp;
    QString refresh;
    QString summaryIntro;
    QString orderToggle;
    QString notBlocked;
    QString openSystemMonitor;
    QString openSystemMonitorRowHelp;
    QString whereToLookNext;
    QString whereToLookNextText;
    QString systemMonitorTip;
    bool summaryCaveatShown = false;  // the reading's platform names blind spots
    QString summaryCaveatTitle;
    QString summaryCaveatText;
    QString restartIntro;
    QString restartHint;
    QString revealReport;
    QString caveatTitle;
    QString caveatText;
    QString findings;  // what a reader calls the list of an analysis's cards
    QString noOutput;
    QString detailsLegend;
    QString forInfix;
    QString checkForUpdates;
    QString fileMenu;
    QString aboutLullwick;
    QString quitLullwick;
    QString openSavedListing;
    QString openSavedListingTitle;
    QString listingFilesFilter;
    QString allFilesFilter;
    QString upOneFolder;
    QString folderField;
    QString fileTypeField;
    QString openButton;
    QString cancelButton;
    QString aboutText;
    bool operator==(const WindowTexts&) const = default;
};

struct TabValue {
    Q_GADGET
    QML_VALUE_TYPE(tabValue)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
public:
    QString title;
    QString symbol;
    bool operator==(const TabValue&) const = default;
};

struct SettingsLinkValue {
    Q_GADGET
    QML_VALUE_TYPE(settingsLinkValue)
    Q_PROPERTY(QString label MEMBER label)
public:
    QString label;
    bool operator==(const SettingsLinkValue&) const = default;
};

// A coloured run of a Details line; `html` is its text escaped for rich text.
struct TextRunValue {
    Q_GADGET
    QML_VALUE_TYPE(textRunValue)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString html MEMBER html)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(bool bold MEMBER bold)
public:
    QString text;
    QString html;
    QString color;
    bool bold = false;
    bool operator==(const TextRunValue&) const = default;
};

// The standard keys the window binds, QKeySequence's own values: a Shortcut or an Action
// takes them as it takes QtQuick's StandardKey, each the platform's keys for it. (qmllint
// in Qt 6.4 cannot look up StandardKey's values, QtQuick registering it as a value type.)
namespace StandardKeys {
Q_NAMESPACE
QML_ELEMENT
enum Key {
    Copy = QKeySequence::Copy,
    Open = QKeySequence::Open,
    Quit = QKeySequence::Quit,
    MoveToNextPage = QKeySequence::MoveToNextPage,
    MoveToPreviousPage = QKeySequence::MoveToPreviousPage,
    MoveToStartOfDocument = QKeySequence::MoveToStartOfDocument,
    MoveToEndOfDocument = QKeySequence::MoveToEndOfDocument,
};
Q_ENUM_NS(Key)
}  // namespace StandardKeys

// ---- From the presentation values ----------------------------------------------------

QString toQString(std::string_view text);

HeaderValue toValue(const HeaderState& state);
LabelValue toValue(const Label& label);
// `fresh`: a live change brought the row a moment ago, which the row then says.
BlockerRowValue toValue(const BlockerRow& row, bool fresh = false);
// The process line as rich text: the name in medium weight, both parts escaped.
QString processLineRichText(const BlockerRow& row);
// `rows`: the row list behind each section key, "others" for the other assertions.
SummaryValue toValue(const SummaryScreen& screen, const std::map<std::string, BlockerRowsModel*>& rows);
RestartValue toValue(const RestartScreen& screen, QString savedFileNote);
// `words`: the reading's; `restartWords`: the restart source's.
WindowTexts windowTexts(const Words& words, const Words& restartWords);
QList<TabValue> tabValues();
QList<SettingsLinkValue> settingsLinkValues(const Words& words);
// A Details line's runs.
QList<TextRunValue> toValues(const LineRuns& runs);

}  // namespace lullwick::ui

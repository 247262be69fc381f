#include "ui/ContentController.h"

#include <QCoreApplication>
#include <QFile>

#include <set>

#include "base/Text.h"
#include "model/DefaultSources.h"
#include "reports/Clipboards.h"
#include "ui/UiTexts.h"

namespace lullwick::ui {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QVariant optionalText(const std::optional<std::string>& s) { return s ? QVariant(q(*s)) : QVariant(); }

QVariantMap toVariant(const Label& label) {
    return {{"text", q(label.text)}, {"symbol", q(label.symbol)}, {"color", q(label.color)}};
}

}  // namespace

QString processLineRichText(const BlockerRow& row) {
    // Escaped, because process names and descriptions come from the tool's output, and
    // with white space kept, so a name with doubled or trailing spaces reads as listed.
    return QStringLiteral("<span style=\"white-space:pre-wrap\"><span style=\"font-weight:500\">") +
           q(row.processName).toHtmlEscaped() + QStringLiteral("</span>") + q(row.processLineRest).toHtmlEscaped() +
           QStringLiteral("</span>");
}

QVariantMap toVariant(const BlockerRow& row) {
    return {
        {"title", q(row.title)},
        {"heldText", q(row.heldText)},
        {"heldHelp", q(row.heldHelp)},
        {"processName", q(row.processName)},
        {"processLineRest", q(row.processLineRest)},
        {"processLineRich", processLineRichText(row)},
        {"reasonLine", optionalText(row.reasonLine)},
        {"createdForLine", optionalText(row.createdForLine)},
        {"explanation", optionalText(row.explanation)},
        {"callToAction", optionalText(row.callToAction)},
        {"pidToCopy", q(row.pidToCopy)},
    };
}

QVariantList toVariant(const LineRuns& runs) {
    QVariantList list;
    for (const TextRun& run : runs) {
        list.append(QVariantMap{{"text", q(run.text)},
                                {"html", q(run.text).toHtmlEscaped()},
                                {"color", q(run.color)},
                                {"bold", run.bold}});
    }
    return list;
}

ContentController::ContentController(QObject* parent)
    : ContentController(new AssertionsModel, new RestartModel, std::make_shared<SystemPasteboard>(),
                        newSystemDesktopServices(), LocaleSettings{}, parent) {
    watchLiveReading(&defaultChangeWatch);
}

void ContentController::watchLiveReading(LiveWatch::Factory makeWatch) {
    delete m_liveWatch;
    m_liveWatch = new LiveWatch(m_model, std::move(makeWatch), this);
    m_liveWatch->setWindowShown(m_windowShown);
    connect(m_liveWatch, &LiveWatch::watchingChanged, this, &ContentController::headerChanged);
    connect(m_liveWatch, &LiveWatch::unwatchedChanged, this, &ContentController::headerChanged);
}

void ContentController::setWindowShown(bool shown) {
    m_windowShown = shown;
    if (m_liveWatch) m_liveWatch->setWindowShown(shown);
}

ContentController::ContentController(AssertionsModel* model, RestartModel* restartModel,
                                     std::shared_ptr<Pasteboard> pasteboard, DesktopServices* desktop,
                                     LocaleSettings locale, QObject* parent)
    : QObject(parent),
      m_model(model),
      m_restartModel(restartModel),
      m_pasteboard(std::move(pasteboard)),
      m_desktop(desktop),
      m_locale(std::move(locale)),
      m_shownWords(&m_model->words()) {
    m_model->setParent(this);
    m_restartModel->setParent(this);
    m_desktop->setParent(this);
    // One row list per section for the whole run, so a view keeps its rows across readings.
    for (const char* key : {"idleSystem", "system", "display", "others"}) {
        auto* rows = new BlockerRowsModel(this);
        rows->setObjectName(QString::fromLatin1(key));
        m_rowModels[key] = rows;
    }
    m_details = new DetailsModel(this);
    m_summaryList = new SummaryListModel(this);
    connectModels();
}

void ContentController::connectModels() {
    connect(m_model, &AssertionsModel::snapshotChanged, this, [this] {
        takeReading();
        if (&m_model->words() != m_shownWords) {
            m_shownWords = &m_model->words();
            emit textsChanged();
        }
        emit headerChanged();
        // The Restart tab says when the Summary shows a saved file instead of this computer.
        emit restartChanged();
        updateSummary();
        detailsInputChanged();
    });
    connect(m_model, &AssertionsModel::isFetchingChanged, this, [this] {
        emit headerChanged();
        if (m_model->isFetching()) return;
        // The reading is over: the names it found are the ones to show.
        updateSummary();
        if (m_detailsPending) updateDetails();
    });
    connect(m_model, &AssertionsModel::lastErrorChanged, this, [this] {
        emit headerChanged();
        updateSummary();
    });
    connect(m_model, &AssertionsModel::resolvedNamesChanged, this, &ContentController::updateNames);
    connect(m_model, &AssertionsModel::settingsRawChanged, this, &ContentController::updateDetails);
    connect(m_model, &AssertionsModel::showNonBlockedFirstChanged, this, [this] {
        emit showNonBlockedFirstChanged();
        updateSummary();
    });
    // The error box is on the Summary, and a saved listing changes nothing on Restart.
    connect(m_model, &AssertionsModel::savedListingOpened, this, [this](bool opened) {
        if (!opened || m_selectedTab == Tab::restart) setSelectedTab(static_cast<int>(Tab::summary));
    });
    connect(m_restartModel, &RestartModel::analysisChanged, this, [this] {
        emit headerChanged();
        emit restartChanged();
    });
    connect(m_restartModel, &RestartModel::isDecodingChanged, this, &ContentController::restartChanged);
    connect(m_restartModel, &RestartModel::isAnalyzingChanged, this, [this] {
        emit restartChanged();
        emit analyzeShortcutEnabledChanged();
    });
    takeReading();
    updateSummary();
    updateDetails();
}

void ContentController::takeReading() {
    const std::optional<AssertionsSnapshot>& snapshot = m_model->snapshot();
    m_reading = snapshot ? std::make_shared<const AssertionsSnapshot>(*snapshot) : nullptr;
}

void ContentController::setSelectedTab(int index) {
    if (index < 0 || index > 2 || index == selectedTab()) return;
    m_selectedTab = static_cast<Tab>(index);
    emit selectedTabChanged();
    emit analyzeShortcutEnabledChanged();
    // Whether Copy has something to take can follow the tab.
    emit headerChanged();
}

QVariantMap ContentController::header() const {
    std::optional<Timestamp> capturedAt;
    if (m_model->snapshot()) capturedAt = m_model->snapshot()->capturedAt;
    std::optional<std::vector<std::string>> watching;
    if (m_liveWatch && m_liveWatch->watching()) {
        watching.emplace();
        for (const QString& name : m_liveWatch->unwatched()) watching->push_back(name.toStdString());
    }
    const HeaderState state = headerState(capturedAt, m_model->isFetching(), m_locale, m_model->words(),
                                          m_model->savedListingName(), m_model->lastError().has_value(),
                                          tabHasTextWithoutReading(), watching);
    return {{"statusText", q(state.statusText)},
            {"spinnerShown", state.spinnerShown},
            {"copyEnabled", state.copyEnabled},
            {"refreshEnabled", state.refreshEnabled}};
}

ResolvedNames ContentController::namesToShow() const {
    ResolvedNames names = m_model->resolvedNames();
    if (m_model->isFetching()) names.merge(ResolvedNames(*m_shownNames));
    return names;
}

void ContentController::updateNames() {
    if (!m_reading) return updateSummary();
    auto names = std::make_shared<const ResolvedNames>(namesToShow());
    std::set<Pid> changed;
    for (const auto& [pid, name] : *names) {
        const auto it = m_shownNames->find(pid);
        if (it == m_shownNames->end() || it->second != name) changed.insert(pid);
    }
    for (const auto& entry : *m_shownNames) {
        if (!names->count(entry.first)) changed.insert(entry.first);
    }
    if (changed.empty()) return;
    m_shownNames = names;
    for (const auto& entry : m_rowModels) entry.second->setNames(names, changed);
}

void ContentController::updateSummary() {
    ResolvedNames names = namesToShow();
    if (names != *m_shownNames) m_shownNames = std::make_shared<const ResolvedNames>(std::move(names));
    SummaryScreen screen = summaryLayout(m_reading.get(), m_model->lastError(), m_model->showNonBlockedFirst());
    // Rows a live change brought are marked as new for a moment.
    const bool markNew = m_liveWatch && m_liveWatch->watching();
    const auto rowsModel = [this](const std::string& key) {
        BlockerRowsModel*& model = m_rowModels[key];
        if (!model) model = new BlockerRowsModel(this);
        return model;
    };
    QVariantList sections;
    for (SleepSection& section : screen.sections) {
        BlockerRowsModel* rows = rowsModel(section.key);
        rows->setRows(m_reading, std::move(section.entries), m_shownNames, markNew);
        sections.append(QVariantMap{{"key", q(section.key)},
                                    {"title", q(section.title)},
                                    {"explanation", q(section.explanation)},
                                    {"blocked", section.blocked},
                                    {"icon", toVariant(section.icon)},
                                    {"countText", q(section.countText)},
                                    {"rows", QVariant::fromValue(static_cast<QObject*>(rows))}});
    }
    QVariantMap map{{"errorMessage", optionalText(screen.errorMessage)},
                    {"showsReading", screen.showsReading},
                    {"showsSnapshot", screen.showsSnapshot},
                    {"headline", toVariant(screen.headline)},
                    {"sections", sections},
                    {"showsOthers", screen.others.has_value()}};
    BlockerRowsModel* others = rowsModel("others");
    if (screen.others) {
        others->setRows(m_reading, std::move(screen.others->entries), m_shownNames, markNew);
        map.insert("others", QVariantMap{{"title", q(screen.others->title)},
                                         {"countText", q(screen.others->countText)},
                                         {"explanation", q(screen.others->explanation)},
                                         {"rows", QVariant::fromValue(static_cast<QObject*>(others))}});
    } else {
        others->setRows(m_reading, {}, m_shownNames);
    }
    if (map == m_summary) return;
    m_summary = std::move(map);
    m_summaryList->setScreen(m_summary, m_rowModels);
    emit summaryChanged();
}

QVariantMap ContentController::restart() const {
    const RestartScreen screen = restartScreen(m_restartModel->analysis(), m_restartModel->isAnalyzing(),
                                               m_restartModel->isDecoding(), m_locale, m_restartModel->words());
    QVariantList cards;
    for (const FindingCard& card : screen.cards) {
        cards.append(QVariantMap{{"title", q(card.title)},
                                 {"symbol", q(card.severity.symbol)},
                                 {"color", q(card.severity.color)},
                                 {"badge", q(card.severity.badge)},
                                 {"detail", q(card.detail)},
                                 {"advice", optionalText(card.advice)},
                                 {"source", q(card.source)},
                                 {"isStall", card.isStall}});
    }
    const StallControls& stall = screen.stall;
    QString savedFileNote;
    if (const auto& saved = m_model->savedListingName()) {
        savedFileNote = q(std::string(texts::kRestartFromThisComputerPrefix) + text::shown(*saved) +
                          std::string(texts::kRestartFromThisComputerSuffix));
    }
    return {{"analyzeLabel", q(screen.analyzeLabel)},
            {"savedFileNote", savedFileNote},
            {"analyzeEnabled", screen.analyzeEnabled},
            {"spinnerShown", screen.spinnerShown},
            {"statusText", q(screen.statusText)},
            {"showsAnalysis", screen.showsAnalysis},
            {"showsHint", screen.showsHint},
            {"verdict", toVariant(screen.verdict)},
            {"cards", cards},
            {"stall", QVariantMap{{"decodedLine", optionalText(stall.decodedLine)},
                                  {"decodeSpinner", stall.decodeSpinner},
                                  {"decodeEnabled", stall.decodeEnabled},
                                  {"decodeLabel", q(stall.decodeLabel)},
                                  {"revealShown", stall.revealPath.has_value()}}}};
}

void ContentController::detailsInputChanged() {
    // A new listing within a reading: its settings come next, or the reading ends.
    if (m_model->isFetching()) {
        m_detailsPending = true;
        return;
    }
    updateDetails();
}

void ContentController::updateDetails() {
    m_detailsPending = false;
    // A failed reading may still say what it tried; the shown reading is shared, not copied.
    std::shared_ptr<const AssertionsSnapshot> details = m_reading;
    if (!details && m_model->detailsReading()) {
        details = std::make_shared<const AssertionsSnapshot>(*m_model->detailsReading());
    }
    if (m_details->setSources(std::move(details), std::string(m_model->settingsRaw()), m_model->words())) {
        emit detailsChanged();
    }
}

bool ContentController::showNonBlockedFirst() const { return m_model->showNonBlockedFirst(); }

void ContentController::setShowNonBlockedFirst(bool value) { m_model->setShowNonBlockedFirst(value); }

bool ContentController::analyzeShortcutEnabled() const {
    return ui::analyzeShortcutEnabled(m_selectedTab == Tab::restart, m_restartModel->isAnalyzing());
}

QVariantMap ContentController::texts() const {
    using namespace texts;
    const Words& words = m_model->words();
    const Words& restartWords = m_restartModel->words();
    return {
        {"title", q(kTitle)},
        {"copy", q(kCopy)},
        {"reading", q(words.reading)},
        {"copyHelp", q(kCopyHelp)},
        {"refreshHelp", q(kRefreshHelp)},
        {"refresh", q(kRefresh)},
        {"summaryIntro", q(words.summaryIntro)},
        {"orderToggle", q(kOrderToggle)},
        {"notBlocked", q(kNotBlocked)},
        {"openSystemMonitor", q(words.openMonitor)},
        {"openSystemMonitorRowHelp", q(words.openMonitorRowHelp)},
        {"whereToLookNext", q(kWhereToLookNext)},
        {"whereToLookNextText", q(words.whereToLookNextText)},
        {"systemMonitorTip", q(words.monitorTip)},
        {"summaryCaveatTitle", q(words.caveatTitle)},
        {"summaryCaveatText", q(words.caveatText)},
        {"restartIntro", q(restartWords.restartIntro)},
        {"restartHint", q(kRestartHint)},
        {"revealReport", q(kRevealReport)},
        {"caveatTitle", q(restartWords.restartCaveatTitle)},
        {"caveatText", q(restartWords.restartCaveatText)},
        {"noOutput", q(kNoOutput)},
        {"detailsLegend", q(words.detailsLegend)},
        {"expanded", q(kExpanded)},
        {"collapsed", q(kCollapsed)},
        {"forInfix", q(kForInfix)},
        {"checkForUpdates", q(kCheckForUpdates)},
        {"fileMenu", q(kFileMenu)},
        {"aboutLullwick", q(kAboutLullwick)},
        {"quitLullwick", q(kQuitLullwick)},
        {"openSavedListing", q(kOpenSavedListing)},
        {"openSavedListingTitle", q(kOpenSavedListingTitle)},
        {"listingFilesFilter", q(kListingFilesFilter)},
        {"allFilesFilter", q(kAllFilesFilter)},
        {"aboutText", q(kTitle) + QStringLiteral("\nVersion ") + QCoreApplication::applicationVersion()},
    };
}

QVariantList ContentController::tabs() const {
    return {QVariantMap{{"title", q(rawValue(Tab::summary))}, {"symbol", QStringLiteral("moon.zzz")}},
            QVariantMap{{"title", q(rawValue(Tab::restart))}, {"symbol", QStringLiteral("restart.circle")}},
            QVariantMap{{"title", q(rawValue(Tab::details))},
                        {"symbol", QStringLiteral("doc.text.magnifyingglass")}}};
}

QVariantList ContentController::settingsLinks() const {
    QVariantList links;
    for (const SettingsLink& link : m_model->words().settingsLinks) links.append(QVariantMap{{"label", q(link.label)}});
    return links;
}

QString ContentController::visibleTabReport() const {
    switch (m_selectedTab) {
        case Tab::summary:
            // Without a reading, the error box is what the tab shows.
            if (!m_model->snapshot() && m_model->lastError()) return q(text::shownLines(*m_model->lastError(), text::kShownLineBytes));
            return q(SummaryClipboard::text(m_model->snapshot(), m_model->resolvedNames(), m_locale));
        case Tab::restart:
            return q(RestartClipboard::text(m_restartModel->analysis(), m_locale));
        case Tab::details:
            return q(DetailsClipboard::text(m_model->detailsReading(), m_model->settingsRaw(), m_model->words()));
    }
    return {};
}

void ContentController::start() {
    // Only the content's first appearance starts a reading by itself.
    if (m_started) return;
    m_started = true;
    m_model->startRefresh();
}

void ContentController::refresh() {
    if (m_model->isFetching()) return;
    m_model->startRefresh();
}

bool ContentController::tabHasTextWithoutReading() const {
    switch (m_selectedTab) {
        case Tab::summary:
            return m_model->lastError().has_value();
        case Tab::restart:
            return m_restartModel->analysis().has_value();
        case Tab::details:
            return m_model->detailsReading().has_value();
    }
    return false;
}

void ContentController::copyVisibleTabContents() {
    // What Copy is enabled for, and nothing else.
    if (!m_model->snapshot() && !(m_model->words().copyWithoutReading && tabHasTextWithoutReading())) return;
    m_pasteboard->replaceWith(visibleTabReport());
}

bool ContentController::systemMonitorAvailable() const {
    return m_desktop->canOpenApplication(QString::fromUtf8(DesktopServices::systemMonitorPath));
}

void ContentController::revealInSystemMonitor(const QString& pid) {
    const std::optional<std::int64_t> value = text::parseInt64(pid.toStdString());
    if (!value) return;
    m_pasteboard->replaceWith(QString::number(*value));
    m_desktop->openApplication(QString::fromUtf8(DesktopServices::systemMonitorPath));
}

void ContentController::openSystemMonitor() {
    m_desktop->openApplication(QString::fromUtf8(DesktopServices::systemMonitorPath));
}

void ContentController::openSettingsLink(int index) {
    const std::vector<SettingsLink>& links = m_model->words().settingsLinks;
    if (index < 0 || static_cast<std::size_t>(index) >= links.size()) return;
    const QString url = q(links[static_cast<std::size_t>(index)].url);
    // A link with nothing to open says so rather than doing nothing.
    const QString message = m_desktop->canOpenURL(url) ? QString() : q(m_model->words().settingsAppMissing);
    if (message != m_linkMessage) {
        m_linkMessage = message;
        emit linkMessageChanged();
    }
    if (message.isEmpty()) m_desktop->openURL(url);
}

void ContentController::analyze() {
    if (m_restartModel->isAnalyzing()) return;
    m_restartModel->startAnalyze();
}

void ContentController::decodeStall() {
    if (m_restartModel->isDecoding()) return;
    m_restartModel->startDecodeStall();
}

void ContentController::revealReport() {
    const std::optional<RestartAnalysis>& analysis = m_restartModel->analysis();
    if (!analysis || !analysis->stallReportPath) return;
    m_desktop->revealFile(q(*analysis->stallReportPath));
}

bool ContentController::canOpen(const QUrl& url) const { return url.isLocalFile(); }

void ContentController::openSavedListing(const QUrl& url) {
    // Refresh's rule: nothing new starts while a reading runs.
    if (m_model->isFetching() || !canOpen(url)) return;
    m_model->startOpenSavedListing(QFile::encodeName(url.toLocalFile()).toStdString(), &openFailureMessage);
}

}  // namespace lullwick::ui

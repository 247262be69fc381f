#include "ui/ContentController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "base/Sentence.h"
#include "base/Text.h"
#include "model/DefaultSources.h"
#include "reports/Clipboards.h"
#include "reports/WatchChanges.h"
#include "ui/UiTexts.h"

namespace lullwick::ui {

ContentController::ContentController(QObject* parent)
    : ContentController(new AssertionsModel, new RestartModel, std::make_shared<SystemPasteboard>(),
                        newSystemDesktopServices(), LocaleSettings{}, parent) {
    watchLiveReading(&defaultChangeWatch);
    delete m_historyKeeping;
    m_historyKeeping = new HistoryController(defaultHistorySwitch(), this);
    m_historyKeeping->check();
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
    m_summary = new SummaryController(m_model, this);
    m_details = new DetailsModel(this);
    // Injected parts keep no history unless a test gives the controller one.
    m_historyKeeping = new HistoryController(nullptr, this);
    setHistoryModel(new HistoryModel(defaultHistorySource(), {}, {}, m_locale));
    connectModels();
    connect(m_desktop, &DesktopServices::fileChosen, this, &ContentController::openSavedListing);
    connect(m_desktop, &DesktopServices::fileChooserFailed, this, &ContentController::ownFileDialogWanted);
}

void ContentController::setHistoryModel(HistoryModel* history) {
    if (m_history) m_history->deleteLater();
    m_history = history;
    m_history->setParent(this);
    // Whether Copy has something to take follows the story on its tab.
    connect(m_history, &HistoryModel::changed, this, &ContentController::headerChanged);
    emit historyChanged();
}

void ContentController::connectModels() {
    connect(m_model, &AssertionsModel::snapshotChanged, this, [this] {
        const std::shared_ptr<const AssertionsSnapshot> before = m_reading;
        takeReading();
        // What the live watch brought is told as it comes; the first reading and a saved
        // one are the screen itself.
        if (before && m_reading && m_liveWatch && m_liveWatch->watching()) announceChanges(*before, *m_reading);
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
        // What the window now shows, or why it could not open the file.
        if (opened) emit announced(header().statusText);
        if (!opened && m_model->lastError()) emit announced(toQString(*m_model->lastError()));
    });
    connect(m_restartModel, &RestartModel::analysisChanged, this, [this] {
        emit headerChanged();
        emit restartChanged();
    });
    connect(m_restartModel, &RestartModel::isDecodingChanged, this, [this] {
        emit restartChanged();
        if (!m_restartModel->isDecoding()) announceDecoded();
    });
    connect(m_restartModel, &RestartModel::isAnalyzingChanged, this, [this] {
        emit restartChanged();
        emit analyzeShortcutEnabledChanged();
        // What it reads while it reads, then what it found.
        if (m_restartModel->isAnalyzing()) emit announced(restart().statusText);
        if (!m_restartModel->isAnalyzing() && m_restartModel->analysis()) emit announced(restart().verdict.text);
    });
    takeReading();
    updateSummary();
    updateDetails();
}

void ContentController::announceChanges(const AssertionsSnapshot& before, const AssertionsSnapshot& after) {
    if (!before.words || !after.words) return;
    const watchchanges::Changes changes = watchchanges::between(before, after);
    QStringList news;
    for (const Assertion* row : changes.added) news.append(toQString(watchchanges::addedSentence(*row, *after.words)));
    for (const Assertion* row : changes.released) {
        news.append(toQString(watchchanges::releasedSentence(*row, *before.words)));
    }
    if (!news.isEmpty()) emit announced(news.join(u' '));
}

void ContentController::announceDecoded() {
    const RestartValue shown = restart();
    if (shown.stall.hasDecodedLine) return emit announced(shown.stall.decodedLine);
    // Otherwise the stall's card says what the reading found.
    for (const FindingCardValue& card : shown.cards) {
        if (card.isStall) return emit announced(card.detail);
    }
}

void ContentController::takeReading() {
    const std::optional<AssertionsSnapshot>& snapshot = m_model->snapshot();
    // A reading that sees other sources than the one before marks no row new: what comes
    // back with a source that answers again was there all along, only unseen, and a row
    // that stands in for a source that stopped answering is no new hold either.
    m_sourcesChanged = m_reading && snapshot && m_reading->unseen != snapshot->unseen;
    m_reading = snapshot ? std::make_shared<const AssertionsSnapshot>(*snapshot) : nullptr;
}

void ContentController::setSelectedTab(int index) {
    if (index < 0 || index > static_cast<int>(Tab::history) || index == selectedTab()) return;
    m_selectedTab = static_cast<Tab>(index);
    emit selectedTabChanged();
    emit analyzeShortcutEnabledChanged();
    // Whether Copy has something to take can follow the tab.
    emit headerChanged();
}

HeaderValue ContentController::header() const {
    std::optional<Timestamp> capturedAt;
    if (m_model->snapshot()) capturedAt = m_model->snapshot()->capturedAt;
    std::optional<std::vector<std::string>> watching;
    if (m_liveWatch && m_liveWatch->watching()) {
        watching.emplace();
        for (const QString& name : m_liveWatch->unwatched()) watching->push_back(name.toStdString());
    }
    return toValue(headerState(capturedAt, m_model->isFetching(), m_locale, m_model->words(),
                               m_model->savedListingName(), m_model->lastError().has_value(),
                               tabHasTextWithoutReading(), watching));
}

void ContentController::updateNames() {
    if (!m_reading) return updateSummary();
    m_summary->updateNames();
}

void ContentController::updateSummary() {
    // Rows a live change brought are marked as new for a moment.
    if (m_summary->show(m_reading, m_liveWatch && m_liveWatch->watching() && !m_sourcesChanged)) emit summaryChanged();
}

RestartValue ContentController::restart() const {
    const RestartScreen screen = restartScreen(m_restartModel->analysis(), m_restartModel->isAnalyzing(),
                                               m_restartModel->isDecoding(), m_locale, m_restartModel->words());
    QString savedFileNote;
    if (const auto& saved = m_model->savedListingName()) {
        savedFileNote = toQString(text::filled(texts::kRestartFromThisComputer, {{"name", text::shown(*saved)}}));
    }
    return toValue(screen, std::move(savedFileNote));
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

WindowTexts ContentController::texts() const { return windowTexts(m_model->words(), m_restartModel->words()); }

QList<TabValue> ContentController::tabs() const { return tabValues(); }

QList<SettingsLinkValue> ContentController::settingsLinks() const { return settingsLinkValues(m_model->words()); }

QString ContentController::visibleTabReport() const {
    switch (m_selectedTab) {
        case Tab::summary:
            // Without a reading, the error box is what the tab shows.
            if (!m_model->snapshot() && m_model->lastError()) return toQString(text::shownLines(*m_model->lastError(), text::kShownLineBytes));
            return toQString(SummaryClipboard::text(m_model->snapshot(), m_model->resolvedNames(), m_locale));
        case Tab::restart:
            return toQString(RestartClipboard::text(m_restartModel->analysis(), m_locale));
        case Tab::details:
            return toQString(DetailsClipboard::text(m_model->detailsReading(), m_model->settingsRaw(), m_model->words()));
        case Tab::history:
            return m_history->text();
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
        case Tab::history:
            return m_history->hasStory() || !m_history->error().isEmpty();
    }
    return false;
}

void ContentController::copyVisibleTabContents() {
    // What Copy is enabled for, and nothing else.
    if (!copyAllowed(m_model->snapshot().has_value(), tabHasTextWithoutReading(), m_model->words())) return;
    m_pasteboard->replaceWith(visibleTabReport());
    emit announced(toQString(text::filled(texts::kCopiedTab, {{"tab", rawValue(m_selectedTab)}})));
}

bool ContentController::systemMonitorAvailable() const { return m_desktop->canOpenSystemMonitor(); }

void ContentController::revealInSystemMonitor(const QString& pid) {
    const std::optional<std::int64_t> value = text::parseInt64(pid.toStdString());
    if (!value) return;
    m_pasteboard->replaceWith(QString::number(*value));
    m_desktop->openSystemMonitor();
}

void ContentController::openSystemMonitor() { m_desktop->openSystemMonitor(); }

void ContentController::openSettingsLink(int index) {
    const std::vector<SettingsLink>& links = m_model->words().texts.settingsLinks;
    if (index < 0 || static_cast<std::size_t>(index) >= links.size()) return;
    const SettingsPane pane = links[static_cast<std::size_t>(index)].pane;
    // A link with nothing to open says so rather than doing nothing, where the words can
    // say it; otherwise the desktop is asked anyway.
    const std::optional<std::string_view> missing =
        m_desktop->canOpenSettings(pane) ? std::nullopt : m_model->words().texts.settingsAppMissing;
    const QString message = missing ? toQString(*missing) : QString();
    if (message != m_linkMessage) {
        m_linkMessage = message;
        emit linkMessageChanged();
    }
    // Said each time, as each press shows it anew.
    if (missing) emit announced(message);
    if (!missing) m_desktop->openSettings(pane);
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
    m_desktop->revealFile(toQString(*analysis->stallReportPath));
}

bool ContentController::canOpen(const QUrl& url) const { return url.isLocalFile(); }

namespace {

// "Text files (*.txt)" as the chooser takes it: the name, and the patterns between the
// brackets.
DesktopServices::FileFilter fileFilter(std::string_view filter) {
    const QString text = toQString(filter);
    static const QRegularExpression form(QStringLiteral("^(.*) \\((.*)\\)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return {text, {text}};
    return {match.captured(1), match.captured(2).split(u' ', Qt::SkipEmptyParts)};
}

// The chooser's filters: saved listings, then all files.
QList<DesktopServices::FileFilter> listingFilters() {
    return {fileFilter(texts::kListingFilesFilter), fileFilter(texts::kAllFilesFilter)};
}

}  // namespace

void ContentController::chooseSavedListing(QWindow* window) {
    if (m_model->isFetching()) return;
    if (!m_desktop->chooseFileToOpen(toQString(texts::kOpenSavedListingTitle), listingFilters(), window)) {
        emit ownFileDialogWanted();
    }
}

QUrl ContentController::startFolder() const { return QUrl::fromLocalFile(QDir::homePath()); }

QUrl ContentController::localUrl(const QString& path) const {
    QString expanded = path.trimmed();
    if (expanded == u'~' || expanded.startsWith(QStringLiteral("~/"))) expanded = QDir::homePath() + expanded.mid(1);
    return QUrl::fromLocalFile(QDir::cleanPath(expanded));
}

QString ContentController::localPath(const QUrl& url) const { return url.isLocalFile() ? url.toLocalFile() : QString(); }

QUrl ContentController::parentFolder(const QUrl& url) const {
    if (!url.isLocalFile()) return {};
    QDir folder(url.toLocalFile());
    return folder.cdUp() ? QUrl::fromLocalFile(folder.absolutePath()) : QUrl();
}

QStringList ContentController::filterPatterns(int index) const {
    const QList<DesktopServices::FileFilter> filters = listingFilters();
    return index >= 0 && index < filters.size() ? filters[index].patterns : QStringList();
}

QString ContentController::folderItemName(const QString& name) const {
    return toQString(text::filled(texts::kFolderItem, {{"name", name.toStdString()}}));
}

bool ContentController::isFolder(const QUrl& url) const { return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir(); }

bool ContentController::nativeFileDialog() const { return m_desktop->qtFileDialogIsNative(); }

void ContentController::openSavedListing(const QUrl& url) {
    // Refresh's rule: nothing new starts while a reading runs.
    if (m_model->isFetching() || !canOpen(url)) return;
    m_model->startOpenSavedListing(QFile::encodeName(url.toLocalFile()).toStdString(), &openFailureMessage);
}

}  // namespace lullwick::ui

#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "desktop/DesktopServices.h"
#include "desktop/Pasteboard.h"
#include "base/DateFormat.h"
#include "state/AssertionsModel.h"
#include "state/LiveWatch.h"
#include "state/RestartModel.h"
#include "ui/Presentation.h"
#include "ui/DetailsModel.h"
#include "ui/HistoryController.h"
#include "ui/HistoryModel.h"
#include "ui/ScreenModels.h"
#include "ui/ScreenValues.h"
#include "ui/SummaryController.h"

namespace lullwick::ui {

// The window content's state: owns the two models for the whole run, knows the
// selected tab, and hands the screens ready-made texts, orders, states and colour
// names (the Summary's through its own part). The screens only lay these out and call
// back the actions below.
class ContentController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the window's controller.")

    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(lullwick::ui::HeaderValue header READ header NOTIFY headerChanged)
    Q_PROPERTY(lullwick::ui::SummaryValue summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(lullwick::ui::SummaryListModel* summaryList READ summaryList CONSTANT)
    Q_PROPERTY(lullwick::ui::RestartValue restart READ restart NOTIFY restartChanged)
    Q_PROPERTY(lullwick::ui::DetailsModel* details READ details NOTIFY detailsChanged)
    // The offer to keep a history; it shows nothing where there is none to keep.
    Q_PROPERTY(lullwick::ui::HistoryController* historyKeeping READ historyKeeping CONSTANT)
    Q_PROPERTY(lullwick::ui::HistoryModel* history READ history NOTIFY historyChanged)
    Q_PROPERTY(bool showNonBlockedFirst READ showNonBlockedFirst WRITE setShowNonBlockedFirst NOTIFY
                   showNonBlockedFirstChanged)
    Q_PROPERTY(bool analyzeShortcutEnabled READ analyzeShortcutEnabled NOTIFY analyzeShortcutEnabledChanged)
    // Texts and links follow the words of what is shown.
    Q_PROPERTY(lullwick::ui::WindowTexts texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QList<lullwick::ui::TabValue> tabs READ tabs CONSTANT)
    Q_PROPERTY(QList<lullwick::ui::SettingsLinkValue> settingsLinks READ settingsLinks NOTIFY textsChanged)
    // Whether a system monitor can be opened here: its buttons are offered only then.
    Q_PROPERTY(bool systemMonitorAvailable READ systemMonitorAvailable CONSTANT)
    // Said under the settings links after one could not be opened; empty otherwise.
    Q_PROPERTY(QString linkMessage READ linkMessage NOTIFY linkMessageChanged)
    // Whether Qt's own file dialog is the system's (as the desktop says): where the desktop has no
    // chooser to offer, the window shows that one, or else a chooser of its own.
    Q_PROPERTY(bool nativeFileDialog READ nativeFileDialog CONSTANT)
    // Where the window's own chooser starts: the home folder.
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)

public:
    // The real models, the system clipboard and the desktop's services.
    explicit ContentController(QObject* parent = nullptr);
    // Injected parts, for tests and previews. The controller takes ownership of the
    // models and the desktop services.
    ContentController(AssertionsModel* model, RestartModel* restartModel, std::shared_ptr<Pasteboard> pasteboard,
                      DesktopServices* desktop, LocaleSettings locale = {}, QObject* parent = nullptr);

    AssertionsModel* model() const { return m_model; }
    // Follows the live reading with watches `makeWatch` makes, while the window is shown.
    void watchLiveReading(LiveWatch::Factory makeWatch);
    LiveWatch* liveWatch() const { return m_liveWatch; }
    // Whether the window is on screen: shown and not minimised.
    void setWindowShown(bool shown);
    RestartModel* restartModel() const { return m_restartModel; }

    int selectedTab() const { return static_cast<int>(m_selectedTab); }
    void setSelectedTab(int index);
    Tab tab() const { return m_selectedTab; }

    HeaderValue header() const;
    // Kept between readings and changed only where a reading differs; a section's rows
    // are a list model that changes row by row.
    const SummaryValue& summary() const { return m_summary->value(); }
    // The Summary as one list model for the screen, kept for the run.
    SummaryListModel* summaryList() const { return m_summary->list(); }
    RestartValue restart() const;
    // The Details as one list model, kept for the run; detailsChanged tells of a change.
    DetailsModel* details() const { return m_details; }
    HistoryController* historyKeeping() const { return m_historyKeeping; }
    // The History tab's story, read when the tab is first shown.
    HistoryModel* history() const { return m_history; }
    // Another history in place of the platform's (tests and previews); the controller
    // takes ownership.
    void setHistoryModel(HistoryModel* history);
    bool showNonBlockedFirst() const;
    void setShowNonBlockedFirst(bool value);
    bool analyzeShortcutEnabled() const;
    WindowTexts texts() const;
    QList<TabValue> tabs() const;
    QList<SettingsLinkValue> settingsLinks() const;
    bool systemMonitorAvailable() const;
    QString linkMessage() const { return m_linkMessage; }

    // The selected tab's report, exactly what Copy puts on the pasteboard.
    QString visibleTabReport() const;
    // What the shown tab has to copy without a reading: the Summary's error, an analysis.
    bool tabHasTextWithoutReading() const;

    // The first reading, when the window's content first appears.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void copyVisibleTabContents();
    // A row's system monitor button: the PID goes on the pasteboard first.
    Q_INVOKABLE void revealInSystemMonitor(const QString& pid);
    // The "Where to look next" button: leaves the pasteboard alone.
    Q_INVOKABLE void openSystemMonitor();
    Q_INVOKABLE void openSettingsLink(int index);
    Q_INVOKABLE void analyze();
    Q_INVOKABLE void decodeStall();
    Q_INVOKABLE void revealReport();
    // A saved reading, chosen in the file dialog or dropped on the
    // window, shown until the next Refresh. Only files on this computer can be opened.
    Q_INVOKABLE bool canOpen(const QUrl& url) const;
    Q_INVOKABLE void openSavedListing(const QUrl& url);
    // "Open Saved Listing…": the desktop's own chooser over `window` where it has one;
    // otherwise ownFileDialogWanted. Nothing while a reading runs, as for Refresh.
    Q_INVOKABLE void chooseSavedListing(QWindow* window);
    bool nativeFileDialog() const;
    QUrl startFolder() const;
    // For the window's own chooser: a typed path ("~" for the home folder) as a file
    // address, an address as the path shown, and whether an address is a folder.
    Q_INVOKABLE QUrl localUrl(const QString& path) const;
    Q_INVOKABLE QString localPath(const QUrl& url) const;
    Q_INVOKABLE bool isFolder(const QUrl& url) const;
    // The folder above a folder's address; empty above the top.
    Q_INVOKABLE QUrl parentFolder(const QUrl& url) const;
    // The patterns of the chooser's filter at `index` (the listings', then all files), as
    // the desktop's chooser is given them; and what a reader hears for a folder.
    Q_INVOKABLE QStringList filterPatterns(int index) const;
    Q_INVOKABLE QString folderItemName(const QString& name) const;

signals:
    void selectedTabChanged();
    void headerChanged();
    void summaryChanged();
    void restartChanged();
    void detailsChanged();
    void historyChanged();
    void showNonBlockedFirstChanged();
    void analyzeShortcutEnabledChanged();
    void textsChanged();
    void linkMessageChanged();
    // News a screen reader is to say wherever the focus is: what a live change brought or
    // took, an analysis's verdict, the last shutdown read, a copy made, a link that could
    // not open.
    void announced(const QString& text);
    // The desktop has no chooser to offer: the window shows its own.
    void ownFileDialogWanted();

private:
    void connectModels();
    // The rows that came and went between two readings, said as the watch says them.
    void announceChanges(const AssertionsSnapshot& before, const AssertionsSnapshot& after);
    void announceDecoded();
    // A copy of the model's reading for the rows, made once per reading.
    void takeReading();
    void updateSummary();
    // Names arrived or went: the rows created for those pids take them.
    void updateNames();
    void updateDetails();
    // Details follow the listing and the settings; within a reading they change once,
    // when both have arrived.
    void detailsInputChanged();

    AssertionsModel* m_model;
    LiveWatch* m_liveWatch = nullptr;
    bool m_windowShown = false;
    RestartModel* m_restartModel;
    std::shared_ptr<Pasteboard> m_pasteboard;
    DesktopServices* m_desktop;
    LocaleSettings m_locale;
    Tab m_selectedTab = Tab::summary;
    bool m_started = false;
    const Words* m_shownWords;
    SummaryController* m_summary = nullptr;
    DetailsModel* m_details = nullptr;
    HistoryController* m_historyKeeping = nullptr;
    HistoryModel* m_history = nullptr;
    bool m_detailsPending = false;
    QString m_linkMessage;
    // The reading the Summary's rows and the Details show, kept with them: the model's
    // own is replaced by the next.
    std::shared_ptr<const AssertionsSnapshot> m_reading;
    bool m_sourcesChanged = false;  // it misses other sources than the reading before
};

}  // namespace lullwick::ui

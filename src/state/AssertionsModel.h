#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "model/Assertion.h"
#include "model/AssertionSource.h"
#include "model/SavedReading.h"
#include "base/SavedFile.h"
#include "base/Types.h"
#include "state/SerialExecutor.h"

namespace lullwick {

// State behind the Summary and Details tabs and the window header. Lives on the
// interface thread; every field is written there.
class AssertionsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QDateTime capturedAt READ capturedAt NOTIFY snapshotChanged)
    Q_PROPERTY(QString settingsRaw READ settingsRawText NOTIFY settingsRawChanged)
    Q_PROPERTY(bool hasLastError READ hasLastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool isFetching READ isFetching NOTIFY isFetchingChanged)
    Q_PROPERTY(bool showNonBlockedFirst READ showNonBlockedFirst WRITE setShowNonBlockedFirst NOTIFY
                   showNonBlockedFirstChanged)

public:
    explicit AssertionsModel(QObject* parent = nullptr);
    // For tests and previews: a source over a scripted runner or a private bus.
    explicit AssertionsModel(std::shared_ptr<AssertionSource> source, QObject* parent = nullptr);
    ~AssertionsModel() override;

    const std::optional<AssertionsSnapshot>& snapshot() const { return m_snapshot; }
    // What the Details tab shows: the reading, else what a failed one could still say
    // (a snapshot with its Details blocks only), else nothing.
    const std::optional<AssertionsSnapshot>& detailsReading() const {
        return m_snapshot ? m_snapshot : m_failedReading;
    }
    const std::string& settingsRaw() const { return m_settingsRaw; }
    const std::optional<std::string>& lastError() const { return m_lastError; }
    bool isFetching() const { return m_isFetching; }
    const ResolvedNames& resolvedNames() const { return m_resolvedNames; }
    bool showNonBlockedFirst() const { return m_showNonBlockedFirst; }
    void setShowNonBlockedFirst(bool value);
    // The words of what is shown: the reading's own, else the live source's.
    const Words& words() const { return m_snapshot ? *m_snapshot->words : m_service->words(); }
    // The file whose listing is shown; absent while the live reading is.
    const std::optional<std::string>& savedListingName() const { return m_savedListingName; }
    // The largest saved listing opened; tests lower it to use small files.
    void setSavedListingLimit(std::uintmax_t bytes) { m_savedListingLimit = bytes; }

    bool hasSnapshot() const { return m_snapshot.has_value(); }
    QDateTime capturedAt() const;
    QString settingsRawText() const { return QString::fromStdString(m_settingsRaw); }
    bool hasLastError() const { return m_lastError.has_value(); }
    QString lastErrorText() const;

    // One complete reading: listing, settings, then the created-for names.
    QCoro::Task<> refresh();
    QCoro::Task<> resolveCreatedForPIDs(AssertionsSnapshot snapshot);
    QCoro::Task<> resolveNames(std::set<Pid> pids);

    // Fire-and-forget entry for the interface.
    Q_INVOKABLE void startRefresh();

    // The one-sentence error text for a saved listing that could not be opened.
    using DescribeOpenFailure = std::function<std::string(const savedreading::OpenError&)>;
    // A saved reading (and the settings file beside it) in place of
    // the live reading, until the next refresh. Read on the executor; a failure leaves
    // what is shown and puts the error up. Does nothing while a reading runs.
    QCoro::Task<> openSavedListing(std::string path, DescribeOpenFailure describe);
    void startOpenSavedListing(std::string path, DescribeOpenFailure describe);

signals:
    void snapshotChanged();
    void settingsRawChanged();
    void lastErrorChanged();
    void isFetchingChanged();
    void resolvedNamesChanged();
    void showNonBlockedFirstChanged();
    // After each attempt to open a saved listing, whether it is now shown.
    void savedListingOpened(bool opened);

private:
    void setSnapshot(AssertionsSnapshot snapshot);
    void setSettingsRaw(std::string text);
    void setLastError(std::optional<std::string> error);
    void setIsFetching(bool value);
    void setResolvedName(Pid pid, std::string name);
    void clearResolvedNames();

    std::optional<AssertionsSnapshot> m_snapshot;
    std::string m_settingsRaw;
    std::optional<std::string> m_lastError;
    std::optional<AssertionsSnapshot> m_failedReading;
    bool m_isFetching = false;
    ResolvedNames m_resolvedNames;
    bool m_showNonBlockedFirst = true;
    std::optional<std::string> m_savedListingName;
    std::uintmax_t m_savedListingLimit;
    std::shared_ptr<AssertionSource> m_service;
    std::unique_ptr<SerialExecutor> m_executor;
};

}  // namespace lullwick

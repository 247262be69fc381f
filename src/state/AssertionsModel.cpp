#include "state/AssertionsModel.h"

#include <QCoroFuture>
#include <QPointer>

#include <set>
#include <utility>
#include <vector>

#include "model/SavedReading.h"
#include "model/DefaultSources.h"
#include "state/QtTime.h"

namespace lullwick {

AssertionsModel::AssertionsModel(QObject* parent) : AssertionsModel(defaultAssertionSource(), parent) {}

AssertionsModel::AssertionsModel(std::shared_ptr<AssertionSource> source, QObject* parent)
    : QObject(parent),
      m_savedListingLimit(savedreading::kSavedReadingLimitBytes),
      m_service(source ? std::move(source) : defaultAssertionSource()),
      m_executor(std::make_unique<SerialExecutor>()) {}

// The executor's destructor waits for a tool that is still running; the suspended
// coroutines notice the model is gone through their QPointer when they resume.
AssertionsModel::~AssertionsModel() = default;

QDateTime AssertionsModel::capturedAt() const {
    return m_snapshot ? toQDateTime(m_snapshot->capturedAt) : QDateTime();
}

QString AssertionsModel::lastErrorText() const {
    return m_lastError ? QString::fromStdString(*m_lastError) : QString();
}

void AssertionsModel::setShowNonBlockedFirst(bool value) {
    if (m_showNonBlockedFirst == value) return;
    m_showNonBlockedFirst = value;
    emit showNonBlockedFirstChanged();
}

void AssertionsModel::setSnapshot(AssertionsSnapshot snapshot) {
    // Snapshots are whole new readings: always notify.
    m_snapshot = std::move(snapshot);
    m_failedReading.reset();
    emit snapshotChanged();
}

void AssertionsModel::setSettingsRaw(std::string text) {
    if (m_settingsRaw == text) return;
    m_settingsRaw = std::move(text);
    emit settingsRawChanged();
}

void AssertionsModel::setLastError(std::optional<std::string> error) {
    if (m_lastError == error) return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

void AssertionsModel::setIsFetching(bool value) {
    if (m_isFetching == value) return;
    m_isFetching = value;
    emit isFetchingChanged();
}

void AssertionsModel::setResolvedName(Pid pid, std::string name) {
    auto it = m_resolvedNames.find(pid);
    if (it != m_resolvedNames.end() && it->second == name) return;
    m_resolvedNames[pid] = std::move(name);
    emit resolvedNamesChanged();
}

void AssertionsModel::clearResolvedNames() {
    if (m_resolvedNames.empty()) return;
    m_resolvedNames.clear();
    emit resolvedNamesChanged();
}

QCoro::Task<> AssertionsModel::refresh() {
    QPointer<AssertionsModel> guard(this);
    auto service = m_service;

    setIsFetching(true);

    // Both go to the executor before either is awaited; it runs them one after the other.
    auto assertionsFuture = m_executor->run([service] { return service->readAssertions(); });
    auto settingsFuture = m_executor->run([service] { return service->readSettings(); });

    auto assertions = co_await assertionsFuture;
    // The future holds its own copy of the reading until it is let go.
    assertionsFuture = decltype(assertionsFuture)();
    if (!guard) co_return;

    if (!assertions.ok()) {
        co_await settingsFuture;  // its outcome does not matter after a failed listing
        if (!guard) co_return;
        const ReadingFailure& failure = assertions.error();
        const bool detailsShown = !m_snapshot && (m_failedReading || !failure.details.empty());
        m_failedReading.reset();
        if (!failure.details.empty()) {
            AssertionsSnapshot detailsOnly;
            detailsOnly.words = &service->words();
            detailsOnly.rawSections = failure.details;
            m_failedReading = std::move(detailsOnly);
        }
        setLastError(failure.message);
        // The Details tab follows what the failure could say, as it does a new reading.
        if (detailsShown) emit snapshotChanged();
        setIsFetching(false);
        co_return;
    }

    // The reading is kept once, by the model; the names need only its created-for pids.
    const std::set<Pid> createdFor = assertions.value().createdForPIDs();
    // The live reading takes the place of a saved listing that was shown.
    m_savedListingName.reset();
    setSnapshot(std::move(assertions).value());

    auto settings = co_await settingsFuture;
    if (!guard) co_return;
    setSettingsRaw(std::move(settings));

    setLastError(std::nullopt);
    clearResolvedNames();

    // Named before it is awaited: g++ 12 mishandles temporaries in a co_await expression.
    auto batch = resolveNames(createdFor);
    co_await batch;
    if (!guard) co_return;

    setIsFetching(false);
}

namespace {

// One child of a name batch: waits for its own lookup and applies the answer at once,
// so answers land in the order the lookups finish.
QCoro::Task<> applyLookup(QPointer<AssertionsModel> guard, Pid pid,
                          QFuture<std::optional<std::string>> lookup,
                          void (AssertionsModel::*apply)(Pid, std::string)) {
    auto name = co_await lookup;
    if (!guard || !name) co_return;
    (guard.data()->*apply)(pid, std::move(*name));
}

}  // namespace

QCoro::Task<> AssertionsModel::resolveCreatedForPIDs(AssertionsSnapshot snapshot) {
    return resolveNames(snapshot.createdForPIDs());
}

QCoro::Task<> AssertionsModel::resolveNames(std::set<Pid> pids) {
    if (pids.empty()) co_return;

    QPointer<AssertionsModel> guard(this);
    auto service = m_service;

    // Every lookup is queued before the first answer is taken.
    std::vector<QCoro::Task<>> children;
    children.reserve(pids.size());
    for (Pid pid : pids) {
        auto lookup = m_executor->run([service, pid] { return service->lookUpName(pid); });
        children.push_back(applyLookup(guard, pid, std::move(lookup), &AssertionsModel::setResolvedName));
    }
    for (auto& child : children) co_await child;
}

QCoro::Task<> AssertionsModel::openSavedListing(std::string path, DescribeOpenFailure describe) {
    // One reading at a time: a refresh's late answers must not land on the saved listing.
    if (m_isFetching) co_return;
    QPointer<AssertionsModel> guard(this);
    setIsFetching(true);

    const std::uintmax_t limit = m_savedListingLimit;
    auto openFuture = m_executor->run([path, limit] { return savedreading::open(path, savedreading::savedReaders(), limit); });
    auto opened = co_await openFuture;
    if (!guard) co_return;

    if (!opened.ok()) {
        setLastError(describe(opened.error()));
        setIsFetching(false);
        emit savedListingOpened(false);
        co_return;
    }
    savedreading::SavedListing listing = std::move(opened).value();
    m_savedListingName = std::move(listing.fileName);
    // A saved listing may come from another machine: its PIDs name nothing here.
    clearResolvedNames();
    setSnapshot(std::move(listing.snapshot));
    setSettingsRaw(std::move(listing.settings));
    setLastError(std::nullopt);
    setIsFetching(false);
    emit savedListingOpened(true);
}

void AssertionsModel::startOpenSavedListing(std::string path, DescribeOpenFailure describe) {
    openSavedListing(std::move(path), std::move(describe));
}

void AssertionsModel::startRefresh() {
    // The task may be dropped: the coroutine keeps running and frees itself when done,
    // and it stops touching the model once the model is gone.
    refresh();
}

}  // namespace lullwick

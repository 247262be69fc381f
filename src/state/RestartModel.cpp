#include "state/RestartModel.h"

#include <QCoroFuture>
#include <QPointer>

#include <string>
#include <utility>

#include "reports/RestartPresentation.h"
#include "model/RunningApps.h"
#include "model/DefaultSources.h"
#include "state/QtTime.h"

namespace lullwick {

RestartModel::RestartModel(QObject* parent)
    : RestartModel(std::make_shared<PMSetService>(), std::make_shared<RestartBlockerService>(),
                   defaultWorkspace(), parent) {
    // Where the system keeps records of its own (Linux), they are what Analyze reads.
    m_source = defaultRestartSource();
}

RestartModel::RestartModel(std::shared_ptr<RestartSource> source, std::shared_ptr<Workspace> workspace,
                           QObject* parent)
    : RestartModel(nullptr, nullptr, std::move(workspace), parent) {
    m_source = std::move(source);
}

RestartModel::RestartModel(std::shared_ptr<PMSetService> pmset,
                           std::shared_ptr<RestartBlockerService> service,
                           std::shared_ptr<Workspace> workspace, QObject* parent)
    : QObject(parent),
      m_pmset(pmset ? std::move(pmset) : std::make_shared<PMSetService>()),
      m_service(service ? std::move(service) : std::make_shared<RestartBlockerService>()),
      m_workspace(workspace ? std::move(workspace) : defaultWorkspace()),
      m_pmsetExecutor(std::make_unique<SerialExecutor>()),
      m_serviceExecutor(std::make_unique<SerialExecutor>()) {}

RestartModel::~RestartModel() = default;

QDateTime RestartModel::ranAt() const {
    return m_analysis ? toQDateTime(m_analysis->ranAt) : QDateTime();
}

std::vector<RunningAppInfo> RestartModel::runningApps() const {
    return runningRegularApplications(*m_workspace);
}

void RestartModel::setAnalysis(RestartAnalysis analysis) {
    // An analysis is replaced whole: always notify.
    m_analysis = std::move(analysis);
    emit analysisChanged();
}

void RestartModel::setIsAnalyzing(bool value) {
    if (m_isAnalyzing == value) return;
    m_isAnalyzing = value;
    emit isAnalyzingChanged();
}

void RestartModel::setIsDecoding(bool value) {
    if (m_isDecoding == value) return;
    m_isDecoding = value;
    emit isDecodingChanged();
}

QCoro::Task<> RestartModel::analyze() {
    QPointer<RestartModel> guard(this);
    auto pmset = m_pmset;
    auto service = m_service;

    setIsAnalyzing(true);

    if (m_source) {
        auto source = m_source;
        auto apps = runningApps();
        auto run = m_serviceExecutor->run([source, apps] { return source->analyze(apps); });
        auto analysis = co_await run;
        if (!guard) co_return;
        setAnalysis(std::move(analysis));
        setIsAnalyzing(false);
        co_return;
    }

    // Futures are named before they are awaited: g++ 12 mishandles temporaries and
    // moved captures inside a co_await expression.
    auto fetch = m_pmsetExecutor->run([pmset] { return pmset->fetchAssertions(); });
    auto fetched = co_await fetch;
    if (!guard) co_return;
    // A failed listing only means no software-update evidence; nothing is shown for it.
    std::optional<AssertionsSnapshot> snapshot;
    if (fetched.ok()) snapshot = std::move(fetched).value();

    // Read on this thread, after the snapshot, so the list is as fresh as the listing.
    auto apps = runningApps();

    auto run = m_serviceExecutor->run([service, snapshot, apps] { return service->analyze(snapshot, apps); });
    auto analysis = co_await run;
    if (!guard) co_return;

    setAnalysis(std::move(analysis));
    setIsAnalyzing(false);
}

QCoro::Task<> RestartModel::decodeStall() {
    if (m_source) {
        // Linux: the previous shutdown's record, for the analysis it was asked from.
        if (!m_analysis) co_return;
        QPointer<RestartModel> guard(this);
        auto source = m_source;
        const RestartAnalysis startedFrom = *m_analysis;
        setIsDecoding(true);
        auto read = m_serviceExecutor->run([source, startedFrom] { return source->readPreviousShutdown(startedFrom); });
        auto updated = co_await read;
        if (!guard) co_return;
        if (m_analysis && m_analysis->ranAt == startedFrom.ranAt) setAnalysis(std::move(updated));
        setIsDecoding(false);
        co_return;
    }
    if (!m_analysis || !m_analysis->stallReportPath) co_return;

    QPointer<RestartModel> guard(this);
    auto service = m_service;
    const Timestamp startedRanAt = m_analysis->ranAt;
    const std::string path = *m_analysis->stallReportPath;

    setIsDecoding(true);

    auto decode = m_serviceExecutor->run([service, path] { return service->decodeStallReport(path); });
    auto decoded = co_await decode;
    if (!guard) co_return;

    // An analysis may have been stored while the decode ran. Its result belongs only to
    // the analysis it started from; attaching it elsewhere would pair a newer analysis
    // with an older report's culprit (or bring older findings back), so it is dropped.
    if (m_analysis && m_analysis->ranAt == startedRanAt && m_analysis->stallReportPath == path) {
        RestartAnalysis updated = *m_analysis;
        updated.decodedStallProcess =
            decoded ? std::move(*decoded) : std::string(restartpresentation::kDecodeFailedMessage);
        setAnalysis(std::move(updated));
    }

    setIsDecoding(false);
}

void RestartModel::startAnalyze() {
    // Dropping the task is safe: the coroutine runs on and stops touching the model
    // once the model is gone.
    analyze();
}

void RestartModel::startDecodeStall() {
    decodeStall();
}

}  // namespace lullwick

#include "state/RestartModel.h"

#include <QCoroFuture>
#include <QPointer>

#include <string>
#include <utility>

#include "model/RunningApps.h"
#include "model/DefaultSources.h"
#include "state/QtTime.h"

namespace lullwick {

RestartModel::RestartModel(QObject* parent) : RestartModel(defaultRestartSource(), defaultWorkspace(), parent) {}

RestartModel::RestartModel(std::shared_ptr<RestartSource> source, std::shared_ptr<Workspace> workspace,
                           QObject* parent)
    : QObject(parent),
      m_source(source ? std::move(source) : defaultRestartSource()),
      m_workspace(workspace ? std::move(workspace) : defaultWorkspace()),
      m_executor(std::make_unique<SerialExecutor>()) {}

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
    auto source = m_source;
    setIsAnalyzing(true);
    // Futures are named before they are awaited: g++ 12 mishandles temporaries and
    // moved captures inside a co_await expression.
    auto read = m_executor->run([source] { return source->readListing(); });
    auto listing = co_await read;
    if (!guard) co_return;
    // Read on this thread, after the listing, so the list is as fresh as the listing.
    auto apps = runningApps();
    auto run = m_executor->run([source, listing, apps] { return source->analyze(listing, apps); });
    auto analysis = co_await run;
    if (!guard) co_return;
    setAnalysis(std::move(analysis));
    setIsAnalyzing(false);
}

QCoro::Task<> RestartModel::decodeStall() {
    if (!m_analysis || !m_source->canReadPreviousShutdown(*m_analysis)) co_return;
    QPointer<RestartModel> guard(this);
    auto source = m_source;
    const RestartAnalysis startedFrom = *m_analysis;
    setIsDecoding(true);
    auto read = m_executor->run([source, startedFrom] { return source->readPreviousShutdown(startedFrom); });
    auto updated = co_await read;
    if (!guard) co_return;
    // An analysis may have been stored while the read ran. Its result belongs only to the
    // analysis it started from; attaching it elsewhere would pair a newer analysis with
    // an older record (or bring older findings back), so it is dropped.
    if (m_analysis && m_analysis->ranAt == startedFrom.ranAt &&
        m_analysis->stallReportPath == startedFrom.stallReportPath) {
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

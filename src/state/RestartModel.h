#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "mac/PMSetService.h"
#include "model/Workspace.h"
#include "mac/RestartBlockerService.h"
#include "model/RestartSource.h"
#include "model/RestartTypes.h"
#include "state/SerialExecutor.h"

namespace lullwick {

// State behind the Restart tab. Lives on the interface thread.
class RestartModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasAnalysis READ hasAnalysis NOTIFY analysisChanged)
    Q_PROPERTY(QDateTime ranAt READ ranAt NOTIFY analysisChanged)
    Q_PROPERTY(bool isAnalyzing READ isAnalyzing NOTIFY isAnalyzingChanged)
    Q_PROPERTY(bool isDecoding READ isDecoding NOTIFY isDecodingChanged)

public:
    explicit RestartModel(QObject* parent = nullptr);
    // For tests and previews: scripted services and workspace.
    RestartModel(std::shared_ptr<PMSetService> pmset, std::shared_ptr<RestartBlockerService> service,
                 std::shared_ptr<Workspace> workspace, QObject* parent = nullptr);
    // Linux: the analysis and the previous-shutdown read come from `source`.
    RestartModel(std::shared_ptr<RestartSource> source, std::shared_ptr<Workspace> workspace,
                 QObject* parent = nullptr);
    ~RestartModel() override;

    const std::optional<RestartAnalysis>& analysis() const { return m_analysis; }
    bool hasAnalysis() const { return m_analysis.has_value(); }
    QDateTime ranAt() const;
    bool isAnalyzing() const { return m_isAnalyzing; }
    bool isDecoding() const { return m_isDecoding; }
    // The words of the Restart tab: Linux's when its own records are read.
    ReadingOrigin origin() const { return m_source ? ReadingOrigin::linuxDesktop : ReadingOrigin::macOSListing; }

    QCoro::Task<> analyze();
    QCoro::Task<> decodeStall();

    // The regular applications running now, from the model's workspace.
    std::vector<RunningAppInfo> runningApps() const;

    Q_INVOKABLE void startAnalyze();
    Q_INVOKABLE void startDecodeStall();

signals:
    void analysisChanged();
    void isAnalyzingChanged();
    void isDecodingChanged();

private:
    void setAnalysis(RestartAnalysis analysis);
    void setIsAnalyzing(bool value);
    void setIsDecoding(bool value);

    std::optional<RestartAnalysis> m_analysis;
    bool m_isAnalyzing = false;
    bool m_isDecoding = false;
    std::shared_ptr<PMSetService> m_pmset;
    std::shared_ptr<RestartBlockerService> m_service;
    std::shared_ptr<RestartSource> m_source;
    std::shared_ptr<Workspace> m_workspace;
    std::unique_ptr<SerialExecutor> m_pmsetExecutor;
    std::unique_ptr<SerialExecutor> m_serviceExecutor;
};

}  // namespace lullwick

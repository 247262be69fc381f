#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "model/Workspace.h"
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
    // The platform's own source and workspace.
    explicit RestartModel(QObject* parent = nullptr);
    // For tests and previews: a scripted source and workspace.
    RestartModel(std::shared_ptr<RestartSource> source, std::shared_ptr<Workspace> workspace,
                 QObject* parent = nullptr);
    ~RestartModel() override;

    const std::optional<RestartAnalysis>& analysis() const { return m_analysis; }
    bool hasAnalysis() const { return m_analysis.has_value(); }
    QDateTime ranAt() const;
    bool isAnalyzing() const { return m_isAnalyzing; }
    bool isDecoding() const { return m_isDecoding; }
    // The words of the Restart tab: the analysis's own, else the source's.
    const Words& words() const { return m_analysis ? *m_analysis->words : m_source->words(); }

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
    std::shared_ptr<RestartSource> m_source;
    std::shared_ptr<Workspace> m_workspace;
    std::unique_ptr<SerialExecutor> m_executor;
};

}  // namespace lullwick

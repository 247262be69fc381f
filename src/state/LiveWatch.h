#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

#include "model/ChangeWatch.h"

namespace lullwick {

class AssertionsModel;

// Keeps the live reading current while the window is shown: a ChangeWatch waits on a
// thread of its own, and each sign of change refreshes the model once (a sign during a
// refresh brings one more after it); a reading that missed a source is read again soon.
// Nothing runs while it is not active: the window hidden or minimised, or a saved
// reading shown, which a refresh would replace.
class LiveWatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool watching READ watching NOTIFY watchingChanged)
    Q_PROPERTY(QStringList unwatched READ unwatched NOTIFY unwatchedChanged)

public:
    using Factory = std::function<std::unique_ptr<ChangeWatch>()>;

    LiveWatch(AssertionsModel* model, Factory makeWatch, QObject* parent = nullptr);
    ~LiveWatch() override;

    // Whether the window is on screen (shown and not minimised).
    void setWindowShown(bool shown);
    bool watching() const { return m_watch != nullptr; }
    // The sources the watch cannot follow just now, each with why; retried on their own.
    QStringList unwatched() const { return m_unwatched; }
    // How many refreshes the watch asked for, for tests and benchmarks.
    int refreshesAsked() const { return m_refreshesAsked; }

signals:
    void watchingChanged();
    void unwatchedChanged();

private:
    void update();
    void start();
    void stop();
    void onSign();
    void readAgainIfMissed();
    void setUnwatched(QStringList unwatched);

    AssertionsModel* m_model;
    Factory m_makeWatch;
    bool m_windowShown = false;
    std::unique_ptr<ChangeWatch> m_watch;
    std::thread m_thread;
    bool m_pending = false;
    // Readings in a row that missed a source, and the wait before the next unasked one.
    int m_missed = 0;
    QTimer m_reread;
    int m_refreshesAsked = 0;
    QStringList m_unwatched;
};

}  // namespace lullwick

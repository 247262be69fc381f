#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace lullwick {

// One request at a time, away from the interface thread: a pool with one thread.
class SerialExecutor {
public:
    SerialExecutor() { m_pool.setMaxThreadCount(1); }
    ~SerialExecutor() { m_pool.waitForDone(); }
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    template <typename F>
    auto run(F&& work) {
        return QtConcurrent::run(&m_pool, std::forward<F>(work));
    }

private:
    QThreadPool m_pool;
};

}  // namespace lullwick

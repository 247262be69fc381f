#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/ProcessRunner.h"
#include "base/Types.h"
#include "model/Workspace.h"

namespace lullwick::testing {

// A door a scripted run waits at until the test opens it.
class Gate {
public:
    void open();
    void wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// The canned answer to one command.
struct Scripted {
    Scripted() = default;
    Scripted(ProcessResult r, std::shared_ptr<Gate> g = nullptr,
             std::chrono::milliseconds d = std::chrono::milliseconds(0))
        : result(std::move(r)), gate(std::move(g)), delay(d) {}

    ProcessResult result;
    std::shared_ptr<Gate> gate;                  // wait here before answering
    std::chrono::milliseconds delay{0};          // then take this long
    std::function<void(const std::vector<std::string>&)> effect;  // e.g. write an output file
};

struct RunRecord {
    std::string executable;
    std::vector<std::string> arguments;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point end;
    std::thread::id thread;
    bool finished = false;
};

// Answers commands from a script keyed by executable and arguments (or by the
// executable alone), and keeps a record of every run: when, where, and whether two
// runs were ever under way at the same time.
class ScriptedRunner final : public ProcessRunner {
public:
    void script(const std::string& executable, const std::vector<std::string>& arguments,
                Scripted answer);
    void scriptAny(const std::string& executable, Scripted answer);

    ProcessResult run(const std::string& executable,
                      const std::vector<std::string>& arguments) override;

    std::vector<RunRecord> runs() const;
    int startedCount(const std::string& executable) const;
    int finishedCount(const std::string& executable) const;
    int maxConcurrent() const { return m_maxConcurrent.load(); }

private:
    static std::string key(const std::string& executable, const std::vector<std::string>& arguments);

    mutable std::mutex m_mutex;
    std::map<std::string, Scripted> m_script;
    std::vector<RunRecord> m_runs;
    std::atomic<int> m_active{0};
    std::atomic<int> m_maxConcurrent{0};
};

ProcessResult ok(std::string standardOutput);
ProcessResult exitWith(int status, std::string standardError);
ProcessResult cannotLaunch(std::string message);

// Every change signal of one object, in the order they fire, with the thread each
// fired on and what `describe` made of the object at that moment.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    struct Entry {
        std::string signal;
        std::string detail;
        QThread* thread = nullptr;
    };
    using Describe = std::function<std::string(const std::string& signal)>;

    explicit SignalRecorder(QObject* target, Describe describe = {});

    const std::vector<Entry>& entries() const { return m_entries; }
    // "signal:detail" per entry ("signal" alone without `describe`).
    std::vector<std::string> lines() const;
    void clear() { m_entries.clear(); }
    bool allOnThread(QThread* thread) const;

private slots:
    void fired();

private:
    Describe m_describe;
    std::vector<Entry> m_entries;
};

// Runs the event loop until `done` holds or the time is up; says whether it held.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Runs the event loop for a while, for checking that nothing more happens.
void pumpFor(std::chrono::milliseconds duration);

// Keeps a started coroutine and tells when it has ended.
class Running {
public:
    explicit Running(QCoro::Task<> task);
    bool done() const { return *m_done; }
    // Pumps until the coroutine has ended.
    bool finish(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    static QCoro::Task<> watch(QCoro::Task<> task, std::shared_ptr<bool> done);
    std::shared_ptr<bool> m_done;
    QCoro::Task<> m_watcher;
};

// A directory made with mkdtemp and removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name, const std::string& contents = {}) const;

private:
    std::string m_path;
};

// A clock that moves one second on per reading, so every reading is distinct.
std::function<Timestamp()> steppingClock(Timestamp start);
Timestamp fixedTime(long long secondsSinceEpoch);

// A desktop with a fixed list of applications; notes the thread that asked.
class FakeWorkspace final : public Workspace {
public:
    explicit FakeWorkspace(std::vector<WorkspaceApplication> apps) : m_apps(std::move(apps)) {}
    std::vector<WorkspaceApplication> runningApplications() const override;
    std::optional<std::string> mainBundleIdentifier() const override {
        return std::string(kLullwickBundleIdentifier);
    }
    std::vector<std::thread::id> callers() const;
    std::vector<std::chrono::steady_clock::time_point> callTimes() const;

private:
    std::vector<WorkspaceApplication> m_apps;
    mutable std::mutex m_mutex;
    mutable std::vector<std::thread::id> m_callers;
    mutable std::vector<std::chrono::steady_clock::time_point> m_callTimes;
};

}  // namespace lullwick::testing

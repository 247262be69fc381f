/*
 * Supplies fakes and helpers for tests: canned command answers, a signal log, event-loop pumping,
 * temporary directories and controllable clocks. ScriptedRunner looks up an answer, records the
 * run, then may block on a Gate, so a test can hold a command half-way and inspect the counts.
 * Running marks a flag when its coroutine ends, and finish() waits for that flag through
 * pumpUntil. State that several threads may reach, in the gate, the runner and the fake workspace,
 * is guarded by a mutex in each object.
 */
#include "TestSupport.h"

#include <QMetaMethod>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace lullwick::testing {

void Gate::open() {
    {
        // The flag changes under the mutex so that a waiter cannot test it, find it false and then
        // miss the notification. Nothing closes the gate again, so later waits return at once.
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_cv.notify_all();
}

void Gate::wait() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_open; });
}

std::string ScriptedRunner::key(const std::string& executable,
                                const std::vector<std::string>& arguments) {
    // The separator keeps argument boundaries: "ls" with "a" and "b" gives ls\x1fa\x1fb, distinct
    // from one argument "a b". Without arguments the key is the bare executable.
    std::string k = executable;
    for (const auto& argument : arguments) {
        k += '\x1f';
        k += argument;
    }
    return k;
}

void ScriptedRunner::script(const std::string& executable, const std::vector<std::string>& arguments,
                            Scripted answer) {
    std::lock_guard lock(m_mutex);
    m_script[key(executable, arguments)] = std::move(answer);
}

void ScriptedRunner::scriptAny(const std::string& executable, Scripted answer) {
    std::lock_guard lock(m_mutex);
    // The \x1e suffix keeps this fallback apart from the key of a command scripted with no
    // arguments.
    m_script[executable + '\x1e'] = std::move(answer);
}

ProcessResult ScriptedRunner::run(const std::string& executable,
                                  const std::vector<std::string>& arguments) {
    Scripted answer;
    std::size_t index = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_script.find(key(executable, arguments));
        // An exact match wins; the executable-wide answer is tried only after it.
        if (it == m_script.end()) it = m_script.find(executable + '\x1e');
        if (it != m_script.end()) {
            // Copied so the lock can be dropped before the gate, delay and effect; holding it
            // there would block other runs and the counting methods.
            answer = it->second;
        } else {
            answer.result = cannotLaunch("not scripted");
        }
        // An index rather than a reference, because other runs may grow the vector and move its
        // records meanwhile.
        index = m_runs.size();
        m_runs.push_back(RunRecord{executable, arguments, std::chrono::steady_clock::now(), {},
                                   std::this_thread::get_id(), false});
    }
    const int active = ++m_active;
    int seen = m_maxConcurrent.load();
    // Raises the maximum without a lock. A failed exchange reloads seen: with active 3 and seen 1,
    // if another run has stored 2, the loop retries against 2; if it has stored 3, the loop ends.
    while (active > seen && !m_maxConcurrent.compare_exchange_weak(seen, active)) {
    }

    if (answer.gate) answer.gate->wait();
    if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
    if (answer.effect) answer.effect(arguments);

    // Lowered before the record is marked finished, so a run started after this one is seen as
    // finished does not count as overlapping it.
    --m_active;
    {
        std::lock_guard lock(m_mutex);
        m_runs[index].end = std::chrono::steady_clock::now();
        m_runs[index].finished = true;
    }
    return answer.result;
}

std::vector<RunRecord> ScriptedRunner::runs() const {
    std::lock_guard lock(m_mutex);
    return m_runs;
}

int ScriptedRunner::startedCount(const std::string& executable) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& run : m_runs) n += run.executable == executable ? 1 : 0;
    return n;
}

int ScriptedRunner::finishedCount(const std::string& executable) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& run : m_runs) n += (run.executable == executable && run.finished) ? 1 : 0;
    return n;
}

ProcessResult ok(std::string standardOutput) {
    ProcessResult r;
    r.standardOutput = std::move(standardOutput);
    return r;
}

ProcessResult exitWith(int status, std::string standardError) {
    ProcessResult r;
    r.exitStatus = status;
    r.standardError = std::move(standardError);
    return r;
}

ProcessResult cannotLaunch(std::string message) {
    ProcessResult r;
    r.launchError = std::move(message);
    r.exitStatus = -1;
    return r;
}

SignalRecorder::SignalRecorder(QObject* target, Describe describe)
    : m_describe(std::move(describe)) {
    const QMetaObject* meta = target->metaObject();
    const int slot = metaObject()->indexOfSlot("fired()");
    // Only the target's own signals, not QObject's.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() != QMetaMethod::Signal) continue;
        // A direct connection runs fired() inside the emit, on the emitting thread, so the
        // recorded thread and detail belong to that moment.
        QMetaObject::connect(target, i, this, slot, Qt::DirectConnection);
    }
}

void SignalRecorder::fired() {
    // One slot serves every connected signal, so the name has to be looked up from the sender's
    // meta-object.
    const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
    Entry entry;
    entry.signal = signal.name().toStdString();
    entry.thread = QThread::currentThread();
    if (m_describe) entry.detail = m_describe(entry.signal);
    m_entries.push_back(std::move(entry));
}

std::vector<std::string> SignalRecorder::lines() const {
    std::vector<std::string> out;
    for (const auto& e : m_entries) out.push_back(m_describe ? e.signal + ":" + e.detail : e.signal);
    return out;
}

bool SignalRecorder::allOnThread(QThread* thread) const {
    for (const auto& e : m_entries) {
        if (e.thread != thread) return false;
    }
    return true;
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout.
    while (!done()) {
        if (timer.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Outside a running event loop, processEvents leaves deleteLater() requests pending; this
        // delivers them for all receivers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void pumpFor(std::chrono::milliseconds duration) {
    pumpUntil([] { return false; }, duration);
}

Running::Running(QCoro::Task<> task)
    : m_done(std::make_shared<bool>(false)), m_watcher(watch(std::move(task), m_done)) {}

// Static, with the flag passed by value: the coroutine frame owns its share and does not depend on
// the Running object's address.
QCoro::Task<> Running::watch(QCoro::Task<> task, std::shared_ptr<bool> done) {
    co_await task;
    *done = true;
}

bool Running::finish(std::chrono::milliseconds timeout) {
    return pumpUntil([this] { return done(); }, timeout);
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lullwick-state-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing from the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::file(const std::string& name, const std::string& contents) const {
    const std::string path = m_path + "/" + name;
    // The temporary stream closes at the end of this statement, so the contents are flushed before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

std::function<Timestamp()> steppingClock(Timestamp start) {
    // Copies of the returned function share this counter. From a start of 100 s the readings are
    // 100, 101, 102, whichever copy is called.
    auto ticks = std::make_shared<std::atomic<int>>(0);
    return [start, ticks] { return start + std::chrono::seconds(ticks->fetch_add(1)); };
}

Timestamp fixedTime(long long secondsSinceEpoch) {
    return Timestamp(std::chrono::seconds(secondsSinceEpoch));
}

std::vector<WorkspaceApplication> FakeWorkspace::runningApplications() const {
    std::lock_guard lock(m_mutex);
    // Both lists grow under one lock, so equal positions in callers() and callTimes() describe the
    // same call.
    m_callers.push_back(std::this_thread::get_id());
    m_callTimes.push_back(std::chrono::steady_clock::now());
    return m_apps;
}

std::vector<std::thread::id> FakeWorkspace::callers() const {
    std::lock_guard lock(m_mutex);
    return m_callers;
}

std::vector<std::chrono::steady_clock::time_point> FakeWorkspace::callTimes() const {
    std::lock_guard lock(m_mutex);
    return m_callTimes;
}

}  // namespace lullwick::testing

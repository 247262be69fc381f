#pragma once

#include <sys/types.h>

#include <memory>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/SignalCleanup.h"
#include "model/ChangeWatch.h"
#include "model/WatchInterrupt.h"

namespace lullwick {

// A watch on a tool that prints a line whenever something changes and runs until it is
// stopped (macOS's `pmset -g assertionslog`). Each burst of output is one sign; what it
// prints is read and dropped, so it holds no more than one buffer however long it runs.
// A tool that exits or cannot start is named and started again, after a wait that
// doubles up to `retryMost`.
class StreamedChangeWatch final : public ChangeWatch {
public:
    struct Options {
        std::string executable;
        std::vector<std::string> arguments;
        // How unwatched() says it: NAME, then `stopped`, or `cannotStart` with the system's words
        // in its "{reason}".
        std::string name;
        std::string stopped;
        std::string cannotStart;
        std::chrono::milliseconds settle{60};
        std::chrono::milliseconds retryFirst{1000};
        std::chrono::milliseconds retryMost{30000};
    };

    explicit StreamedChangeWatch(Options options);
    ~StreamedChangeWatch() override;
    StreamedChangeWatch(const StreamedChangeWatch&) = delete;
    StreamedChangeWatch& operator=(const StreamedChangeWatch&) = delete;

    Outcome waitForChange(std::chrono::milliseconds limit) override;
    void interrupt() noexcept override;
    std::vector<std::string> unwatched() const override;

    // The running tool's pid, for tests; -1 while none runs.
    pid_t toolPid() const { return m_pid; }

private:
    bool startTool();
    void endTool();
    void toolStopped(std::string why);

    Options m_options;
    WatchInterrupt m_interrupt;
    pid_t m_pid = -1;
    // A Ctrl+C or kill of Lullwick ends the tool too: it runs in a group of its own.
    std::unique_ptr<signalcleanup::ChildOnSignal> m_onSignal;
    int m_output = -1;
    std::optional<std::string> m_problem;
    std::chrono::steady_clock::time_point m_retryAt{};
    std::chrono::milliseconds m_retryDelay{0};
};

}  // namespace lullwick

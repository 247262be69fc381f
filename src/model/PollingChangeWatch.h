#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "model/ChangeWatch.h"

namespace lullwick {

// A watch for a source that sends no signs: every `interval` it says the reading may
// have changed, and the reader compares. The interrupt wakes it through a pipe.
class PollingChangeWatch final : public ChangeWatch {
public:
    explicit PollingChangeWatch(std::chrono::milliseconds interval);
    ~PollingChangeWatch() override;
    PollingChangeWatch(const PollingChangeWatch&) = delete;
    PollingChangeWatch& operator=(const PollingChangeWatch&) = delete;

    Outcome waitForChange(std::chrono::milliseconds limit) override;
    void interrupt() noexcept override;
    std::vector<std::string> unwatched() const override { return {}; }

private:
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_next;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_interrupted{false};
};

}  // namespace lullwick

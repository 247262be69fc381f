#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "model/ChangeWatch.h"

namespace lullwick::uitest {

// A live watch that signs a change whenever the test adds to `signs`: a test takes or lets
// go of a lock in its listing and then says so, as the system's own watch would.
class SignalledWatch final : public ChangeWatch {
public:
    explicit SignalledWatch(std::atomic<int>* signs) : m_signs(signs) {}
    Outcome waitForChange(std::chrono::milliseconds limit) override {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!m_interrupted && std::chrono::steady_clock::now() < end) {
            if (m_signs->exchange(0) > 0) return Outcome::changed;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_interrupted ? Outcome::interrupted : Outcome::quiet;
    }
    void interrupt() noexcept override { m_interrupted = true; }
    std::vector<std::string> unwatched() const override { return {}; }

private:
    std::atomic<int>* m_signs;
    std::atomic<bool> m_interrupted{false};
};

}  // namespace lullwick::uitest

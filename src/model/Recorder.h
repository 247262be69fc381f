#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <variant>

namespace lullwick {

// What `lullwick-report record` runs: a recorder that writes who holds sleep off, and
// each sleep and wake, to the system's log (recordformat names its entries), and tells
// the user what they would want to know, until it is stopped.
class Recorder {
public:
    struct Settings {
        // How long a holder may keep the computer awake while the session is idle before
        // the user is told; zero: never.
        std::chrono::seconds idleNotice{std::chrono::hours(2)};
    };

    virtual ~Recorder() = default;
    // Records until stop(). The exit status: 0 once stopped, 1 when it could not begin.
    virtual int run() = 0;
    // Ends the run under way. Safe from a signal handler.
    virtual void stop() noexcept = 0;
};

// A platform that keeps this record itself: what to tell the user instead.
struct NoRecorder {
    std::string why;
};

}  // namespace lullwick

#pragma once

#include <optional>
#include <string>

namespace lullwick {

// The history the recorder keeps, as the window offers it: whether it can be kept here,
// whether it is on, and the platform's texts for it.
struct HistorySwitchState {
    bool available = false;  // false: nothing to offer (no user manager, no service installed)
    bool on = false;
    // Shown text: the offer's title, what it says now, and its button.
    std::string title;
    std::string text;
    std::string action;

    bool operator==(const HistorySwitchState&) const = default;
};

// Turns the recorder's service on and off. Synchronous: the window calls it away from
// its interface thread.
class HistorySwitch {
public:
    virtual ~HistorySwitch() = default;
    virtual HistorySwitchState state() const = 0;
    // Turns it on (enabled and started) or off (stopped and disabled); why not, in a
    // sentence, when that failed.
    virtual std::optional<std::string> turn(bool on) = 0;
};

}  // namespace lullwick

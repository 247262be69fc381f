#pragma once

#include <chrono>
#include <string>

#include "model/HistorySwitch.h"

namespace lullwick::linuxrecord {

// The recorder's systemd user unit, through the user manager's D-Bus API on the session
// bus (what `systemctl --user enable --now` and `disable --now` do): on is enabled and
// started, off stopped and disabled; the state is the unit's ActiveState.
class LinuxHistorySwitch final : public HistorySwitch {
public:
    explicit LinuxHistorySwitch(std::string unit = "lullwick-record.service",
                                std::chrono::milliseconds callTimeout = std::chrono::milliseconds(5000))
        : m_unit(std::move(unit)), m_callTimeout(callTimeout) {}

    HistorySwitchState state() const override;
    std::optional<std::string> turn(bool on) override;

private:
    std::string m_unit;
    std::chrono::milliseconds m_callTimeout;
};

}  // namespace lullwick::linuxrecord

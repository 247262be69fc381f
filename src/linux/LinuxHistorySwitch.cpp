#include "linux/LinuxHistorySwitch.h"

#include "linux/RecordWords.h"
#include "linux/SdBus.h"

namespace lullwick::linuxrecord {

namespace words = recordwords;

namespace {

constexpr const char* kManagerName = "org.freedesktop.systemd1";
constexpr const char* kManagerPath = "/org/freedesktop/systemd1";
constexpr const char* kManager = "org.freedesktop.systemd1.Manager";
constexpr const char* kUnitInterface = "org.freedesktop.systemd1.Unit";

// A method call with its arguments appended by `append`; the bus's words when it failed.
template <typename Append>
std::optional<std::string> callManager(sd_bus* bus, std::uint64_t timeout, const char* member, Append append,
                                       linuxbus::MessageHandle* reply = nullptr) {
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_call(bus, &raw, kManagerName, kManagerPath, kManager, member);
    if (r < 0) return linuxbus::errnoText(r);
    linuxbus::MessageHandle request(raw);
    r = append(request.get());
    if (r < 0) return linuxbus::errnoText(r);
    linuxbus::ScopedError error;
    sd_bus_message* answer = nullptr;
    r = sd_bus_call(bus, request.get(), timeout, &error.error, &answer);
    if (r < 0) return error.error.message && *error.error.message ? std::string(error.error.message) : linuxbus::errnoText(r);
    if (reply) reply->reset(answer);
    else sd_bus_message_unref(answer);
    return std::nullopt;
}

}  // namespace

HistorySwitchState LinuxHistorySwitch::state() const {
    HistorySwitchState state;
    linuxbus::Connection connection = linuxbus::connectBus(false, m_callTimeout);
    if (!connection.bus) return state;
    sd_bus* bus = connection.bus.get();
    const std::uint64_t timeout = linuxbus::toUsec(m_callTimeout);
    // Installed: the user manager knows its file. Offered only then.
    linuxbus::Reply fileState = linuxbus::call(bus, timeout, kManagerName, kManagerPath, kManager, "GetUnitFileState",
                                               {m_unit.c_str()});
    if (!fileState) return state;
    linuxbus::Reply unit = linuxbus::call(bus, timeout, kManagerName, kManagerPath, kManager, "LoadUnit", {m_unit.c_str()});
    const char* path = nullptr;
    if (!unit || sd_bus_message_read_basic(unit.message.get(), 'o', &path) < 0 || !path) return state;
    linuxbus::Reply active = linuxbus::call(bus, timeout, kManagerName, path, linuxbus::kProperties, "Get",
                                            {kUnitInterface, "ActiveState"});
    const char* activeState = nullptr;
    if (!active || sd_bus_message_enter_container(active.message.get(), 'v', "s") < 0 ||
        sd_bus_message_read_basic(active.message.get(), 's', &activeState) < 0 || !activeState) {
        return state;
    }
    const std::string now(activeState);
    state.available = true;
    state.on = now == "active" || now == "activating" || now == "reloading";
    state.title = words::kHistoryTitle;
    state.text = state.on ? words::kHistoryOn : words::kHistoryOffer;
    state.action = state.on ? words::kHistoryTurnOff : words::kHistoryTurnOn;
    return state;
}

std::optional<std::string> LinuxHistorySwitch::turn(bool on) {
    linuxbus::Connection connection = linuxbus::connectBus(false, m_callTimeout);
    const auto failed = [](const std::string& why) { return std::string(words::kHistoryFailedPrefix) + why + "."; };
    if (!connection.bus) return failed(linuxbus::errnoText(connection.errnoValue));
    sd_bus* bus = connection.bus.get();
    const std::uint64_t timeout = linuxbus::toUsec(m_callTimeout);
    const char* unit = m_unit.c_str();
    const auto files = [unit](sd_bus_message* m, bool enable) {
        // For good, not this boot only; EnableUnitFiles also takes `force`, which is not wanted.
        return enable ? sd_bus_message_append(m, "asbb", 1, unit, 0, 0) : sd_bus_message_append(m, "asb", 1, unit, 0);
    };
    const auto job = [unit](sd_bus_message* m) { return sd_bus_message_append(m, "ss", unit, "replace"); };
    const auto nothing = [](sd_bus_message*) { return 0; };
    std::optional<std::string> problem;
    if (on) {
        problem = callManager(bus, timeout, "EnableUnitFiles", [&](sd_bus_message* m) { return files(m, true); });
        if (!problem) problem = callManager(bus, timeout, "Reload", nothing);
        if (!problem) problem = callManager(bus, timeout, "StartUnit", job);
    } else {
        problem = callManager(bus, timeout, "StopUnit", job);
        if (!problem) problem = callManager(bus, timeout, "DisableUnitFiles", [&](sd_bus_message* m) { return files(m, false); });
        if (!problem) problem = callManager(bus, timeout, "Reload", nothing);
    }
    if (problem) return failed(*problem);
    return std::nullopt;
}

}  // namespace lullwick::linuxrecord

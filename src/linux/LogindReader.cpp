#include "linux/ServiceReaders.h"

#include <cstring>
#include <string>
#include <string_view>

// logind: its inhibitor locks, sessions, settings and what it would allow.
namespace lullwick::linuxbus {

namespace {

using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
// The Manager properties of a reading, in the order they are listed.
constexpr const char* kLogindProperties[] = {
    "BlockInhibited",   "DelayInhibited",
    "InhibitDelayMaxUSec", "IdleAction",
    "IdleActionUSec",   "IdleHint",
    "HandleLidSwitch",  "HandleLidSwitchExternalPower",
    "HandleLidSwitchDocked", "HandlePowerKey",
    "HandleSuspendKey", "LidClosed",
    "OnExternalPower",  "ScheduledShutdown",
    "NCurrentSessions",
};

}  // namespace

void readLogind(SourceRead& source, linuxdesktop::LinuxReading& reading) {
    if (!source.hasOwner(kLogindName)) return;

    {
        MessageHandle reply = source.expect(kLogindName, kLogindPath, kLogindManager, "ListInhibitors", "a(ssssuu)");
        if (!reply) return;
        int r = sd_bus_message_enter_container(reply.get(), 'a', "(ssssuu)");
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        std::uint32_t uid = 0, pid = 0;
        while (r >= 0 && (r = sd_bus_message_read(reply.get(), "(ssssuu)", &what, &who, &why, &mode, &uid, &pid)) > 0) {
            reading.logindInhibitors.push_back({what, who, why, mode, uid, pid});
        }
        if (r < 0) return source.failRead("ListInhibitors", r);
    }
    {
        MessageHandle reply = source.expect(kLogindName, kLogindPath, kLogindManager, "ListSessions", "a(susso)");
        if (!reply) return;
        int r = sd_bus_message_enter_container(reply.get(), 'a', "(susso)");
        const char *id = nullptr, *user = nullptr, *seat = nullptr, *path = nullptr;
        std::uint32_t uid = 0;
        while (r >= 0 && (r = sd_bus_message_read(reply.get(), "(susso)", &id, &uid, &user, &seat, &path)) > 0) {
            reading.sessions.push_back({id, uid, user, seat, path});
        }
        if (r < 0) return source.failRead("ListSessions", r);
    }
    // Each property alone: an older logind, or another implementation, lacks some, and
    // a missing one is simply left out. Only a timeout or a lost bus ends the source.
    for (const char* name : kLogindProperties) {
        Reply reply = source.ask(kLogindName, kLogindPath, kProperties, "Get", {kLogindManager, name});
        if (!reply) {
            if (reply.timedOutOrLost()) return source.failCall(std::string("Get ") + name, reply);
            continue;
        }
        if (auto value = variantText(reply.message.get())) reading.logindProperties.push_back({name, std::move(*value)});
    }
    for (auto [member, answer] : {std::pair{"CanReboot", &reading.canReboot}, std::pair{"CanSuspend", &reading.canSuspend}}) {
        Reply reply = source.ask(kLogindName, kLogindPath, kLogindManager, member);
        if (!reply) {
            if (reply.timedOutOrLost()) return source.failCall(member, reply);
            continue;
        }
        if (signatureOf(reply.message.get()) == "s") *answer = readString(reply.message.get());
    }
}

}  // namespace lullwick::linuxbus

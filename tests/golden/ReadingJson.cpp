#include "ReadingJson.h"

#include <chrono>

namespace nlohmann {

template <typename T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& value) {
        if (value) {
            j = *value;
        } else {
            j = nullptr;
        }
    }
    static void from_json(const json& j, std::optional<T>& value) {
        if (j.is_null()) {
            value.reset();
        } else {
            value = j.get<T>();
        }
    }
};

// A time as whole seconds since 1970, as capturedAt is written.
template <>
struct adl_serializer<lullwick::Timestamp> {
    static void to_json(json& j, const lullwick::Timestamp& value) {
        j = std::chrono::duration_cast<std::chrono::seconds>(value.time_since_epoch()).count();
    }
    static void from_json(const json& j, lullwick::Timestamp& value) {
        value = lullwick::Timestamp(std::chrono::seconds(j.get<std::int64_t>()));
    }
};

}  // namespace nlohmann

namespace lullwick::linuxdesktop {

NLOHMANN_JSON_SERIALIZE_ENUM(SourceId, {{SourceId::logind, "logind"},
                                        {SourceId::gnomeSession, "gnomeSession"},
                                        {SourceId::kdePowerDevil, "kdePowerDevil"}})
NLOHMANN_JSON_SERIALIZE_ENUM(SourceStatus::State, {{SourceStatus::State::read, "read"},
                                                   {SourceStatus::State::absent, "absent"},
                                                   {SourceStatus::State::failed, "failed"}})
NLOHMANN_JSON_SERIALIZE_ENUM(KdeShape, {{KdeShape::none, "none"},
                                        {KdeShape::plasma5, "plasma5"},
                                        {KdeShape::plasma6, "plasma6"}})

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SourceStatus, id, state, detail)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LogindInhibitor, what, who, why, mode, uid, pid)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GnomeInhibitor, objectPath, appId, reason, flags)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(KdeInhibition, app, reason, flags, active, what, mode, allowed)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LogindSession, id, uid, user, seat, objectPath)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LogindProperty, name, value)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RunningProcess, comm, desktopId, displayName, uid, startedAt, parentPid,
                                                parentComm)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LockFacts, takenAt, holderGone, holders)

// Keys of JSON objects are strings, so the pid and uid maps are written as objects with
// decimal keys.
template <typename Value>
std::map<std::uint32_t, Value> numberKeyed(const nlohmann::json& j) {
    std::map<std::uint32_t, Value> out;
    for (const auto& [key, value] : j.items()) {
        out.emplace(static_cast<std::uint32_t>(std::stoul(key)), value.template get<Value>());
    }
    return out;
}

void from_json(const nlohmann::json& j, LinuxReading& reading) {
    reading.capturedAt = Timestamp(std::chrono::seconds(j.value("capturedAt", std::int64_t{0})));
    reading.sources = j.value("sources", reading.sources);
    reading.systemBusError = j.value("systemBusError", reading.systemBusError);
    reading.sessionBusError = j.value("sessionBusError", reading.sessionBusError);
    reading.logindInhibitors = j.value("logindInhibitors", reading.logindInhibitors);
    reading.lockFacts = j.value("lockFacts", reading.lockFacts);
    reading.logindProperties = j.value("logindProperties", reading.logindProperties);
    reading.canReboot = j.value("canReboot", reading.canReboot);
    reading.canSuspend = j.value("canSuspend", reading.canSuspend);
    reading.sessions = j.value("sessions", reading.sessions);
    reading.gnomeInhibitors = j.value("gnomeInhibitors", reading.gnomeInhibitors);
    reading.kdeShape = j.value("kdeShape", reading.kdeShape);
    reading.kdeInhibitions = j.value("kdeInhibitions", reading.kdeInhibitions);
    reading.kdeHeldPolicies = j.value("kdeHeldPolicies", reading.kdeHeldPolicies);
    if (j.contains("processes")) reading.processes = numberKeyed<RunningProcess>(j.at("processes"));
    reading.appDisplayNames = j.value("appDisplayNames", reading.appDisplayNames);
    if (j.contains("userNames")) reading.userNames = numberKeyed<std::string>(j.at("userNames"));
    reading.ownUid = j.value("ownUid", reading.ownUid);
}

}  // namespace lullwick::linuxdesktop

namespace lullwick::linuxrestart {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LockHolder, lockFile, kind, access, pid, comm, commandLine, waiters,
                                                parentPid, parentComm)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PackageLockScan, locksReadable, locksError, holders, absentFiles,
                                                unparsedLines)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RestartFiles, systemUpdatePresent, systemUpdateTarget,
                                                preparedUpdatePresent, preparedPackages, rebootRequired,
                                                rebootPackages, rebootPackagesTruncated, unreadable)

}  // namespace lullwick::linuxrestart

namespace lullwick {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RunningAppInfo, name, bundleID, pid)

}  // namespace lullwick

namespace lullwick::testing {

LinuxCase linuxCaseFromJson(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text);
    LinuxCase out;
    out.reading = j.value("reading", out.reading);
    out.packageLocks = j.value("packageLocks", out.packageLocks);
    out.files = j.value("files", out.files);
    out.runningApps = j.value("runningApps", out.runningApps);
    return out;
}

}  // namespace lullwick::testing

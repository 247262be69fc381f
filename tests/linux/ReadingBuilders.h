#pragma once

#include <chrono>
#include <utility>
#include <vector>

#include "linux/LinuxReading.h"

// Hand-made Linux readings, shaped like what logind, GNOME and KDE really answer.
namespace lullwick::testing {

using linuxdesktop::GnomeInhibitor;
using linuxdesktop::KdeInhibition;
using linuxdesktop::KdeShape;
using linuxdesktop::LinuxReading;
using linuxdesktop::LogindInhibitor;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

inline Timestamp readingTime() { return Timestamp(std::chrono::seconds(1797501766)); }  // 2026-12-17 10:02:46 UTC

// logind read, the desktop sources as given.
inline LinuxReading baseReading(SourceStatus::State gnome = SourceStatus::State::absent,
                                SourceStatus::State kde = SourceStatus::State::absent) {
    LinuxReading reading;
    reading.capturedAt = readingTime();
    reading.sources = {{SourceId::logind, SourceStatus::State::read, ""},
                       {SourceId::gnomeSession, gnome, ""},
                       {SourceId::kdePowerDevil, kde, ""}};
    reading.ownUid = 1000;
    reading.userNames = {{0, "root"}, {1000, "alice"}, {1001, "bob"}};
    return reading;
}

// Every logind lock of the reading taken `ago` before it was read, as logind's files say.
inline void takenBefore(LinuxReading& reading, std::chrono::seconds ago) {
    reading.lockFacts.assign(reading.logindInhibitors.size(), {readingTime() - ago, false, {}});
}

// A GNOME laptop playing a video in Firefox, with its usual helpers and one root lock;
// logind's locks were taken an hour, two minutes and three seconds before.
inline LinuxReading gnomeLaptop() {
    LinuxReading reading = baseReading(SourceStatus::State::read);
    reading.logindInhibitors = {
        {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 812},
        {"sleep", "GNOME Shell", "GNOME needs to lock the screen", "delay", 1000, 1710},
        {"handle-power-key:handle-suspend-key:handle-hibernate-key", "alice", "GNOME handling keypresses", "block",
         1000, 1822},
        {"sleep:idle", "alice", "user session inhibited", "block", 1000, 1650},
        {"shutdown:sleep", "PackageKit", "Package Update in Progress", "block", 0, 2231},
    };
    reading.processes = {{812, {"NetworkManager", std::nullopt, std::nullopt, 0}},
                         {1710, {"gnome-shell", std::nullopt, std::nullopt, 1000}},
                         {1822, {"gsd-media-keys", std::nullopt, std::nullopt, 1000}},
                         {2231, {"packagekitd", std::nullopt, std::nullopt, 0}}};
    takenBefore(reading, std::chrono::hours(1) + std::chrono::minutes(2) + std::chrono::seconds(3));
    reading.gnomeInhibitors = {{"/org/gnome/SessionManager/Inhibitor1", "firefox", "video-playing", 8}};
    reading.appDisplayNames = {{"firefox", "Firefox"}};
    reading.logindProperties = {{"BlockInhibited", "handle-power-key:handle-suspend-key:handle-hibernate-key:sleep:idle:shutdown"},
                                {"DelayInhibited", "sleep"},
                                {"InhibitDelayMaxUSec", "5000000"}};
    return reading;
}

}  // namespace lullwick::testing

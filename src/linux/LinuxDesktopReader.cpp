#include "linux/LinuxDesktopReader.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "base/Sentence.h"

#include "linux/LockReferences.h"
#include "linux/ProcessAttribution.h"
#include "linux/LinuxWords.h"
#include "linux/ServiceReaders.h"

namespace lullwick::linuxbus {

using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;

LinuxDesktopReader::LinuxDesktopReader(ReaderOptions options) : m_options(std::move(options)) {}

linuxdesktop::LinuxReading LinuxDesktopReader::read() const {
    using linuxdesktop::LinuxReading;
    LinuxReading reading;
    reading.capturedAt = std::chrono::system_clock::now();
    reading.ownUid = static_cast<std::uint32_t>(::getuid());
    const std::uint64_t timeoutUsec = toUsec(m_options.callTimeout);
    const auto deadline = std::chrono::steady_clock::now() + m_options.readingTimeLimit;

    auto makeSource = [&](SourceId id, sd_bus* bus) {
        SourceRead source;
        source.status.id = id;
        source.status.state = SourceStatus::State::read;
        source.bus = bus;
        source.timeoutUsec = timeoutUsec;
        source.deadline = deadline;
        source.timeLimit = m_options.readingTimeLimit;
        return source;
    };
    // A source that did not answer properly contributes nothing but its status.
    auto finish = [&](SourceRead& source, auto&& clear) {
        if (source.failed()) clear();
        reading.sources.push_back(source.status);
    };

    try {
        {
            Connection system = connectBus(true, m_options.callTimeout);
            SourceRead logind = makeSource(SourceId::logind, system.bus.get());
            if (!system.bus) {
                reading.systemBusError = linuxwords::busUnreachable(true, system.errnoValue);
                logind.fail(*reading.systemBusError);
            } else {
                readLogind(logind, reading);
            }
            finish(logind, [&] {
                reading.logindInhibitors.clear();
                reading.sessions.clear();
                reading.logindProperties.clear();
                reading.canReboot.reset();
                reading.canSuspend.reset();
            });
        }
        {
            Connection session = connectBus(false, m_options.callTimeout);
            SourceRead gnome = makeSource(SourceId::gnomeSession, session.bus.get());
            SourceRead kde = makeSource(SourceId::kdePowerDevil, session.bus.get());
            if (!session.bus) {
                reading.sessionBusError = linuxwords::busUnreachable(false, session.errnoValue);
                gnome.status.state = SourceStatus::State::absent;
                kde.status.state = SourceStatus::State::absent;
            } else {
                readGnome(gnome, reading);
                readKde(kde, reading);
            }
            finish(gnome, [&] { reading.gnomeInhibitors.clear(); });
            finish(kde, [&] { reading.kdeInhibitions.clear(); });
        }
    } catch (const std::exception& error) {
        // Only memory exhaustion can land here; keep the promise of never throwing.
        reading.sources.clear();
        for (SourceId id : {SourceId::logind, SourceId::gnomeSession, SourceId::kdePowerDevil}) {
            reading.sources.push_back({id, SourceStatus::State::failed, error.what()});
        }
        return reading;
    }

    try {
        std::vector<std::filesystem::path> dirs = m_options.applicationDirs;
        if (dirs.empty()) {
            dirs = defaultApplicationDirs();
            // Flatpak's exports, where the session didn't put them on XDG_DATA_DIRS.
            for (std::filesystem::path& dir : flatpakApplicationDirs()) {
                if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
            }
        }
        DesktopNames names(std::move(dirs), m_options.nameKeys.empty() ? nameKeysFromEnvironment() : m_options.nameKeys);
        attachLockReferences(reading, m_options.inhibitDir, m_options.procRoot);
        const std::optional<std::string> procStat = readSmallFile(m_options.procRoot / "stat", 1024 * 1024);
        const std::optional<Timestamp> boot = procStat ? bootTime(*procStat) : std::nullopt;
        const long ticks = ::sysconf(_SC_CLK_TCK);
        const auto addProcess = [&](std::uint32_t pid) {
            if (pid == 0 || reading.processes.count(pid)) return;
            linuxdesktop::RunningProcess facts = readRunningProcess(m_options.procRoot, pid, names);
            if (auto stat = readSmallFile(m_options.procRoot / std::to_string(pid) / "stat", 4096)) {
                if (boot) facts.startedAt = processStart(*stat, *boot, ticks);
                facts.parentPid = processParent(*stat);
                if (facts.parentPid) {
                    if (auto comm = readSmallFile(m_options.procRoot / std::to_string(*facts.parentPid) / "comm", 256)) {
                        if (!comm->empty() && comm->back() == '\n') comm->pop_back();
                        if (!comm->empty()) facts.parentComm = std::move(*comm);
                    }
                }
            }
            reading.processes.emplace(pid, std::move(facts));
        };
        std::set<std::uint32_t> uids{reading.ownUid};
        for (const auto& row : reading.logindInhibitors) {
            uids.insert(row.uid);
            addProcess(row.pid);
        }
        for (const auto& facts : reading.lockFacts) {
            for (std::uint32_t holder : facts.holders) addProcess(holder);
        }
        for (const auto& session : reading.sessions) uids.insert(session.uid);
        for (const auto& [pid, facts] : reading.processes) {
            if (facts.uid) uids.insert(*facts.uid);
        }
        for (std::uint32_t uid : uids) {
            if (auto name = userName(uid)) reading.userNames.emplace(uid, std::move(*name));
        }
        auto resolveApp = [&](const std::string& appId) {
            if (appId.empty() || reading.appDisplayNames.count(appId)) return;
            if (auto name = names.appName(appId)) {
                reading.appDisplayNames.emplace(
                    appId, name->flatpak ? text::filled(linuxwords::kFlatpakApp, {{"name", name->name}}) : name->name);
            }
        };
        for (const auto& inhibitor : reading.gnomeInhibitors) resolveApp(inhibitor.appId);
        for (const auto& inhibition : reading.kdeInhibitions) resolveApp(inhibition.app);
    } catch (const std::exception&) {
        // Names are a help, not the reading: without them the rows still stand.
    }
    return reading;
}

}  // namespace lullwick::linuxbus

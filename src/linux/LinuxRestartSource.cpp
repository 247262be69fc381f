#include "linux/LinuxRestartSource.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "linux/LinuxRestartRanking.h"
#include "linux/LinuxRestartWords.h"
#include "linux/LinuxWords.h"
#include "linux/ProcessAttribution.h"
#include "linux/RestartFiles.h"

namespace lullwick {

namespace {

namespace words = linuxrestart::words;
using linuxrestart::JournalAccess;
using linuxrestart::PreviousShutdown;

bool isShutdownCard(const RestartFinding& finding) { return finding.source == words::kShutdownSource; }

// The card before its record is read: whether the journal can be read at all, and how
// to get access when it can't.
RestartFinding cardBeforeReading(const PreviousShutdown& probe) {
    const bool readable = probe.access == JournalAccess::read;
    std::string status = readable ? std::string(words::kJournalReadable) : linuxrestart::previousShutdownStatus(probe);
    return RestartFinding::make(RestartSeverity::info, std::string(words::kShutdownSource),
                                std::string(words::kShutdownCardTitle), std::move(status), probe.advice);
}

// The card once read: the slow stops as a possible finding, or the plain status.
std::vector<RestartFinding> cardAfterReading(const PreviousShutdown& shutdown,
                                             const std::map<std::uint32_t, std::string>& userNames) {
    std::vector<RestartFinding> findings = linuxrestart::previousShutdownFindings(shutdown, userNames);
    if (!findings.empty()) return findings;
    return {RestartFinding::make(RestartSeverity::info, std::string(words::kShutdownSource),
                                 std::string(words::kShutdownCardTitle),
                                 linuxrestart::previousShutdownStatus(shutdown), shutdown.advice)};
}

}  // namespace

LinuxRestartSource::LinuxRestartSource() : LinuxRestartSource(Options{}) {}

LinuxRestartSource::LinuxRestartSource(Options options)
    : m_options(std::move(options)), m_reader(m_options.reader) {
    if (!m_options.runner) m_options.runner = defaultProcessRunner();
    if (m_options.journal.loginName.empty()) m_options.journal.loginName = linuxrestart::currentLoginName();
}

const Words& LinuxRestartSource::words() const { return linuxWords(); }

RestartAnalysis LinuxRestartSource::analyze(const std::optional<AssertionsSnapshot>&,
                                            const std::vector<RunningAppInfo>& runningApps) const {
    linuxrestart::LinuxRestartEvidence evidence;
    evidence.reading = m_reader.read();
    evidence.packageLocks = linuxrestart::scanPackageLocks(m_options.packageLocks);
    evidence.files = linuxrestart::readRestartFiles(m_options.filesRoot);
    evidence.runningApps = runningApps;

    RestartAnalysis analysis;
    analysis.words = &linuxWords();
    analysis.ranAt = std::chrono::system_clock::now();
    analysis.findings = linuxrestart::rankLinuxRestart(evidence);
    analysis.someEvidenceUnseen = !linuxrestart::unseenEvidence(evidence).empty();

    // A short read tells whether the previous boot's journal is there and readable.
    linuxrestart::JournalQuery probe = m_options.journal;
    probe.maxEntries = 1;
    probe.timeLimit = m_options.probeTimeLimit;
    analysis.findings.push_back(cardBeforeReading(linuxrestart::readPreviousShutdown(*m_options.runner, probe)));
    rankBySeverity(analysis.findings);
    return analysis;
}

RestartAnalysis LinuxRestartSource::readPreviousShutdown(const RestartAnalysis& analysis) const {
    const PreviousShutdown shutdown = linuxrestart::readPreviousShutdown(*m_options.runner, m_options.journal);
    // User units are named with their user's login name.
    std::map<std::uint32_t, std::string> userNames;
    for (const auto* list : {&shutdown.record.stops, &shutdown.record.unfinished, &shutdown.record.timedOut}) {
        for (const linuxrestart::UnitStop& stop : *list) {
            if (!stop.userUid || userNames.count(*stop.userUid)) continue;
            if (auto name = linuxbus::userName(*stop.userUid)) userNames.emplace(*stop.userUid, std::move(*name));
        }
    }

    RestartAnalysis updated = analysis;
    std::erase_if(updated.findings, isShutdownCard);
    for (RestartFinding& finding : cardAfterReading(shutdown, userNames)) {
        updated.findings.push_back(std::move(finding));
    }
    rankBySeverity(updated.findings);
    updated.decodedStallProcess = linuxrestart::previousShutdownStatus(shutdown);
    return updated;
}

}  // namespace lullwick

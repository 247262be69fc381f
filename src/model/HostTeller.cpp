#include "model/HistoryTelling.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One machine's record walked in order: each event opens, closes or settles a finding,
// puts a mark on the timeline and moves the machine from one state to the next.
namespace lullwick {

namespace {

// The lid or a key seen this close to a wake is what woke it.
constexpr Seconds kWakeCauseWindow{10};
// A second refusal for the same holder this soon after the first is the same night's.
constexpr Seconds kSameRefusal{5 * 60};
// Several lines of one failed sleep come within moments of each other.
constexpr Seconds kSameFailure{5};

class HostTeller {
public:
    HostTeller(const HistoryReading& reading, const HistoryHost& host, Timestamp from, Timestamp to)
        : m_from(from), m_to(to) {
        m_story.host = host;
        for (const HistoryEvent& e : reading.events) {
            if (e.host != host.id || e.at > to) continue;
            // Locks taken before the span are held at its start.
            const bool lock = e.kind == HistoryEventKind::lockTaken || e.kind == HistoryEventKind::lockReleased;
            if (e.at >= from) {
                m_events.push_back(&e);
            } else if (lock) {
                m_before.push_back(&e);
            }
        }
    }

    HostStory tell() {
        for (const HistoryEvent* e : m_before) {
            if (e->kind == HistoryEventKind::lockTaken) m_locks[e->lockId] = e;
            if (e->kind == HistoryEventKind::lockReleased) m_locks.erase(e->lockId);
        }
        start();
        for (const HistoryEvent* e : m_events) handle(*e);
        finish();
        return std::move(m_story);
    }

private:
    struct Trigger {
        HistoryTrigger kind;
        Timestamp at;
        std::string detail;
        std::string message;
    };
    struct PendingWake {
        Timestamp at;
        std::string reason;
        std::string message;
    };

    void start() {
        const std::optional<Timestamp>& first = m_story.host.firstEntry;
        HistoryState initial = HistoryState::awake;
        // The first event of the span tells whether it began asleep: a wake first, it
        // did; a start first, it was off. Locks come and go in sleep too and tell nothing.
        for (const HistoryEvent* e : m_events) {
            if (e->kind == HistoryEventKind::lockTaken || e->kind == HistoryEventKind::lockReleased) continue;
            if (e->kind == HistoryEventKind::wokeUp || e->kind == HistoryEventKind::darkWake) initial = HistoryState::asleep;
            if (e->kind == HistoryEventKind::bootStarted) initial = HistoryState::off;
            break;
        }
        m_stateSince = m_from;
        if (first && *first > m_from) {
            m_story.recordBegins = *first;
            m_state = HistoryState::off;
            setState(initial == HistoryState::off ? HistoryState::off : initial, std::min(*first, m_to));
        } else {
            m_state = initial;
        }
        if (m_state == HistoryState::asleep) openSleep(m_stateSince, {}, {});
    }

    void setState(HistoryState next, Timestamp at) {
        if (next == m_state) return;
        if (at > m_stateSince) m_raw.push_back({m_stateSince, at, m_state});
        m_state = next;
        m_stateSince = std::max(m_stateSince, at);
    }

    void mark(HistoryMarkKind kind, Timestamp at) { m_story.marks.push_back({at, kind}); }

    HistoryFinding& add(HistoryFindingKind kind, Timestamp at) {
        HistoryFinding finding;
        finding.kind = kind;
        finding.at = at;
        m_story.findings.push_back(std::move(finding));
        return m_story.findings.back();
    }

    void openSleep(Timestamp at, const std::string& mode, const std::string& message) {
        HistoryFinding& f = add(HistoryFindingKind::slept, at);
        f.detail = mode;
        if (!message.empty()) f.evidence.push_back(message);
        m_sleep = m_story.findings.size() - 1;
    }

    void closeSleep(Timestamp at, const std::string& reason, const std::string& message) {
        if (!m_sleep) return;
        HistoryFinding& f = m_story.findings[*m_sleep];
        f.until = at;
        f.duration = between(f.at, at);
        f.reason = reason;
        f.wakeCause = reason.empty() ? HistoryWakeCause::unknown : HistoryWakeCause::recorded;
        if (!message.empty()) f.evidence.push_back(message);
        m_lastWokenSleep = m_sleep;
        m_sleep.reset();
    }

    // A wake becomes full, or turns out brief, with what comes after it.
    void settleWake(const HistoryEvent* next) {
        if (!m_wake) return;
        const PendingWake wake = *m_wake;
        if (next != nullptr && next->kind == HistoryEventKind::sleepStarted && next->at - wake.at <= kBriefWake) {
            HistoryFinding& brief = add(HistoryFindingKind::briefWake, wake.at);
            brief.duration = between(wake.at, next->at);
            brief.until = next->at;
            brief.reason = wake.reason;
            brief.wakeCause = wake.reason.empty() ? HistoryWakeCause::unknown : HistoryWakeCause::recorded;
            if (!wake.message.empty()) brief.evidence.push_back(wake.message);
            mark(HistoryMarkKind::briefWake, wake.at);
            if (m_sleep) ++m_story.findings[*m_sleep].briefWakes;
            // The sleep that follows goes on with the one it broke.
            m_brief = m_story.findings.size() - 1;
            m_wake.reset();
            return;
        }
        if (next != nullptr && next->at - wake.at <= kBriefWake && next->kind != HistoryEventKind::lidOpened &&
            next->kind != HistoryEventKind::sleepKey && next->kind != HistoryEventKind::bootStarted) {
            return;  // not yet known
        }
        closeSleep(wake.at, wake.reason, wake.message);
        mark(HistoryMarkKind::wake, wake.at);
        m_wake.reset();
    }

    // What woke the sleep just closed, where the record did not say.
    void causeNearWake(const HistoryEvent& e, HistoryWakeCause cause) {
        if (!m_lastWokenSleep) return;
        HistoryFinding& f = m_story.findings[*m_lastWokenSleep];
        if (f.wakeCause != HistoryWakeCause::unknown || !f.until) return;
        const auto gap = e.at > *f.until ? e.at - *f.until : *f.until - e.at;
        if (gap <= kWakeCauseWindow) {
            f.wakeCause = cause;
            if (cause == HistoryWakeCause::key) f.reason = e.detail;
        }
    }

    // An ask to sleep that nothing answered in time: it stayed awake, and the record
    // does not say who held it.
    void resolveTrigger(Timestamp now, bool force) {
        if (!m_trigger) return;
        if (!force && now - m_trigger->at <= kSleepAnswer) return;
        if (m_state != HistoryState::asleep && now - m_trigger->at > kSleepAnswer) {
            HistoryFinding& f = add(HistoryFindingKind::didNotSleep, m_trigger->at);
            f.trigger = m_trigger->kind;
            f.detail = m_trigger->detail;
            f.until = now;
            f.duration = between(m_trigger->at, now);
            if (!m_trigger->message.empty()) f.evidence.push_back(m_trigger->message);
            m_story.holderUnknown = true;
            m_held.emplace_back(m_trigger->at, now);
        }
        m_trigger.reset();
    }

    void endRefusalHold(Timestamp at) {
        if (!m_refusedSince) return;
        m_held.emplace_back(*m_refusedSince, at);
        if (m_refusal) {
            HistoryFinding& f = m_story.findings[*m_refusal];
            f.until = at;
            f.duration = between(f.at, at);
        }
        m_refusedSince.reset();
        m_refusal.reset();
    }

    void finishShutdown(std::optional<Timestamp> bootEnd) {
        if (!m_shutdown) return;
        HistoryFinding& f = m_story.findings[*m_shutdown];
        const Timestamp end = bootEnd.value_or(m_lastOfShutdownBoot);
        f.until = end;
        f.duration = between(f.at, end);
        nameSlowestUnit(f, m_units, end);
        m_units.clear();
        m_shutdown.reset();
    }

    std::optional<Timestamp> bootEnd(const std::string& boot) const {
        for (const auto& [id, end] : m_story.host.bootEnds) {
            if (id == boot) return end;
        }
        return std::nullopt;
    }

    // The boot of `e` follows another: the machine was off in between.
    void changeBoot(const HistoryEvent& e) {
        if (e.boot.empty() || e.boot == m_boot) return;
        if (!m_boot.empty()) {
            const std::optional<Timestamp> end = bootEnd(m_boot);
            const Timestamp off = std::min(end.value_or(m_lastOfBoot), e.at);
            settleWake(nullptr);
            resolveTrigger(off, true);
            endRefusalHold(off);
            closeSleep(off, {}, {});
            finishShutdown(off);
            setState(HistoryState::off, off);
        }
        m_boot = e.boot;
    }

    void handle(const HistoryEvent& e) {
        changeBoot(e);
        settleWake(&e);
        if (e.kind != HistoryEventKind::sleepRefused) resolveTrigger(e.at, false);

        switch (e.kind) {
            case HistoryEventKind::bootStarted:
                setState(HistoryState::awake, e.at);
                add(HistoryFindingKind::booted, e.at).evidence.push_back(e.message);
                mark(HistoryMarkKind::boot, e.at);
                break;
            case HistoryEventKind::sleepStarted:
                endRefusalHold(e.at);
                if (m_trigger) m_trigger.reset();
                if (m_brief) {
                    HistoryFinding& brief = m_story.findings[*m_brief];
                    brief.until = e.at;
                    brief.duration = between(brief.at, e.at);
                    m_brief.reset();
                } else if (m_state != HistoryState::asleep) {
                    openSleep(e.at, e.detail, e.message);
                }
                setState(HistoryState::asleep, e.at);
                break;
            case HistoryEventKind::wokeUp:
                if (m_brief) {
                    // The dark wake became a full one: the sleep ended when it began.
                    const Timestamp began = m_story.findings[*m_brief].at;
                    m_story.findings.erase(m_story.findings.begin() + static_cast<std::ptrdiff_t>(*m_brief));
                    m_story.marks.pop_back();
                    m_brief.reset();
                    if (m_sleep) --m_story.findings[*m_sleep].briefWakes;
                    closeSleep(began, e.detail, e.message);
                    mark(HistoryMarkKind::wake, began);
                } else if (m_state == HistoryState::asleep) {
                    m_wake = PendingWake{e.at, e.detail, e.message};
                    setState(HistoryState::awake, e.at);
                } else {
                    // Awake already, in the dark: a full wake means the user is back.
                    endRefusalHold(e.at);
                }
                break;
            case HistoryEventKind::darkWake:
                if (m_state == HistoryState::asleep && !m_brief) {
                    HistoryFinding& brief = add(HistoryFindingKind::briefWake, e.at);
                    brief.reason = e.detail;
                    brief.wakeCause = e.detail.empty() ? HistoryWakeCause::unknown : HistoryWakeCause::recorded;
                    brief.evidence.push_back(e.message);
                    m_brief = m_story.findings.size() - 1;
                    if (m_sleep) ++m_story.findings[*m_sleep].briefWakes;
                    mark(HistoryMarkKind::briefWake, e.at);
                    setState(HistoryState::awake, e.at);
                }
                break;
            case HistoryEventKind::sleepFailed:
                failed(e);
                break;
            case HistoryEventKind::lidClosed:
                mark(HistoryMarkKind::lidClosed, e.at);
                if (m_state != HistoryState::asleep) m_trigger = Trigger{HistoryTrigger::lid, e.at, {}, e.message};
                break;
            case HistoryEventKind::lidOpened:
                mark(HistoryMarkKind::lidOpened, e.at);
                causeNearWake(e, HistoryWakeCause::lid);
                m_trigger.reset();
                endRefusalHold(e.at);
                break;
            case HistoryEventKind::sleepKey:
                causeNearWake(e, HistoryWakeCause::key);
                if (m_state != HistoryState::asleep) m_trigger = Trigger{HistoryTrigger::key, e.at, e.detail, e.message};
                break;
            case HistoryEventKind::sleepRequested:
                if (!m_trigger && m_state != HistoryState::asleep) {
                    m_trigger = Trigger{HistoryTrigger::request, e.at, e.detail, e.message};
                }
                break;
            case HistoryEventKind::idleReached:
                if (!m_trigger && m_state != HistoryState::asleep) m_trigger = Trigger{HistoryTrigger::idle, e.at, {}, e.message};
                break;
            case HistoryEventKind::sleepRefused:
                refused(e);
                break;
            case HistoryEventKind::delayLockTimeout: {
                HistoryFinding& f = add(HistoryFindingKind::delayLock, e.at);
                f.holder = e.holder;
                f.evidence.push_back(e.message);
                break;
            }
            case HistoryEventKind::shutdownStarted: {
                finishShutdown(std::nullopt);
                endRefusalHold(e.at);
                m_trigger.reset();
                HistoryFinding& f = add(HistoryFindingKind::shutdown, e.at);
                f.detail = e.detail;
                f.evidence.push_back(e.message);
                m_shutdown = m_story.findings.size() - 1;
                m_shutdownBoot = e.boot;
                mark(HistoryMarkKind::shutdown, e.at);
                break;
            }
            case HistoryEventKind::unitStopping:
                if (m_shutdown && e.boot == m_shutdownBoot && !m_units[e.detail].stopping) m_units[e.detail].stopping = e.at;
                break;
            case HistoryEventKind::unitStopped:
                if (m_shutdown && e.boot == m_shutdownBoot) m_units[e.detail].stopped = e.at;
                break;
            case HistoryEventKind::unitStopTimedOut:
                if (m_shutdown && e.boot == m_shutdownBoot) {
                    m_units[e.detail].timedOut = true;
                    m_story.findings[*m_shutdown].evidence.push_back(e.message);
                }
                break;
            case HistoryEventKind::lockTaken:
                m_locks[e.lockId] = &e;
                break;
            case HistoryEventKind::lockReleased: {
                const auto it = m_locks.find(e.lockId);
                const HistoryEvent& taken = it != m_locks.end() ? *it->second : e;
                holdInterval(taken, it != m_locks.end() ? taken.at : m_from, e.at, &e);
                if (it != m_locks.end()) m_locks.erase(it);
                break;
            }
        }
        m_lastOfBoot = e.at;
        if (m_shutdown && e.boot == m_shutdownBoot) m_lastOfShutdownBoot = e.at;
    }

    void failed(const HistoryEvent& e) {
        if (m_sleep && e.at - m_story.findings[*m_sleep].at <= Seconds{10}) {
            // It never slept: the sleep just opened is taken back.
            const Timestamp began = m_story.findings[*m_sleep].at;
            m_story.findings.erase(m_story.findings.begin() + static_cast<std::ptrdiff_t>(*m_sleep));
            m_sleep.reset();
            m_state = HistoryState::awake;
            m_stateSince = std::min(m_stateSince, began);
        }
        m_trigger.reset();
        if (!m_story.findings.empty()) {
            HistoryFinding& last = m_story.findings.back();
            if (last.kind == HistoryFindingKind::sleepFailed && e.at - last.at <= kSameFailure) {
                // The first line to name a cause names it best: the device that
                // failed comes before the error it caused.
                if (last.reason.empty()) last.reason = e.detail;
                last.evidence.push_back(e.message);
                return;
            }
        }
        HistoryFinding& f = add(HistoryFindingKind::sleepFailed, e.at);
        f.reason = e.detail;
        f.evidence.push_back(e.message);
        mark(HistoryMarkKind::failed, e.at);
    }

    void refused(const HistoryEvent& e) {
        if (m_refusal) {
            HistoryFinding& last = m_story.findings[*m_refusal];
            if (last.holder == e.holder && e.at - last.at <= kSameRefusal) {
                last.evidence.push_back(e.message);
                m_trigger.reset();
                return;
            }
            endRefusalHold(e.at);
        }
        const bool asked = m_trigger && e.at - m_trigger->at <= kSleepAnswer;
        HistoryFinding& f = add(HistoryFindingKind::didNotSleep, asked ? m_trigger->at : e.at);
        f.trigger = asked ? m_trigger->kind : HistoryTrigger::request;
        f.detail = asked ? m_trigger->detail : e.detail;
        f.holder = e.holder;
        // The record knows why the process named by the refusal held its lock.
        for (const auto& [id, taken] : m_locks) {
            if (f.holder.why.empty() && taken->holder.pid && taken->holder.pid == f.holder.pid && taken->blocksSleep) {
                f.holder.why = taken->holder.why;
                if (!taken->holder.process.empty()) f.holder.process = taken->holder.process;
            }
        }
        if (asked && !m_trigger->message.empty()) f.evidence.push_back(m_trigger->message);
        f.evidence.push_back(e.message);
        if (!e.holder.known()) m_story.holderUnknown = true;
        m_refusal = m_story.findings.size() - 1;
        m_refusedSince = f.at;
        mark(HistoryMarkKind::refused, e.at);
        m_trigger.reset();
    }

    void holdInterval(const HistoryEvent& taken, Timestamp from, std::optional<Timestamp> to, const HistoryEvent* released) {
        if (!taken.blocksSleep) return;
        const Timestamp end = to.value_or(m_to);
        m_held.emplace_back(from, end);
        if (between(from, end) < kLongHold) return;
        HistoryFinding f;
        f.kind = HistoryFindingKind::heldLong;
        f.at = from;
        f.until = to;
        f.duration = between(from, end);
        f.holder = taken.holder;
        if (taken.kind == HistoryEventKind::lockTaken) f.evidence.push_back(taken.message);
        if (released != nullptr) f.evidence.push_back(released->message);
        m_longHolds.push_back(std::move(f));
    }
    void finish() {
        settleWake(nullptr);
        resolveTrigger(m_to, true);
        endRefusalHold(m_to);
        if (m_brief) {
            HistoryFinding& brief = m_story.findings[*m_brief];
            brief.duration = between(brief.at, m_to);
            m_brief.reset();
        }
        if (m_sleep) {
            HistoryFinding& f = m_story.findings[*m_sleep];
            f.duration = between(f.at, m_to);
            m_sleep.reset();
        }
        finishShutdown(bootEnd(m_shutdownBoot));
        if (!m_boot.empty()) {
            if (const std::optional<Timestamp> end = bootEnd(m_boot); end && *end < m_to) {
                if (m_state == HistoryState::asleep) {
                    // Asleep when the record of its boot ends: it went off in its sleep.
                    for (HistoryFinding& f : m_story.findings) {
                        if (f.kind == HistoryFindingKind::slept && !f.until) {
                            f.until = *end;
                            f.duration = between(f.at, *end);
                        }
                    }
                }
                setState(HistoryState::off, *end);
            }
        }
        for (const auto& [id, taken] : m_locks) holdInterval(*taken, taken->at, std::nullopt, nullptr);
        for (HistoryFinding& f : mergedHolds(std::move(m_longHolds), m_to)) m_story.findings.push_back(std::move(f));
        std::stable_sort(m_story.findings.begin(), m_story.findings.end(),
                         [](const HistoryFinding& a, const HistoryFinding& b) { return a.at < b.at; });
        if (m_to > m_stateSince) m_raw.push_back({m_stateSince, m_to, m_state});
        m_story.stretches = withHeld(m_raw, std::move(m_held));
        sumUp(m_story, !m_events.empty());
    }

    Timestamp m_from, m_to;
    std::vector<const HistoryEvent*> m_events;
    std::vector<const HistoryEvent*> m_before;
    HostStory m_story;
    HistoryState m_state = HistoryState::awake;
    Timestamp m_stateSince{};
    std::vector<HistoryStretch> m_raw;
    std::vector<std::pair<Timestamp, Timestamp>> m_held;
    std::vector<HistoryFinding> m_longHolds;
    std::optional<std::size_t> m_sleep, m_brief, m_lastWokenSleep, m_shutdown, m_refusal;
    std::optional<Timestamp> m_refusedSince;
    std::optional<PendingWake> m_wake;
    std::optional<Trigger> m_trigger;
    std::string m_boot, m_shutdownBoot;
    Timestamp m_lastOfBoot{}, m_lastOfShutdownBoot{};
    std::map<std::string, UnitStop> m_units;
    std::map<std::string, const HistoryEvent*> m_locks;
};

}  // namespace

HostStory tellHost(const HistoryReading& reading, const HistoryHost& host, Timestamp from, Timestamp to) {
    return HostTeller(reading, host, from, to).tell();
}

}  // namespace lullwick

#include "linux/LinuxChangeWatch.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/Sentence.h"
#include "linux/LinuxWords.h"
#include "linux/SdBus.h"
#include "model/WatchInterrupt.h"

// Why logind is polled rather than its inhibitor folder watched: logind keeps its locks
// in /run/systemd/inhibit, but a sandboxed app or another mount namespace does not see
// that folder, and the bus is how every other reading here reaches logind. One
// ListInhibitors a second costs about a tenth of a millisecond of CPU, far under the
// budget for an idle watch (bench/bench_watch.cpp measures it).

namespace lullwick::linuxbus {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

constexpr const char* kSessionMatches[] = {
    "type='signal',interface='org.gnome.SessionManager',member='InhibitorAdded'",
    "type='signal',interface='org.gnome.SessionManager',member='InhibitorRemoved'",
    "type='signal',interface='org.kde.Solid.PowerManagement.PolicyAgent',member='InhibitionsChanged'",
    // A service that starts or goes away takes its list with it.
    "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.gnome.SessionManager'",
    "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.kde.Solid.PowerManagement.PolicyAgent'",
};
constexpr const char* kSystemMatches[] = {
    "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.login1'",
};

struct WatchedBus {
    bool system = false;
    BusHandle bus;
    std::optional<std::string> problem;  // why it is not watched just now
    Clock::time_point retryAt{};
    milliseconds retryDelay{0};
};

class LinuxChangeWatch final : public ChangeWatch {
public:
    explicit LinuxChangeWatch(WatchOptions options) : m_options(options) {
        m_session.system = false;
        m_system.system = true;
    }

    // Connected here, on the thread that waits, not when made: a bus that is slow to
    // answer holds up that thread only, never the one that made the watch. logind's first
    // answer is what later ones are compared with.
    void subscribe() override {
        if (std::exchange(m_started, true)) return;
        connect(m_session);
        connect(m_system);
        pollLogind(/*announce=*/false);
    }

    Outcome waitForChange(milliseconds limit) override {
        const Clock::time_point deadline = Clock::now() + limit;
        subscribe();
        bool signalled = false;
        std::optional<Clock::time_point> settled;
        for (;;) {
            if (m_interrupt.interrupted()) return Outcome::interrupted;
            Clock::time_point now = Clock::now();
            for (WatchedBus* watched : {&m_session, &m_system}) {
                if (!watched->bus && now >= watched->retryAt) {
                    // Back, or there for the first time: what it holds may be new. For the
                    // system bus logind's next answer says so (the first after a loss always
                    // differs), so that a logind that still hangs brings no sign each time.
                    if (connect(*watched) && !watched->system) signalled = true;
                }
                if (watched->bus && !process(*watched)) signalled = true;
            }
            if (m_signs > 0) {
                signalled = true;
                m_signs = 0;
            }
            if (now >= m_nextPoll && pollLogind(/*announce=*/true)) signalled = true;

            now = Clock::now();
            if (signalled && !settled) settled = now + m_options.settle;
            if (settled && now >= *settled) return Outcome::changed;
            if (now >= deadline) return signalled ? Outcome::changed : Outcome::quiet;

            Clock::time_point wakeAt = std::min(deadline, m_nextPoll);
            if (settled) wakeAt = std::min(wakeAt, *settled);
            std::vector<pollfd> fds;
            if (m_interrupt.fd() >= 0) fds.push_back({m_interrupt.fd(), POLLIN, 0});
            for (WatchedBus* watched : {&m_session, &m_system}) {
                if (!watched->bus) {
                    wakeAt = std::min(wakeAt, watched->retryAt);
                    continue;
                }
                const int events = sd_bus_get_events(watched->bus.get());
                fds.push_back({sd_bus_get_fd(watched->bus.get()), static_cast<short>(events > 0 ? events : POLLIN), 0});
                std::uint64_t usec = 0;
                if (sd_bus_get_timeout(watched->bus.get(), &usec) > 0 && usec != UINT64_MAX) {
                    // sd-bus gives a CLOCK_MONOTONIC time, as steady_clock is on Linux.
                    const Clock::time_point busWake{std::chrono::microseconds(usec)};
                    wakeAt = std::min(wakeAt, busWake);
                }
            }
            const auto wait = std::chrono::duration_cast<milliseconds>(wakeAt - Clock::now()).count();
            ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait + 1, 0, 60000)));
            m_interrupt.drain();
        }
    }

    void interrupt() noexcept override { m_interrupt.interrupt(); }

    std::vector<std::string> unwatched() const override {
        std::vector<std::string> names;
        if (m_system.problem) {
            names.push_back(text::filled(linuxwords::kWatchLogind, {{"problem", *m_system.problem}}));
        } else if (m_logindProblem) {
            names.push_back(text::filled(linuxwords::kWatchLogind, {{"problem", *m_logindProblem}}));
        }
        if (m_session.problem) {
            names.push_back(text::filled(linuxwords::kWatchSession, {{"problem", *m_session.problem}}));
        }
        return names;
    }

private:
    static int onSign(sd_bus_message*, void* self, sd_bus_error*) {
        ++static_cast<LinuxChangeWatch*>(self)->m_signs;
        return 0;
    }

    // Connected and listening, or given up on until its next try.
    bool connect(WatchedBus& watched) {
        Connection connection = connectBus(watched.system, m_options.callTimeout);
        int r = connection.bus ? 0 : -connection.errnoValue;
        const std::span<const char* const> matches = watched.system ? std::span<const char* const>(kSystemMatches)
                                                                    : std::span<const char* const>(kSessionMatches);
        for (std::size_t i = 0; connection.bus && r >= 0 && i < matches.size(); ++i) {
            r = sd_bus_add_match(connection.bus.get(), nullptr, matches[i], &LinuxChangeWatch::onSign, this);
        }
        if (r < 0) {
            fail(watched, errnoText(r));
            return false;
        }
        watched.bus = std::move(connection.bus);
        watched.problem.reset();
        watched.retryDelay = milliseconds(0);
        if (watched.system) m_nextPoll = Clock::now();
        return true;
    }

    void fail(WatchedBus& watched, std::string why) {
        watched.bus.reset();
        watched.problem = std::move(why);
        watched.retryDelay = watched.retryDelay.count() == 0
                                 ? m_options.retryFirst
                                 : std::min(watched.retryDelay * 2, m_options.retryMost);
        watched.retryAt = Clock::now() + watched.retryDelay;
    }

    // Handles what the bus has; false when the connection was lost.
    bool process(WatchedBus& watched) {
        int r;
        while ((r = sd_bus_process(watched.bus.get(), nullptr)) > 0) {
        }
        if (r < 0) {
            fail(watched, errnoText(r));
            // Whatever logind answers once the bus is back is news.
            if (watched.system) m_lastLogind.reset();
            return false;
        }
        return true;
    }

    // Asks logind for its locks; true when the answer differs from the last one.
    bool pollLogind(bool announce) {
        m_nextPoll = Clock::now() + m_options.logindPoll;
        if (!m_system.bus) return false;
        const std::optional<std::string> now = logindList();
        const bool differs = now != m_lastLogind;
        m_lastLogind = now;
        return announce && differs;
    }

    // The locks as one text, or nothing when logind cannot be asked (then why is kept).
    std::optional<std::string> logindList() {
        Reply reply = call(m_system.bus.get(), toUsec(m_options.callTimeout), kLogindName, kLogindPath,
                           kLogindManager, "ListInhibitors", {});
        if (!reply) {
            m_logindProblem = reply.errorText.empty() ? errnoText(reply.errnoValue) : reply.errorText;
            if (reply.timedOutOrLost()) fail(m_system, *m_logindProblem);
            return std::nullopt;
        }
        m_logindProblem.reset();
        std::string list;
        sd_bus_message* message = reply.message.get();
        if (sd_bus_message_enter_container(message, 'a', "(ssssuu)") < 0) return list;
        const char* text[4] = {};
        std::uint32_t uid = 0;
        std::uint32_t pid = 0;
        while (sd_bus_message_read(message, "(ssssuu)", &text[0], &text[1], &text[2], &text[3], &uid, &pid) > 0) {
            for (const char* field : text) list.append(field ? field : "").push_back('\0');
            list.append(std::to_string(uid)).push_back('\0');
            list.append(std::to_string(pid)).push_back('\n');
        }
        return list;
    }

    WatchOptions m_options;
    WatchInterrupt m_interrupt;
    bool m_started = false;
    int m_signs = 0;
    WatchedBus m_session;
    WatchedBus m_system;
    Clock::time_point m_nextPoll{};
    std::optional<std::string> m_lastLogind;
    std::optional<std::string> m_logindProblem;
};

}  // namespace

std::unique_ptr<ChangeWatch> makeLinuxChangeWatch(WatchOptions options) {
    return std::make_unique<LinuxChangeWatch>(options);
}

}  // namespace lullwick::linuxbus

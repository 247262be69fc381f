// The history recorder, measured against the real services (the test support's
// RealLogind with its journald in a mount namespace of their own, and RealGnomeSession),
// in one run (Linux, as root):
//   bench_record [SECONDS]   (default 60)
// - idle: `lullwick-report record`'s CPU time while nothing changes for SECONDS, against
//   `lullwick-report watch`'s over the same time (the same change watch, nothing written);
// - changes: what the recorder costs for each change written to the real journal, and its
//   resident memory after 10,000 changes against after 10 (the record's own book and the
//   journal sink in this process, fed readings that differ by one lock each time);
// - the bound: how many of 10,000 changes in a burst the default bound writes one by one.
// Prints one line per measure with its goal.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "linux/LinuxRecorder.h"
#include "linux/RecordBook.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace {

using namespace lullwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A process's CPU seconds so far, from /proc.
double cpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state … cmajflt
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long residentKiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE) / 1024;
}

pid_t start(const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void end(pid_t pid) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Both programs side by side, idle for `seconds` after they settle.
void idle(std::chrono::seconds seconds) {
    const pid_t record = start({LULLWICK_REPORT_PATH, "record"});
    const pid_t watch = start({LULLWICK_REPORT_PATH, "watch"});
    std::this_thread::sleep_for(3s);  // both have read and settled
    const double recordBefore = cpuSecondsOf(record);
    const double watchBefore = cpuSecondsOf(watch);
    std::this_thread::sleep_for(seconds);
    const double recordCpu = cpuSecondsOf(record) - recordBefore;
    const double watchCpu = cpuSecondsOf(watch) - watchBefore;
    end(record);
    end(watch);
    const double s = static_cast<double>(seconds.count());
    // /proc counts CPU time in clock ticks: less than one reads as none.
    const double tick = 1.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::printf("idle: record %.3f s CPU in %.0f s = %.4f %% of a core (goal <= 0.1 %%; one tick of %.3f s would be "
                "%.4f %%); watch %.3f s = %.4f %%\n",
                recordCpu, s, 100 * recordCpu / s, tick, 100 * tick / s, watchCpu, 100 * watchCpu / s);
}

// Counts what reaches the journal.
class Counting final : public linuxrecord::EntrySink {
public:
    int write(const linuxrecord::Entry& entry) override {
        ++written;
        return m_journal.write(entry);
    }
    int written = 0;

private:
    linuxrecord::JournalSink m_journal;
};

// Two readings, one lock apart, in turn: each is a change.
linuxrecord::Observation reading(bool odd) {
    linuxdesktop::LinuxReading r;
    r.capturedAt = std::chrono::system_clock::now();
    r.sources = {{linuxdesktop::SourceId::logind, linuxdesktop::SourceStatus::State::read, ""},
                 {linuxdesktop::SourceId::gnomeSession, linuxdesktop::SourceStatus::State::absent, ""},
                 {linuxdesktop::SourceId::kdePowerDevil, linuxdesktop::SourceStatus::State::absent, ""}};
    r.ownUid = 1000;
    r.logindInhibitors = {{"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 812}};
    if (odd) r.logindInhibitors.push_back({"sleep", "Photo backup", "Copying 40 GB to the NAS", "block", 1000, 4100});
    r.processes = {{812, {"NetworkManager", std::nullopt, std::nullopt, 0}}, {4100, {"rsync", std::nullopt, std::nullopt, 1000}}};
    return linuxrecord::observe(r, 1);
}

void changes() {
    Counting sink;
    linuxrecord::RecordBook::Limits unbounded;
    unbounded.entriesPerWindow = 1 << 30;
    linuxrecord::RecordBook book(sink, unbounded);
    book.begin(reading(false), linuxrecord::Moment::now());
    for (int i = 1; i <= 10; ++i) book.observe(reading(i % 2), linuxrecord::Moment::now());
    const long after10 = residentKiB();
    const auto started = Clock::now();
    for (int i = 11; i <= 10000; ++i) book.observe(reading(i % 2), linuxrecord::Moment::now());
    const auto took = std::chrono::duration<double, std::micro>(Clock::now() - started).count() / 9990;
    const long after10000 = residentKiB();
    std::printf("changes: %.1f us a change classified, compared and written to the journal (%d entries); resident after 10 "
                "changes %ld KiB, after 10,000 %ld KiB: %.3fx (goal <= 1.1x)\n",
                took, sink.written, after10, after10000, static_cast<double>(after10000) / static_cast<double>(after10));

    Counting bounded;
    linuxrecord::RecordBook limited(bounded, {});
    limited.begin(reading(false), linuxrecord::Moment::now());
    for (int i = 1; i <= 10000; ++i) limited.observe(reading(i % 2), linuxrecord::Moment::now());
    std::printf("bound: a burst of 10,000 changes within a minute writes %d entries (goal <= 300), the rest counted "
                "for the next minute's summary\n",
                bounded.written);
}

}  // namespace

int main(int argc, char** argv) {
    const std::chrono::seconds seconds(argc > 1 ? std::atoi(argv[1]) : 60);
    testsupport::LinuxBusFixture buses({.logind = false, .gnome = false, .kde = testsupport::LinuxBusFixture::Kde::none});
    testsupport::RealLogind logind({}, testsupport::RealLogind::Polkit::none, {.journald = true});
    testsupport::RealGnomeSession gnome;
    for (const auto* why : {&logind.unavailable(), &gnome.unavailable()}) {
        if (*why) {
            std::fprintf(stderr, "bench_record: %s\n", (*why)->c_str());
            return 1;
        }
    }
    logind.hold("sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay");
    gnome.hold("org.gnome.Totem", "Playing Big Buck Bunny", "idle");
    testsupport::InMountNamespace inside(logind.pid());
    if (inside.failure()) {
        std::fprintf(stderr, "bench_record: %s\n", inside.failure()->c_str());
        return 1;
    }
    idle(seconds);
    changes();
    return 0;
}

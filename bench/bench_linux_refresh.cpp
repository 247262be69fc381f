// One full Linux reading (all three sources, every pid attributed, every name resolved)
// against the bare bus calls it makes, done by a minimal sd-bus client in the same
// process: the difference is what reading the rows and attributing them costs.
#include <benchmark/benchmark.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "linux/LinuxDesktopReader.h"
#include "support/LinuxBusFixture.h"

namespace {

namespace fs = std::filesystem;
using lullwick::linuxdesktop::LogindInhibitor;
using lullwick::testsupport::LinuxBusFixture;

// Each row gives the lock kinds, the holder, its reason, the mode, the uid and the pid. World
// writes one proc folder for each pid, so pids must stay distinct, and BM_FullRead compares its
// count with kRows.size(), so a row added here needs no change there.
const std::vector<LogindInhibitor> kRows = {
    {"sleep", "NetworkManager", "NetworkManager needs to turn off networks", "delay", 0, 812},
    {"sleep", "ModemManager", "ModemManager needs to reset devices", "delay", 0, 845},
    {"sleep", "UPower", "Pause device polling", "delay", 0, 901},
    {"sleep", "GNOME Shell", "GNOME needs to lock the screen", "delay", 1000, 1711},
    {"handle-lid-switch", "gsd-power", "External monitor attached or configuration changed recently", "block", 1000, 2004},
    {"handle-power-key:handle-suspend-key:handle-hibernate-key", "gsd-media-keys", "GNOME handling keypresses", "block",
     1000, 2010},
    {"shutdown", "Unattended Upgrades Shutdown", "Stop ongoing upgrades or perform upgrades before shutdown", "delay", 0, 733},
    {"shutdown:idle", "PackageKit", "Package Update in Progress", "block", 0, 3120},
    {"sleep:idle", "alice", "user session inhibited", "block", 1000, 1650},
    {"idle:sleep:shutdown", "firefox", "Unknown reason", "block", 1000, 4121},
};

// The buses, the mocks with their rows, a proc folder and the applications folder,
// set up once for every benchmark of the run.
struct World {
    LinuxBusFixture bus;
    fs::path root;
    lullwick::linuxbus::ReaderOptions options;

    // The mocks get their rows first, then the files that attribution reads are written, and last
    // the options are pointed at those files.
    World() {
        bus.setLogindInhibitors(kRows);
        // This string and the next are set by hand and don't follow from kRows, so changing a
        // row's kinds or mode leaves them as they are.
        bus.setLogindProperty("BlockInhibited", std::string("shutdown:sleep:idle:handle-power-key:handle-lid-switch"));
        bus.setLogindProperty("DelayInhibited", std::string("shutdown:sleep"));
        // The braces fix the type as well as the value: a plain literal would be an int, not the
        // unsigned 64-bit number that a microsecond property has on the bus. 5000000 is five
        // seconds.
        bus.setLogindProperty("InhibitDelayMaxUSec", std::uint64_t{5000000});
        bus.setLogindProperty("HandleLidSwitch", std::string("suspend"));
        bus.setLogindProperty("NCurrentSessions", std::uint64_t{1});
        bus.addLogindSession("2", "seat0", 1000, "alice", true);
        // Three GNOME inhibitors: the number is repeated in BM_FullRead's check and in the path
        // loop of BM_BareBusCalls, so all three places change together.
        bus.addGnomeInhibitor("firefox", "video-playing", 8);
        bus.addGnomeInhibitor("/usr/lib/chromium/chromium", "Playing video", 12);
        bus.addGnomeInhibitor("vlc", "Playing some media.", 12);
        // Three rows again, which BM_FullRead's check on the KDE list expects.
        bus.setKdeInhibitions6({{"idle", "firefox", "Playing video", "block", 3},
                                {"sleep", "org.kde.discover", "Updating software", "block", 3},
                                {"sleep:idle", "vlc", "Playing some media.", "block", 3}});

        root = bus.directory() / "world";
        const std::string apps = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";
        for (const LogindInhibitor& row : kRows) {
            const fs::path dir = root / "proc" / std::to_string(row.pid);
            fs::create_directories(dir);
            // Linux keeps at most 15 characters of a process name in comm, so the mock cuts there
            // too: "Unattended Upgrades Shutdown" becomes "Unattended Upgr".
            std::ofstream(dir / "comm") << row.who.substr(0, 15) << "\n";
            // Rows of uid 0 sit in a system service, the others in an application scope. Pid 901
            // gets "0::/system.slice/UPower.service", while pid 4121 ends in
            // "app-gnome-firefox-4121.scope". Every user row gets the firefox scope, whoever its
            // holder is.
            std::ofstream(dir / "cgroup") << (row.uid == 0 ? "0::/system.slice/" + row.who + ".service\n"
                                                           : apps + "app-gnome-firefox-" + std::to_string(row.pid) + ".scope\n");
        }
        fs::create_directories(root / "applications");
        for (const char* id : {"firefox", "chromium", "vlc", "org.kde.discover"}) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before a reader can open it.
            std::ofstream(root / "applications" / (std::string(id) + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=" << id << "\nName[de]=" << id
                << " (de)\nComment=An application\nExec=" << id << " %U\nIcon=" << id
                << "\nCategories=Network;WebBrowser;\nMimeType=text/html;image/png;\n";
        }
        // The reader looks here instead of in the real /proc, where these pids would be absent or
        // belong to unrelated processes.
        options.procRoot = root / "proc";
        options.applicationDirs = {root / "applications"};
    }
};

// Built on the first call and kept until the process exits, so the cost of setting up falls on
// whichever benchmark asks first, before its timed loop.
World& world() {
    static World instance;
    return instance;
}

// The reader is made once outside the loop, so only read() and the check on its result are timed.
void BM_FullRead(benchmark::State& state) {
    const lullwick::linuxbus::LinuxDesktopReader reader(world().options);
    for (auto _ : state) {
        auto reading = reader.read();
        // A reading that lost a source would finish sooner and look like a gain, so a wrong count
        // ends the benchmark as an error.
        if (reading.logindInhibitors.size() != kRows.size() || reading.gnomeInhibitors.size() != 3 ||
            reading.kdeInhibitions.size() != 3 || reading.appDisplayNames.empty()) {
            // SkipWithError only marks the run as failed and does not leave the loop, hence the
            // break.
            state.SkipWithError("the reading is incomplete");
            break;
        }
        benchmark::DoNotOptimize(reading);
    }
}

// Lets unique_ptr close the connection as well as drop the reference. It isn't called for a null
// pointer.
struct BusDeleter {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};

// Makes one blocking call and frees whatever came back. The arguments are strings only: no types
// means none, "s" takes a, and "ss" takes a and b. The result says whether the call succeeded, but
// the benchmarks here ignore it, so a call answered with an error still counts as a round trip.
bool bareCall(sd_bus* bus, const char* destination, const char* path, const char* interface, const char* member,
              const char* types = nullptr, const char* a = nullptr, const char* b = nullptr) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r;
    // The call is variadic and reads as many arguments as the type string names, so each count
    // needs its own branch.
    if (!types) r = sd_bus_call_method(bus, destination, path, interface, member, &error, &reply, nullptr);
    else if (!b) r = sd_bus_call_method(bus, destination, path, interface, member, &error, &reply, types, a);
    else r = sd_bus_call_method(bus, destination, path, interface, member, &error, &reply, types, a, b);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return r >= 0;
}

// The same calls the reader makes, one after another, answers dropped.
void BM_BareBusCalls(benchmark::State& state) {
    // Makes sure the mocks are up before timing starts, also when a filter runs this benchmark
    // alone.
    world();
    // Fifteen properties, each fetched with a Get of its own. World sets five of them; the others
    // are asked for all the same.
    static const char* properties[] = {"BlockInhibited", "DelayInhibited", "InhibitDelayMaxUSec", "IdleAction",
                                       "IdleActionUSec", "IdleHint", "HandleLidSwitch", "HandleLidSwitchExternalPower",
                                       "HandleLidSwitchDocked", "HandlePowerKey", "HandleSuspendKey", "LidClosed",
                                       "OnExternalPower", "ScheduledShutdown", "NCurrentSessions"};
    const char* dbus = "org.freedesktop.DBus";
    const char* login1 = "org.freedesktop.login1";
    const char* manager = "org.freedesktop.login1.Manager";
    const char* gnome = "org.gnome.SessionManager";
    const char* kde = "org.kde.Solid.PowerManagement.PolicyAgent";
    const char* kdePath = "/org/kde/Solid/PowerManagement/PolicyAgent";
    for (auto _ : state) {
        // Both connections are opened and closed in every pass, so their cost is part of the time,
        // along with 34 calls: 20 on the system bus and 14 on the session bus.
        sd_bus* raw = nullptr;
        if (sd_bus_open_system(&raw) < 0) {
            state.SkipWithError("no system bus");
            break;
        }
        // Ownership moves here before raw is reused for the session bus below; otherwise the first
        // connection would leak in every pass.
        std::unique_ptr<sd_bus, BusDeleter> system(raw);
        bareCall(raw, dbus, "/org/freedesktop/DBus", dbus, "NameHasOwner", "s", login1);
        bareCall(raw, login1, "/org/freedesktop/login1", manager, "ListInhibitors");
        bareCall(raw, login1, "/org/freedesktop/login1", manager, "ListSessions");
        for (const char* name : properties) {
            bareCall(raw, login1, "/org/freedesktop/login1", "org.freedesktop.DBus.Properties", "Get", "ss", manager, name);
        }
        bareCall(raw, login1, "/org/freedesktop/login1", manager, "CanReboot");
        bareCall(raw, login1, "/org/freedesktop/login1", manager, "CanSuspend");

        if (sd_bus_open_user(&raw) < 0) {
            state.SkipWithError("no session bus");
            break;
        }
        std::unique_ptr<sd_bus, BusDeleter> session(raw);
        bareCall(raw, dbus, "/org/freedesktop/DBus", dbus, "NameHasOwner", "s", gnome);
        bareCall(raw, gnome, "/org/gnome/SessionManager", gnome, "GetInhibitors");
        // The answer to GetInhibitors was dropped, so the paths are built by number, counting on
        // the mock to name its three objects Inhibitor1 to Inhibitor3.
        for (int i = 1; i <= 3; ++i) {
            const std::string path = "/org/gnome/SessionManager/Inhibitor" + std::to_string(i);
            for (const char* member : {"GetAppId", "GetReason", "GetFlags"}) {
                bareCall(raw, gnome, path.c_str(), "org.gnome.SessionManager.Inhibitor", member);
            }
        }
        bareCall(raw, dbus, "/org/freedesktop/DBus", dbus, "NameHasOwner", "s", kde);
        bareCall(raw, kde, kdePath, "org.freedesktop.DBus.Introspectable", "Introspect");
        bareCall(raw, kde, kdePath, "org.freedesktop.DBus.Properties", "Get", "ss", kde, "RequestedInhibitions");
    }
}

// A long GNOME list: the reader's questions go out side by side; the bare calls one by one.
constexpr int kLongList = 2000;

struct LongList {
    LinuxBusFixture bus{{.logind = true, .gnome = true, .kde = LinuxBusFixture::Kde::none}};
    std::vector<std::string> paths;
    lullwick::linuxbus::ReaderOptions options;

    LongList() {
        // The returned paths are kept so that BM_LongGnomeListOneByOne can ask each object
        // directly.
        for (int i = 0; i < kLongList; ++i) paths.push_back(bus.addGnomeInhibitor("app" + std::to_string(i), "busy", 8));
        options.procRoot = bus.directory() / "long" / "proc";
        options.applicationDirs = {bus.directory() / "long" / "applications"};
        // Three questions for each of 2,000 inhibitors make 6,000 answers, so the limit is set
        // wide enough for a slow machine to finish the list.
        options.readingTimeLimit = std::chrono::seconds(60);
        fs::create_directories(options.procRoot);
    }
};

LongList& longList() {
    static LongList instance;
    return instance;
}

void BM_LongGnomeListRead(benchmark::State& state) {
    const lullwick::linuxbus::LinuxDesktopReader reader(longList().options);
    for (auto _ : state) {
        auto reading = reader.read();
        // A list cut short would make the reading look faster than it is, so anything but the full
        // 2,000 counts as a failure.
        if (reading.gnomeInhibitors.size() != static_cast<std::size_t>(kLongList)) {
            state.SkipWithError("the GNOME list is incomplete");
            break;
        }
        benchmark::DoNotOptimize(reading);
    }
}

// Sends the same three questions for each inhibitor, but waits for every answer before the next
// goes out: 6,000 round trips in a row. The list itself is not fetched, since the paths are
// already known.
void BM_LongGnomeListOneByOne(benchmark::State& state) {
    LongList& list = longList();
    for (auto _ : state) {
        sd_bus* raw = nullptr;
        if (sd_bus_open_user(&raw) < 0) {
            state.SkipWithError("no session bus");
            break;
        }
        std::unique_ptr<sd_bus, BusDeleter> session(raw);
        for (const std::string& path : list.paths) {
            for (const char* member : {"GetAppId", "GetReason", "GetFlags"}) {
                bareCall(raw, "org.gnome.SessionManager", path.c_str(), "org.gnome.SessionManager.Inhibitor", member);
            }
        }
    }
}

// Wall time is used because the process mostly waits on the bus; its own CPU time would leave out
// the services' share.
BENCHMARK(BM_FullRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareBusCalls)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// A pass over the long list is slow, so three fixed passes replace the library's own search for a
// count.
BENCHMARK(BM_LongGnomeListRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LongGnomeListOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

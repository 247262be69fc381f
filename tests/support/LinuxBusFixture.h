#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "linux/LinuxReading.h"

struct sd_bus;

// A private system bus and session bus, each a real dbus-daemon, with python3-dbusmock
// standing in for logind (its own template), GNOME's session manager and KDE's
// PowerDevil (the templates in mocks/). While it lives, DBUS_SYSTEM_BUS_ADDRESS and
// DBUS_SESSION_BUS_ADDRESS point at its buses; its destructor stops every process it
// started, by pid, and puts both variables back. Children also get SIGTERM if the test
// process dies, so a crashed test leaves nothing running.
//
//   LinuxBusFixture bus;                                   // logind, GNOME, KDE 6
//   bus.setLogindInhibitors({{"sleep", "NetworkManager", "…", "delay", 0, 812}});
//   bus.addGnomeInhibitor("firefox", "video-playing", 8);
//   bus.makeMethodFail(LinuxBusFixture::Mock::gnome, "org.gnome.SessionManager",
//                      "GetInhibitors", "ao", "org.freedesktop.DBus.Error.Failed", "busy");
namespace lullwick::testsupport {

class LinuxBusFixture {
public:
    enum class Mock { logind, gnome, kde };
    enum class Kde { none, plasma5, plasma6 };
    struct Options {
        bool logind = true;
        bool gnome = true;
        Kde kde = Kde::plasma6;
    };
    struct Kde6Row {
        std::string what;  // "sleep", "idle", "sleep:idle"
        std::string who;
        std::string why;
        std::string mode = "block";
        std::uint32_t state = 3;  // 1 active, 2 allowed
    };
    // A property value; the pair is a (st) structure such as ScheduledShutdown.
    using Value = std::variant<std::string, bool, std::uint32_t, std::uint64_t, std::pair<std::string, std::uint64_t>>;

    LinuxBusFixture();
    explicit LinuxBusFixture(Options options);
    ~LinuxBusFixture();
    LinuxBusFixture(const LinuxBusFixture&) = delete;
    LinuxBusFixture& operator=(const LinuxBusFixture&) = delete;

    const std::string& systemAddress() const { return m_system.address; }
    const std::string& sessionAddress() const { return m_session.address; }
    const std::filesystem::path& directory() const { return m_directory; }

    // logind: ListInhibitors answers exactly these rows from now on.
    void setLogindInhibitors(const std::vector<linuxdesktop::LogindInhibitor>& rows);
    // A Manager property, added or changed; the template has only the idle ones.
    void setLogindProperty(const std::string& name, const Value& value);
    // A session (and its seat and user) as ListSessions lists it.
    void addLogindSession(const std::string& id, const std::string& seat, std::uint32_t uid, const std::string& user,
                          bool active = true);
    // CanReboot/CanSuspend-style methods answering a fixed text.
    void setLogindAnswer(const std::string& member, const std::string& answer);

    // GNOME: an inhibitor as an application adds it; returns its object path.
    std::string addGnomeInhibitor(const std::string& appId, const std::string& reason, std::uint32_t flags);
    void removeGnomeInhibitor(const std::string& objectPath);

    // KDE: (re)start PowerDevil in one shape, or stop it; then set its list.
    void startKde(Kde shape);
    void setKdeInhibitions5(const std::vector<std::pair<std::string, std::string>>& rows);
    void setKdeInhibitions6(const std::vector<Kde6Row>& rows);

    // Faults. `member` on `interface` of a mock's object (its main object unless
    // `objectPath` is given) from now on takes no arguments and …
    // … answers a D-Bus error:
    void makeMethodFail(Mock mock, const std::string& interface, const std::string& member,
                        const std::string& outSignature, const std::string& errorName, const std::string& message,
                        const std::string& objectPath = {});
    // … sleeps, blocking that mock, before answering an empty value of its signature:
    void makeMethodSlow(Mock mock, const std::string& interface, const std::string& member,
                        const std::string& outSignature, std::chrono::milliseconds delay,
                        const std::string& objectPath = {});
    // … answers `pythonValue` (dbus-python code) with the signature given:
    void makeMethodAnswer(Mock mock, const std::string& interface, const std::string& member,
                          const std::string& outSignature, const std::string& pythonValue,
                          const std::string& objectPath = {});

    // Ends a mock, or the whole session bus with its mocks (the address then leads nowhere).
    void stopMock(Mock mock);
    void stopSessionBus();

    // The bus name and main object of a mock.
    static const char* busName(Mock mock);
    static const char* mainObject(Mock mock);

private:
    struct Daemon {
        pid_t pid = -1;
        std::string address;
        sd_bus* connection = nullptr;
    };
    struct Child {
        pid_t pid = -1;
        std::string name;
        std::filesystem::path log;
    };

    void startDaemon(Daemon& daemon, const char* type);
    Child startMock(Mock mock, const std::string& templateName);
    void waitForOwners(const std::vector<std::pair<Mock, Child*>>& mocks);
    Child& child(Mock mock);
    sd_bus* connectionFor(Mock mock);
    void addMethod(Mock mock, const std::string& objectPath, const std::string& interface, const std::string& member,
                   const std::string& inSignature, const std::string& outSignature, const std::string& code);
    static void stopProcess(pid_t& pid);
    static void stopDaemon(Daemon& daemon);
    void cleanUp();

    std::filesystem::path m_directory;
    Daemon m_system;
    Daemon m_session;
    Child m_logind;
    Child m_gnome;
    Child m_kde;
    std::optional<std::string> m_savedSystemAddress;
    std::optional<std::string> m_savedSessionAddress;
};

// A Python string literal holding `text` exactly, whatever characters it has.
std::string pythonString(const std::string& text);

}  // namespace lullwick::testsupport

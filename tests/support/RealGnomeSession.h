#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The real gnome-session (Debian's gnome-session-bin), started headless on the session
// bus the environment names (a LinuxBusFixture's), with a session that needs no other
// component; inhibitors are taken with the real gnome-session-inhibit, each held by a
// child that lives until released. Everything it started is stopped by pid when it ends.
//
//   LinuxBusFixture buses({.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none});
//   RealGnomeSession gnome;            // check gnome.unavailable() first
//   gnome.hold("org.example.Backup", "Copying 40 GB to the NAS", "idle:suspend");
namespace lullwick::testsupport {

class RealGnomeSession {
public:
    RealGnomeSession();
    ~RealGnomeSession();
    RealGnomeSession(const RealGnomeSession&) = delete;
    RealGnomeSession& operator=(const RealGnomeSession&) = delete;

    // Why the session could not be started here (not installed, did not come up); absent
    // when it runs.
    const std::optional<std::string>& unavailable() const { return m_unavailable; }

    // Takes an inhibitor as `gnome-session-inhibit --inhibit WHAT --reason … --app-id …`
    // does, and returns once gnome-session lists it; false if it never does.
    bool hold(const std::string& appId, const std::string& reason, const std::string& what);
    // Ends the holder of the inhibitor taken with `appId`, and waits until it is gone.
    bool release(const std::string& appId);
    // What `gnome-session-inhibit -l` prints now.
    std::string list() const;

private:
    struct Holder {
        std::string appId;
        pid_t pid = -1;
    };
    pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& output) const;
    bool waitForList(bool (*done)(const std::string& list, const std::string& appId), const std::string& appId) const;

    std::filesystem::path m_directory;
    pid_t m_session = -1;
    std::vector<Holder> m_holders;
    std::optional<std::string> m_unavailable;
};

}  // namespace lullwick::testsupport

#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "../../support/TempDir.h"
#include "ui/preview/Scripted.h"

namespace lullwick::testsupport {
class LinuxBusFixture;
class RealGnomeSession;
class RealLogind;
}  // namespace lullwick::testsupport

// A realistic Linux desktop for the window to read live: GNOME on a laptop, with a video
// playing, an unsaved document, an update installing, the usual helpers and a second
// user logged in, on the real systemd-logind and gnome-session of private buses, their
// locks taken with the real client tools; a test-owned /proc that names the holders,
// desktop entries, update files and a journal of two boots. For the Linux screen tests
// and the Linux README pictures. Needs root, as the real logind does.
namespace lullwick::testing {

class LaptopDesktop {
public:
    LaptopDesktop();
    ~LaptopDesktop();
    LaptopDesktop(const LaptopDesktop&) = delete;
    LaptopDesktop& operator=(const LaptopDesktop&) = delete;

    // Why the desktop could not be set up here (not root, a service missing); absent when
    // it runs.
    const std::optional<std::string>& unavailable() const { return m_unavailable; }
    // Scenario options whose models read this desktop live.
    preview::Scenario::Options options() const;
    const std::string& root() const { return m_root.path(); }
    // The pid holding the logind lock taken for `who`, or -1.
    pid_t holder(const std::string& who) const;

private:
    TempDir m_root;
    std::unique_ptr<testsupport::LinuxBusFixture> m_bus;
    std::unique_ptr<testsupport::RealLogind> m_logind;
    std::unique_ptr<testsupport::RealGnomeSession> m_gnome;
    std::map<std::string, pid_t> m_holders;
    std::string m_journal;
    std::optional<std::string> m_unavailable;
};

}  // namespace lullwick::testing

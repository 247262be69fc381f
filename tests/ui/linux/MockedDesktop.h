#pragma once

#include <memory>
#include <string>

#include "../../support/TempDir.h"
#include "ui/preview/Scripted.h"

namespace lullwick::testsupport {
class LinuxBusFixture;
}

// A realistic Linux desktop for the window to read live: GNOME on a laptop, with a video
// playing, an unsaved document, an update installing, the usual helpers and a second
// user logged in, on private buses with mock services; a test-owned /proc, desktop
// entries, update files and a journal of two boots. For the Linux screen tests and the
// Linux README pictures.
namespace lullwick::testing {

class MockedDesktop {
public:
    MockedDesktop();
    ~MockedDesktop();
    MockedDesktop(const MockedDesktop&) = delete;
    MockedDesktop& operator=(const MockedDesktop&) = delete;

    // Scenario options whose models read this desktop live.
    preview::Scenario::Options options() const;
    testsupport::LinuxBusFixture& bus() { return *m_bus; }
    const std::string& root() const { return m_root.path(); }

private:
    TempDir m_root;
    std::unique_ptr<testsupport::LinuxBusFixture> m_bus;
    std::string m_journal;
};

}  // namespace lullwick::testing

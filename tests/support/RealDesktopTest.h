#pragma once

#include <gtest/gtest.h>

#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick::testsupport {

// A test on the real logind and gnome-session, on private buses of its own; skipped,
// saying why, where they cannot run.
class RealDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (m_logind.unavailable()) GTEST_SKIP() << *m_logind.unavailable();
        if (m_gnome.unavailable()) GTEST_SKIP() << *m_gnome.unavailable();
    }

    LinuxBusFixture m_buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    RealLogind m_logind;
    RealGnomeSession m_gnome;
};

}  // namespace lullwick::testsupport

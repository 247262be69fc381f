#pragma once

// The real systemd-logind on private buses, for the tests that take locks from it with
// the real systemd-inhibit and read them back.

#include <gtest/gtest.h>

#include <string>

#include "linux/LinuxDesktopReader.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {

// The reader, looking at logind's lock files where the test's logind keeps them.
inline linuxbus::ReaderOptions options(const testsupport::RealLogind& logind) {
    linuxbus::ReaderOptions options;
    options.inhibitDir = logind.inhibitDir();
    return options;
}

class RealLogindTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    }

    linuxdesktop::LinuxReading read() const {
        const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader(options(logind)).read();
        EXPECT_EQ(reading.sources.at(0).id, linuxdesktop::SourceId::logind);
        EXPECT_EQ(reading.sources.at(0).state, linuxdesktop::SourceStatus::State::read) << reading.sources.at(0).detail;
        return reading;
    }

    static const linuxdesktop::LogindInhibitor* byWho(const linuxdesktop::LinuxReading& reading,
                                                      const std::string& who) {
        for (const linuxdesktop::LogindInhibitor& row : reading.logindInhibitors) {
            if (row.who == who) return &row;
        }
        return nullptr;
    }

    // Only the buses: logind itself is the real one.
    testsupport::LinuxBusFixture buses{
        {.logind = false, .gnome = false, .kde = testsupport::LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
};

}  // namespace lullwick

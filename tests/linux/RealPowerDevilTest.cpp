// KDE's list read from the real PowerDevil of Plasma 5.27, an inhibition added as an
// application adds one: what a KDE user's reading holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/LinuxDesktopReader.h"
#include "linux/LinuxFiling.h"
#include "support/LinuxBusFixture.h"
#include "support/RealServices.h"

namespace lullwick {
namespace {

using linuxdesktop::KdeShape;
using linuxdesktop::SourceId;
using linuxdesktop::SourceStatus;
using testsupport::LinuxBusFixture;

TEST(RealPowerDevilTest, ReadsAnInhibitionAsTheApplicationAddedIt) {
    LinuxBusFixture buses{{.logind = false, .gnome = false, .kde = LinuxBusFixture::Kde::none}};
    testsupport::RealLogind logind;
    if (logind.unavailable()) GTEST_SKIP() << *logind.unavailable();
    testsupport::RealPowerDevil kde;
    if (kde.unavailable()) GTEST_SKIP() << *kde.unavailable();

    ASSERT_TRUE(kde.hold("Photo backup", "Copying 40 GB to the NAS"));
    const linuxdesktop::LinuxReading reading = linuxbus::LinuxDesktopReader().read();
    EXPECT_EQ(reading.sources.at(2).id, SourceId::kdePowerDevil);
    EXPECT_EQ(reading.sources.at(2).state, SourceStatus::State::read) << reading.sources.at(2).detail;
    EXPECT_EQ(reading.kdeShape, KdeShape::plasma5);
    ASSERT_EQ(reading.kdeInhibitions.size(), 1u);
    EXPECT_EQ(reading.kdeInhibitions[0].app, "Photo backup");
    EXPECT_EQ(reading.kdeInhibitions[0].reason, "Copying 40 GB to the NAS");

    // Plasma 5.27 lists suspend inhibitions: it holds idle sleep off.
    const AssertionsSnapshot snapshot = linuxdesktop::fileReading(reading);
    const std::vector<Assertion> idle = snapshot.blockers(SleepKind::idleSystem);
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].processName(), "Photo backup");
}

}  // namespace
}  // namespace lullwick

#pragma once

#include "model/AssertionSource.h"
#include "linux/LinuxDesktopReader.h"

namespace lullwick {

// The Linux live reading: logind, the GNOME session and KDE over D-Bus, filed into the
// three kinds of sleep with the Linux words.
class LinuxAssertionSource final : public AssertionSource {
public:
    explicit LinuxAssertionSource(linuxbus::ReaderOptions options = {});

    const Words& words() const override;
    Result<AssertionsSnapshot, ReadingFailure> readAssertions() const override;
    // A Linux reading carries its settings (logind's properties) itself.
    std::string readSettings() const override { return {}; }
    // Linux rows name their holders already; there is nothing created-for to look up.
    std::optional<std::string> lookUpName(Pid) const override { return std::nullopt; }

private:
    linuxbus::LinuxDesktopReader m_reader;
};

}  // namespace lullwick

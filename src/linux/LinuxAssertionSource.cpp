#include "linux/LinuxAssertionSource.h"

#include "linux/LinuxFiling.h"

namespace lullwick {

LinuxAssertionSource::LinuxAssertionSource(linuxbus::ReaderOptions options) : m_reader(std::move(options)) {}

Result<AssertionsSnapshot, std::string> LinuxAssertionSource::readAssertions() const {
    const linuxdesktop::LinuxReading reading = m_reader.read();
    if (auto error = linuxdesktop::readingError(reading)) return *error;
    return linuxdesktop::fileReading(reading);
}

}  // namespace lullwick

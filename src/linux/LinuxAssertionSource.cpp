#include "linux/LinuxAssertionSource.h"

#include "linux/LinuxRows.h"
#include "linux/LinuxSections.h"
#include "linux/LinuxWords.h"

namespace lullwick {

LinuxAssertionSource::LinuxAssertionSource(linuxbus::ReaderOptions options) : m_reader(std::move(options)) {}

const Words& LinuxAssertionSource::words() const { return linuxWords(); }

Result<AssertionsSnapshot, ReadingFailure> LinuxAssertionSource::readAssertions() const {
    const linuxdesktop::LinuxReading reading = m_reader.read();
    if (auto error = linuxdesktop::readingError(reading)) {
        return ReadingFailure{std::move(*error), linuxdesktop::failureDetails(reading)};
    }
    return linuxdesktop::classifyReading(reading);
}

}  // namespace lullwick

#include "model/DefaultSources.h"

#include "linux/LinuxAssertionSource.h"
#include "linux/LinuxChangeWatch.h"
#include "linux/LinuxHistorySwitch.h"
#include "linux/LinuxRecorder.h"
#include "linux/LinuxRestartSource.h"
#include "linux/LinuxWords.h"
#include "linux/SavedLinuxReadings.h"
#include "mac/SavedListing.h"

namespace lullwick {

std::shared_ptr<AssertionSource> defaultAssertionSource() { return std::make_shared<LinuxAssertionSource>(); }

std::shared_ptr<RestartSource> defaultRestartSource() { return std::make_shared<LinuxRestartSource>(); }

std::unique_ptr<ChangeWatch> defaultChangeWatch() { return linuxbus::makeLinuxChangeWatch(); }

std::variant<std::unique_ptr<Recorder>, NoRecorder> defaultRecorder(const Recorder::Settings& settings) {
    linuxrecord::RecorderOptions options;
    options.settings = settings;
    return linuxrecord::makeLinuxRecorder(std::move(options));
}

std::unique_ptr<HistorySwitch> defaultHistorySwitch() { return std::make_unique<linuxrecord::LinuxHistorySwitch>(); }

// A helpdesk opens what it is sent: a Mac's listings too.
const savedreading::SavedReaders& savedreading::savedReaders() {
    static const SavedReaders known = [] {
        SavedReaders readers;
        readers.readers = maclisting::savedReaders();
        for (const SavedReader& reader : linuxdesktop::savedReaders()) readers.readers.push_back(reader);
        readers.unknownFile = linuxwords::kUnknownSavedFile;
        return readers;
    }();
    return known;
}

}  // namespace lullwick

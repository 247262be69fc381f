#include "model/DefaultSources.h"

#include "linux/JournalHistory.h"
#include "linux/LinuxAssertionSource.h"
#include "linux/LinuxChangeWatch.h"
#include "linux/LinuxHistorySwitch.h"
#include "linux/LinuxRecorder.h"
#include "linux/LinuxRestartSource.h"
#include "linux/LinuxWords.h"
#include "linux/SavedLinuxReadings.h"
#include "mac/PmsetLogHistory.h"
#include "mac/SavedListing.h"

#include <fstream>
#include <string_view>

namespace lullwick {

std::shared_ptr<AssertionSource> defaultAssertionSource() { return std::make_shared<LinuxAssertionSource>(); }

std::shared_ptr<RestartSource> defaultRestartSource() { return std::make_shared<LinuxRestartSource>(); }

namespace {

// The journal, or a Mac's saved power log given as --file: a helpdesk reads what it is
// sent. A journal file begins with its signature, "LPKSHHRH"; anything else is read as
// `pmset -g log` text.
class LinuxHistorySource final : public HistorySource {
public:
    const HistoryWords& words() const override { return m_journal.words(); }
    Result<HistoryReading, HistoryError> read(const HistoryQuery& query) const override {
        if (!query.file.empty() && !isJournalFile(query.file)) return m_macLog.read(query);
        return m_journal.read(query);
    }

private:
    static bool isJournalFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        char signature[8] = {};
        in.read(signature, sizeof signature);
        // Unreadable: the journal's reader says why.
        return !in || std::string_view(signature, sizeof signature) == "LPKSHHRH";
    }

    linuxhistory::JournalHistorySource m_journal;
    PmsetLogHistorySource m_macLog;
};

}  // namespace

std::shared_ptr<HistorySource> defaultHistorySource() { return std::make_shared<LinuxHistorySource>(); }

std::unique_ptr<ChangeWatch> defaultChangeWatch() { return linuxbus::makeLinuxChangeWatch(); }

std::variant<std::unique_ptr<Recorder>, NoRecorder> defaultRecorder(const Recorder::Settings& settings) {
    linuxrecord::RecorderOptions options;
    options.settings = settings;
    return linuxrecord::makeLinuxRecorder(std::move(options));
}

std::unique_ptr<HistorySwitch> defaultHistorySwitch() { return std::make_unique<linuxrecord::LinuxHistorySwitch>(); }

// A helpdesk opens what it is sent: a Mac's listings too.
const savedreading::SavedReaders& savedreading::savedReaders() {
    // Built on the first call, once even if several threads arrive together; later calls return a
    // reference to the same table.
    static const SavedReaders known = [] {
        SavedReaders readers;
        readers.readers = maclisting::savedReaders();
        for (const SavedReader& reader : linuxdesktop::savedReaders()) readers.readers.push_back(reader);
        // Set after the merge, so the Linux wording applies to Mac listings too.
        readers.unknownFile = linuxwords::kUnknownSavedFile;
        return readers;
    }();
    return known;
}

}  // namespace lullwick

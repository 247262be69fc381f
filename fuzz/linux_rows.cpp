// A Linux reading filed into the three kinds of sleep, then the Summary and Details
// reports made from it.
//
// The input is NUL-separated fields. The first holds one digit each for logind's, GNOME's
// and KDE's state (0 read, 1 absent, 2 failed), KDE's shape (0 none, 1 Plasma 5, 2 Plasma
// 6) and the missing buses (1 system, 2 session); the second the reading's own uid. Then
// records, each a tag field and its fields:
//   L what who why mode uid pid        a logind inhibitor
//   G app-id reason flags              a GNOME inhibitor
//   K app reason flags active what mode allowed   a KDE inhibition (flags empty: none)
//   P pid comm desktop-id name uid     what /proc said of a pid (empty: not read)
//   U uid name   A app-id name   S property value   D source detail   B/b bus message
// Every text is decoded as the bus reader hands it over: valid UTF-8 only.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "linux/LinuxRows.h"
#include "linux/LinuxSections.h"
#include "linux/LinuxWords.h"
#include "base/Text.h"
#include "reports/Clipboards.h"

using namespace lullwick;
using namespace lullwick::linuxdesktop;

namespace {

class Fields {
public:
    explicit Fields(std::string_view input) : m_rest(input) {}

    bool done() const { return m_done; }

    std::string_view raw() {
        if (m_done) return {};
        const std::size_t nul = m_rest.find('\0');
        const std::string_view field = m_rest.substr(0, nul);
        if (nul == std::string_view::npos) {
            m_done = true;
        } else {
            m_rest.remove_prefix(nul + 1);
        }
        return field;
    }
    std::string text() { return text::decodeUtf8Lossy(raw()); }
    std::optional<std::string> optionalText() {
        const std::string_view field = raw();
        if (field.empty()) return std::nullopt;
        return text::decodeUtf8Lossy(field);
    }
    // Decimal where it reads as such, else the field's bytes as a little-endian number.
    std::uint32_t number() {
        const std::string_view field = raw();
        if (const auto n = text::parseInt64(field)) return static_cast<std::uint32_t>(*n);
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < field.size() && i < 4; ++i) {
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(field[i])) << (8 * i);
        }
        return value;
    }
    std::optional<std::uint32_t> optionalNumber() {
        const std::string_view field = m_rest.substr(0, m_rest.find('\0'));
        if (m_done || field.empty()) {
            raw();
            return std::nullopt;
        }
        return number();
    }
    bool flag() {
        const std::string_view field = raw();
        return field.empty() || field[0] != '0';
    }

private:
    std::string_view m_rest;
    bool m_done = false;
};

SourceStatus::State stateFrom(char c) {
    switch (c % 3) {
        case 0:
            return SourceStatus::State::read;
        case 1:
            return SourceStatus::State::absent;
        default:
            return SourceStatus::State::failed;
    }
}

LinuxReading readingFrom(std::string_view input) {
    Fields fields(input);
    const std::string header(fields.raw());
    const auto digit = [&header](std::size_t i, char fallback) {
        return i < header.size() ? static_cast<char>(static_cast<unsigned char>(header[i]) - '0') : fallback;
    };
    LinuxReading reading;
    reading.capturedAt = Timestamp(std::chrono::seconds(1797501766));
    reading.sources = {{SourceId::logind, stateFrom(digit(0, 0)), ""},
                       {SourceId::gnomeSession, stateFrom(digit(1, 1)), ""},
                       {SourceId::kdePowerDevil, stateFrom(digit(2, 1)), ""}};
    const char shape = digit(3, 0);
    reading.kdeShape = shape % 3 == 1 ? KdeShape::plasma5 : shape % 3 == 2 ? KdeShape::plasma6 : KdeShape::none;
    const char buses = digit(4, 0);
    if (buses & 1) reading.systemBusError = "Connection refused";
    if (buses & 2) reading.sessionBusError = "No such file or directory";
    reading.ownUid = fields.number();

    for (int records = 0; records < 256 && !fields.done(); ++records) {
        const std::string_view tag = fields.raw();
        if (tag.empty()) continue;
        switch (tag[0]) {
            case 'L': {
                LogindInhibitor row;
                row.what = fields.text();
                row.who = fields.text();
                row.why = fields.text();
                row.mode = fields.text();
                row.uid = fields.number();
                row.pid = fields.number();
                reading.logindInhibitors.push_back(std::move(row));
                break;
            }
            case 'G': {
                GnomeInhibitor row;
                row.objectPath = "/org/gnome/SessionManager/Inhibitor" + std::to_string(reading.gnomeInhibitors.size() + 1);
                row.appId = fields.text();
                row.reason = fields.text();
                row.flags = fields.number();
                reading.gnomeInhibitors.push_back(std::move(row));
                break;
            }
            case 'K': {
                KdeInhibition row;
                row.app = fields.text();
                row.reason = fields.text();
                row.flags = fields.optionalNumber();
                row.active = fields.flag();
                row.what = fields.text();
                row.mode = fields.text();
                row.allowed = fields.flag();
                reading.kdeInhibitions.push_back(std::move(row));
                break;
            }
            case 'P': {
                const std::uint32_t pid = fields.number();
                RunningProcess facts;
                facts.comm = fields.optionalText();
                facts.desktopId = fields.optionalText();
                facts.displayName = fields.optionalText();
                facts.uid = fields.optionalNumber();
                reading.processes[pid] = std::move(facts);
                break;
            }
            case 'U': {
                const std::uint32_t uid = fields.number();
                reading.userNames[uid] = fields.text();
                break;
            }
            case 'A': {
                std::string id = fields.text();
                reading.appDisplayNames[id] = fields.text();
                break;
            }
            case 'S': {
                LogindProperty property;
                property.name = fields.text();
                property.value = fields.text();
                reading.logindProperties.push_back(std::move(property));
                break;
            }
            case 'D': {
                const std::uint32_t which = fields.number() % 3;
                reading.sources[which].detail = fields.text();
                break;
            }
            case 'B':
                reading.systemBusError = fields.text();
                break;
            case 'b':
                reading.sessionBusError = fields.text();
                break;
            default:
                break;
        }
    }
    return reading;
}

bool read(const LinuxReading& reading, SourceId id) {
    for (const SourceStatus& status : reading.sources) {
        if (status.id == id) return status.state == SourceStatus::State::read;
    }
    return false;
}

std::size_t fromSource(const AssertionsSnapshot& snapshot, std::string_view source) {
    std::size_t n = 0;
    for (const Assertion& a : snapshot.assertions) n += a.source() == source;
    return n;
}

void checkRow(const Assertion& a) {
    LULLWICK_FUZZ_CHECK(text::isValidUtf8(a.processName()));
    for (std::string_view s : {a.source(), a.type(), a.mode()}) LULLWICK_FUZZ_CHECK(text::isValidUtf8(s));
    if (a.namedReason()) LULLWICK_FUZZ_CHECK(text::isValidUtf8(*a.namedReason()));
    // The screen's texts are shown text, whatever the services said.
    LULLWICK_FUZZ_CHECK(!a.title().empty());
    for (std::string_view s : {a.title(), a.activity()}) LULLWICK_FUZZ_CHECK(text::isShown(s));
    for (const std::optional<std::string_view>& s : {a.reasonLine(), a.note(), a.explanation(), a.callToAction()}) {
        if (s) LULLWICK_FUZZ_CHECK(text::isShown(*s));
    }
    LULLWICK_FUZZ_CHECK(a.listedUnder == a.blocks);
    // A helper that only delays something keeps nothing awake.
    if (a.expectedHelper) LULLWICK_FUZZ_CHECK(a.blocks.none());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LinuxReading reading = readingFrom(fuzz::bytes(data, size));
    const AssertionsSnapshot snapshot = classifyReading(reading);
    LULLWICK_FUZZ_CHECK(snapshot.words == &linuxWords());

    // Counts: one row per listed lock, less the duplicates the rules drop.
    const bool gnomeRead = read(reading, SourceId::gnomeSession);
    const bool kdeRead = read(reading, SourceId::kdePowerDevil);
    LULLWICK_FUZZ_CHECK(fromSource(snapshot, linuxwords::kSourceLogind) <= reading.logindInhibitors.size());
    if (!gnomeRead) LULLWICK_FUZZ_CHECK(fromSource(snapshot, linuxwords::kSourceLogind) == reading.logindInhibitors.size());
    LULLWICK_FUZZ_CHECK(fromSource(snapshot, linuxwords::kSourceGnome) == (gnomeRead ? reading.gnomeInhibitors.size() : 0));
    const std::size_t kde = fromSource(snapshot, linuxwords::kSourceKde);
    LULLWICK_FUZZ_CHECK(kdeRead ? kde <= reading.kdeInhibitions.size() : kde == 0);
    if (kdeRead && reading.kdeShape != KdeShape::plasma5) LULLWICK_FUZZ_CHECK(kde == reading.kdeInhibitions.size());
    LULLWICK_FUZZ_CHECK(snapshot.assertions.size() ==
                        fromSource(snapshot, linuxwords::kSourceLogind) + fromSource(snapshot, linuxwords::kSourceGnome) + kde);

    // Every row is either under a kind it blocks, or among the ones that block nothing.
    std::size_t blocking = 0;
    for (const Assertion& a : snapshot.assertions) {
        checkRow(a);
        bool any = false;
        for (SleepKind kind : allSleepKinds) {
            const std::vector<const Assertion*> entries = snapshot.blockerEntries(kind);
            const bool listed = std::find(entries.begin(), entries.end(), &a) != entries.end();
            LULLWICK_FUZZ_CHECK(listed == a.blocks.has(kind));
            LULLWICK_FUZZ_CHECK(!listed || snapshot.isBlocked(kind));
            any = any || listed;
        }
        blocking += any;
    }
    LULLWICK_FUZZ_CHECK(blocking + snapshot.nonBlockingAssertions().size() == snapshot.assertions.size());

    LULLWICK_FUZZ_CHECK(text::isValidUtf8(snapshot.rawOutput()));
    for (const RawSection& section : snapshot.rawSections) LULLWICK_FUZZ_CHECK(text::isValidUtf8(section.text));
    for (const std::string& line : snapshot.sourceLines) LULLWICK_FUZZ_CHECK(text::isValidUtf8(line));
    LULLWICK_FUZZ_CHECK(snapshot.sourceLines.size() >= reading.sources.size());
    if (const std::optional<std::string> error = readingError(reading)) {
        LULLWICK_FUZZ_CHECK(!error->empty() && text::isValidUtf8(*error));
    }

    // The reports: valid text, and the streamed form the same as the whole one.
    const ResolvedNames names{{static_cast<Pid>(reading.ownUid), "resolved"}};
    const std::string summary = SummaryClipboard::text(snapshot, names);
    LULLWICK_FUZZ_CHECK(!summary.empty() && text::isValidUtf8(summary));
    std::string streamed;
    SummaryClipboard::write(snapshot, names, {}, [&streamed](std::string_view piece) { streamed += piece; });
    LULLWICK_FUZZ_CHECK(streamed == summary);

    const std::string settings = snapshot.rawSections.empty() ? std::string() : snapshot.rawSections.back().text;
    const std::string details = DetailsClipboard::text(snapshot, settings, linuxWords());
    LULLWICK_FUZZ_CHECK(!details.empty() && text::isValidUtf8(details));
    streamed.clear();
    DetailsClipboard::write(&snapshot, settings, linuxWords(), [&streamed](std::string_view piece) { streamed += piece; });
    LULLWICK_FUZZ_CHECK(streamed == details);
    return 0;
}

#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateFormat.h"
#include "model/Assertion.h"
#include "model/ProcessInfo.h"
#include "model/Words.h"

// Small builders for the report tests: rows and snapshots written field by field, as a
// platform hands them over, and the words they are rendered with. No platform reads
// anything here: each row says itself what it keeps off and what it shows.
namespace lullwick::testing {

inline const LocaleSettings kUsEnglishUtc{"en_US", "UTC"};

// Thursday, December 17, 2026, 10:02:46 UTC.
inline Timestamp thursdayMorning() {
    return Timestamp(std::chrono::seconds(1797501766));
}

inline constexpr SleepKinds kIdle{SleepKind::idleSystem};
inline constexpr SleepKinds kIdleAndDisplay{SleepKind::idleSystem, SleepKind::display};
inline constexpr SleepKinds kAllSleep = SleepKinds::all();

// One row. The listed fields are outside text, as a source gave them; the title and the
// texts after it are what the screens show.
struct RowFields {
    SleepKinds blocks{};
    // The Summary sections that list it; absent: every kind it keeps off.
    std::optional<SleepKinds> listedUnder = std::nullopt;
    std::optional<Pid> pid = 1;
    std::optional<Pid> createdForPID = std::nullopt;
    std::string processName = "proc";
    std::string assertionID = "0x1";
    std::string type = "hold";
    std::string timeHeld = "00:00:01";
    std::optional<std::string> namedReason = std::nullopt;
    std::optional<std::string> extras = std::nullopt;
    std::string title{};
    std::string activity{};  // after the holder's name and pid: "—Keeping the Mac awake …"
    std::string source{};    // the service that listed it
    std::string standsFor{};  // the source it stands for while that one is not read
    std::optional<std::string> explanation = std::nullopt;
    std::optional<std::string> callToAction = std::nullopt;
};

inline Assertion makeRow(const RowFields& row) {
    auto text = std::make_shared<KeptText>();
    const auto outside = [&text](const std::optional<std::string>& value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return text->keep(*value);
    };
    const auto shown = [&text](const std::optional<std::string>& value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return text->keepShown(*value);
    };
    Assertion::Fields fields;
    fields.processName = text->keep(row.processName);
    fields.assertionID = text->keep(row.assertionID);
    fields.timeHeld = text->keep(row.timeHeld);
    fields.type = text->keep(row.type);
    fields.namedReason = outside(row.namedReason);
    fields.extras = outside(row.extras);
    fields.title = text->keepShown(row.title);
    RowTexts texts;
    texts.source = text->keep(row.source);
    texts.standsFor = text->keep(row.standsFor);
    texts.activity = text->keepShown(row.activity);
    texts.explanation = shown(row.explanation);
    texts.callToAction = shown(row.callToAction);
    const RowTexts* kept = text->keep(texts);

    Assertion made(text, fields, kept);
    made.id = Uuid::random();
    made.pid = row.pid;
    made.createdForPID = row.createdForPID;
    made.blocks = row.blocks;
    made.listedUnder = row.listedUnder.value_or(row.blocks);
    return made;
}

// The well-known processes of the test words: a created-for process named here speaks
// for the rows made for it.
inline const ProcessInfo* testCatalogue(std::string_view processName) {
    static const std::map<std::string, ProcessInfo, std::less<>> entries{
        {"Spotify",
         {"Spotify is playing or holding a session", "Spotify holds sleep off while audio plays.",
          "Pause playback or quit Spotify."}},
        {"caffeinate",
         {"The caffeinate tool is keeping your Mac awake", "Someone ran the caffeinate command.",
          "Find the Terminal window that ran it."}},
    };
    const auto found = entries.find(processName);
    return found == entries.end() ? nullptr : &found->second;
}

// What the test words do: look in the catalogue above; a Details line is drawn plain.
class TestBehaviour final : public PlatformBehaviour {
public:
    const ProcessInfo* catalogueEntry(std::string_view processName) const override {
        return testCatalogue(processName);
    }
    LineRuns detailsLine(std::string_view line) const override { return {{std::string(line), "primary", false}}; }
};

// The words of a reading that lists its rows itself, with no sections of its own: the
// texts these tests expect the reports to carry.
inline const Words& testWords() {
    static const TestBehaviour behaviour;
    static const Words words = [] {
        Words w;
        w.options.originKey = "macOSListing";  // one of the origins the JSON schema knows
        w.texts.liveSourceName = "live listing";
        w.texts.headlineClear = "Nothing is preventing your Mac from sleeping.";
        w.behaviour = &behaviour;
        w.texts.assertionsHeading = "pmset -g assertions";
        w.texts.settingsHeading = "pmset -g";
        w.texts.decodeCardSource = "Shutdown stall report";
        w.texts.decodedReportLine = "Hung process: {process}";
        // No verdict of its own for several likely causes: the one-cause verdict stands.
        w.texts.verdictLikelyMany = std::nullopt;
        w.texts.watchNowBlocking = "{holder} is now blocking {kinds}";
        w.texts.watchNowBlockingBecause = "{holder} is now blocking {kinds}: “{reason}”";
        w.texts.watchNowHolding = "{holder} now holds an assertion that blocks no sleep";
        w.texts.watchNowHoldingBecause = "{holder} now holds an assertion that blocks no sleep: “{reason}”";
        w.texts.watchReleased = "{holder} released its assertion";
        return w;
    }();
    return words;
}

inline AssertionsSnapshot makeSnapshot(const std::vector<RowFields>& rows, Timestamp capturedAt = thursdayMorning()) {
    AssertionsSnapshot snapshot;
    snapshot.words = &testWords();
    snapshot.capturedAt = capturedAt;
    for (const RowFields& row : rows) snapshot.assertions.push_back(makeRow(row));
    return snapshot;
}

}  // namespace lullwick::testing

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "mac/MacWords.h"
#include "mac/PMSetService.h"
#include "mac/ProcessCatalog.h"
#include "mac/PMSetRows.h"
#include "ui/Presentation.h"
#include "ui/Appearance.h"

namespace lullwick::ui {
namespace {

const LocaleSettings kLocale{"en_US", "UTC"};
// 2026-05-18 13:18:46 UTC
const Timestamp kTime{std::chrono::seconds{1779110326}};

Assertion makeAssertion(Pid pid, std::string process, std::string type, std::optional<std::string> named,
                        std::optional<std::string> extras = std::nullopt, std::string held = "00:05:32") {
    auto text = std::make_shared<KeptText>();
    const auto kept = [&text](const std::optional<std::string>& value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return text->keep(*value);
    };
    pmsetrows::Entry entry;
    entry.pid = pid;
    entry.processName = text->keep(process);
    entry.assertionID = "0x0000c8a4000190a1";
    entry.timeHeld = text->keep(held);
    entry.rawType = text->keep(type);
    entry.namedReason = kept(named);
    entry.extras = kept(extras);
    return pmsetrows::rowOf(entry, text);
}

TEST(HeaderState, FollowsSnapshotThenFetching) {
    struct Case {
        bool snapshot;
        bool fetching;
        std::string status;
        bool spinner, copy, refresh;
    };
    const std::string time = "Last checked 1:18:46\u202FPM";
    const std::vector<Case> cases{
        {true, false, time, false, true, true},
        {true, true, time, true, true, false},
        {false, true, "Reading pmset…", true, false, false},
        {false, false, "Click Refresh to read pmset.", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("snapshot=") + (c.snapshot ? "yes" : "no") + " fetching=" + (c.fetching ? "yes" : "no"));
        const HeaderState state =
            headerState(c.snapshot ? std::optional<Timestamp>(kTime) : std::nullopt, c.fetching, kLocale, macWords());
        EXPECT_EQ(state.statusText, c.status);
        EXPECT_EQ(state.spinnerShown, c.spinner);
        EXPECT_EQ(state.copyEnabled, c.copy);
        EXPECT_EQ(state.refreshEnabled, c.refresh);
    }
}

TEST(HeaderState, NamesTheSavedListingShown) {
    // The file's own capture time, also while a reading that will replace it runs.
    for (bool fetching : {false, true}) {
        SCOPED_TRACE(fetching ? "fetching" : "idle");
        const HeaderState state = headerState(kTime, fetching, kLocale, macWords(),
                                              std::string("saved-listing.txt"));
        EXPECT_EQ(state.statusText, "Showing saved-listing.txt, captured 1:18:46\u202FPM");
        EXPECT_TRUE(state.copyEnabled);
        EXPECT_EQ(state.refreshEnabled, !fetching);
    }
}

TEST(HeaderState, SaysItIsWatchingAndWhatItCannotFollow) {
    using Sources = std::vector<std::string>;
    struct Case {
        const char* name;
        std::optional<Timestamp> capturedAt;
        bool fetching;
        std::optional<std::string> saved;
        std::optional<Sources> watching;
        std::string status;
        bool spinner;
    };
    const std::vector<Case> cases{
        {"watching", kTime, false, std::nullopt, Sources{}, "Watching \u00b7 updated 1:18:46\u202FPM", false},
        // The quick reading a change brings shows no spinner.
        {"a change being read", kTime, true, std::nullopt, Sources{}, "Watching \u00b7 updated 1:18:46\u202FPM", false},
        {"a source lost", kTime, false, std::nullopt, Sources{"logind: Connection refused", "pmset: stopped"},
         "Watching \u00b7 updated 1:18:46\u202FPM \u00b7 not watched: logind: Connection refused; pmset: stopped", false},
        {"not watching", kTime, true, std::nullopt, std::nullopt, "Last checked 1:18:46\u202FPM", true},
        // Nothing read yet, or a saved file shown: the usual status.
        {"no reading yet", std::nullopt, true, std::nullopt, Sources{}, "Reading pmset\u2026", true},
        {"a saved file", kTime, false, std::string("saved.txt"), Sources{}, "Showing saved.txt, captured 1:18:46\u202FPM",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeaderState state =
            headerState(c.capturedAt, c.fetching, kLocale, macWords(), c.saved, false, false, c.watching);
        EXPECT_EQ(state.statusText, c.status);
        EXPECT_EQ(state.spinnerShown, c.spinner);
    }
}

TEST(OpenFailure, OneSentenceNamingTheFile) {
    using Kind = SavedFileError::Kind;
    struct Case {
        SavedFileError error;
        std::string message;
    };
    const auto error = [](Kind kind, std::string path, int code, std::uintmax_t limit) {
        SavedFileError made;
        made.kind = kind;
        made.path = std::move(path);
        made.error = code;
        made.limit = limit;
        return made;
    };
    const std::vector<Case> cases{
        {error(Kind::folder, "/home/alice/Downloads", EISDIR, 0), "Couldn’t open “Downloads”: it’s a folder, not a saved listing."},
        {error(Kind::tooLarge, "/tmp/big.txt", EFBIG, 64ull * 1024 * 1024), "Couldn’t open “big.txt”: it’s larger than 64 MiB."},
        {error(Kind::tooLarge, "big.txt", EFBIG, 16 * 1024), "Couldn’t open “big.txt”: it’s larger than 16 KiB."},
        {error(Kind::tooLarge, "big.txt", EFBIG, 1000), "Couldn’t open “big.txt”: it’s larger than 1000 bytes."},
        {error(Kind::system, "/root/listing.txt", EACCES, 0), "Couldn’t open “listing.txt”: Permission denied."},
        {error(Kind::notAFile, "/tmp/fifo", 0, 0), "Couldn’t open “fifo”: it’s a device or a pipe, not a saved listing."},
        // A file name may hold anything: it reaches the window as text only.
        {error(Kind::system, "/tmp/a\x1b]52;c;cm0=\x07" "b\nc.txt", ENOENT, 0),
         "Couldn’t open “a ]52;c;cm0= b c.txt”: No such file or directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(openFailureMessage({savedreading::OpenError::Kind::file, c.error, c.error.path, {}}), c.message);
    }
    // A file that holds no reading: its reader's sentence says what it is instead.
    EXPECT_EQ(openFailureMessage({savedreading::OpenError::Kind::notReading, {}, "/etc/hostname",
                                  std::string(savedreading::kEmptyFile)}),
              savedreading::kEmptyFile);
    EXPECT_EQ(sizeText(1), "1 byte");
    EXPECT_EQ(sizeText(1536), "1536 bytes");
}

TEST(BlockerCount, SingularOnlyForOne) {
    EXPECT_EQ(blockerCountText(1), "1 blocker");
    EXPECT_EQ(blockerCountText(2), "2 blockers");
    EXPECT_EQ(blockerCountText(3), "3 blockers");
}

TEST(BlockerRow, CataloguedHolderCreatedForCataloguedProcess) {
    // coreaudiod holds the assertion on behalf of Spotify: Spotify's entry speaks.
    const Assertion a = makeAssertion(364, "coreaudiod", "PreventUserIdleSystemSleep",
                                      "com.apple.audio.context386.preventuseridlesleep",
                                      "Created for PID: 2210. \nResources: audio-out BuiltInSpeakerDevice",
                                      "01:12:40");
    const ProcessInfo spotify = *ProcessCatalog::info("Spotify");
    const BlockerRow row = blockerRow(a, {{2210, "Spotify"}}, macWords());
    EXPECT_EQ(row.title, spotify.headline);
    EXPECT_EQ(row.heldText, "Held 1h 12m");
    EXPECT_EQ(row.processName, "coreaudiod");
    EXPECT_EQ(row.processName + row.processLineRest,
              "coreaudiod (pid 364)—Keeping the Mac awake while otherwise idle.");
    EXPECT_EQ(row.createdForLine, "Created for Spotify (pid 2210)");
    EXPECT_EQ(row.explanation, spotify.explanation);
    EXPECT_EQ(row.callToAction, spotify.callToAction);
    EXPECT_EQ(row.pidToCopy, "2210");
}

TEST(BlockerRow, CataloguedHolderWhoseCreatedForProcessIsUnresolved) {
    const Assertion a = makeAssertion(364, "coreaudiod", "PreventUserIdleSystemSleep", "audio",
                                      "Created for PID: 812. ");
    const ProcessInfo coreaudiod = *ProcessCatalog::info("coreaudiod");
    const BlockerRow row = blockerRow(a, {}, macWords());
    EXPECT_EQ(row.title, coreaudiod.headline);
    EXPECT_EQ(row.createdForLine, "Created for pid 812");
    EXPECT_EQ(row.explanation, coreaudiod.explanation);
    EXPECT_EQ(row.callToAction, coreaudiod.callToAction);
    // The process it was created for is the one to look up.
    EXPECT_EQ(row.pidToCopy, "812");
}

TEST(BlockerRow, UncataloguedHolderShowsNoCatalogueTexts) {
    const Assertion a = makeAssertion(812, "Safari", "PreventUserIdleDisplaySleep", "Playing video");
    const BlockerRow row = blockerRow(a, {{812, "Safari"}}, macWords());
    EXPECT_EQ(row.title, "Playing video");
    EXPECT_FALSE(row.createdForLine.has_value());
    EXPECT_FALSE(row.explanation.has_value());
    EXPECT_FALSE(row.callToAction.has_value());
    EXPECT_EQ(row.pidToCopy, "812");
}

TEST(BlockerRow, UncataloguedHolderCreatedForUncataloguedProcess) {
    const Assertion a = makeAssertion(900, "VideoHelper", "PreventUserIdleDisplaySleep", "Playing video",
                                      "Created for PID: 901. ");
    const BlockerRow row = blockerRow(a, {{901, "MyPlayer"}}, macWords());
    EXPECT_EQ(row.title, "Playing video");
    EXPECT_EQ(row.createdForLine, "Created for MyPlayer (pid 901)");
    EXPECT_FALSE(row.explanation.has_value());
    EXPECT_FALSE(row.callToAction.has_value());
    EXPECT_EQ(row.pidToCopy, "901");
}

TEST(BlockerRow, ExplanationHiddenWhenItRepeatsTheReasonText) {
    // An uncatalogued helper whose own reason reads exactly like the explanation of the
    // catalogued process it works for.
    const ProcessInfo spotify = *ProcessCatalog::info("spotify");
    const Assertion a = makeAssertion(950, "AudioHelper", "PreventUserIdleSystemSleep", spotify.explanation,
                                      "Created for PID: 2210. ");
    const BlockerRow row = blockerRow(a, {{2210, "Spotify"}}, macWords());
    EXPECT_EQ(row.title, spotify.headline);
    EXPECT_FALSE(row.explanation.has_value());
    EXPECT_EQ(row.callToAction, spotify.callToAction);
}

AssertionsSnapshot parse(const std::string& listing) { return PMSetService::parse(listing, kTime); }

const std::string kIdleAndDisplay =
    "2026-05-18 15:18:46 +0200 \n"
    "Listed by owning process:\n"
    "   pid 98217(caffeinate): [0x00045477000194b3] 00:00:03 PreventUserIdleSystemSleep named: \"caffeinate command-line tool\" \n"
    "   pid 812(Safari): [0x0000c8a4000190a1] 00:12:09 PreventUserIdleDisplaySleep named: \"Playing video\" \n"
    "   pid 152(WindowServer): [0x0000c4b100098d2a] 00:00:01 UserIsActive named: \"com.apple.iohideventsystem.queue.tickle\" \n";

std::vector<std::string> keys(const SummaryScreen& screen) {
    std::vector<std::string> result;
    for (const SleepSection& section : screen.sections) result.push_back(section.key);
    return result;
}

TEST(SummaryScreen, InputCombinations) {
    const AssertionsSnapshot snapshot = parse(kIdleAndDisplay);
    const std::string error = "Couldn't run pmset: No such file or directory";

    const SummaryScreen nothing = summaryScreen(std::nullopt, std::nullopt, {}, false);
    EXPECT_TRUE(nothing.showsReading);
    EXPECT_FALSE(nothing.showsSnapshot);
    EXPECT_FALSE(nothing.errorMessage);

    const SummaryScreen onlyError = summaryScreen(std::nullopt, error, {}, false);
    EXPECT_FALSE(onlyError.showsReading);
    EXPECT_FALSE(onlyError.showsSnapshot);
    EXPECT_EQ(onlyError.errorMessage, error);
    EXPECT_TRUE(onlyError.sections.empty());

    const SummaryScreen reading = summaryScreen(snapshot, std::nullopt, {}, false);
    EXPECT_FALSE(reading.showsReading);
    EXPECT_TRUE(reading.showsSnapshot);
    EXPECT_FALSE(reading.errorMessage);
    EXPECT_EQ(reading.sections.size(), 3u);

    const SummaryScreen both = summaryScreen(snapshot, error, {}, false);
    EXPECT_TRUE(both.showsSnapshot);
    EXPECT_EQ(both.errorMessage, error);
    EXPECT_EQ(both.sections.size(), 3u);
}

TEST(SummaryScreen, OrderFlagMovesClearSectionsFirstButNotTheHeadline) {
    const AssertionsSnapshot snapshot = parse(kIdleAndDisplay);
    const SummaryScreen blockedFirst = summaryScreen(snapshot, std::nullopt, {}, false);
    const SummaryScreen clearFirst = summaryScreen(snapshot, std::nullopt, {}, true);
    EXPECT_EQ(keys(blockedFirst), (std::vector<std::string>{"idleSystem", "display", "system"}));
    EXPECT_EQ(keys(clearFirst), (std::vector<std::string>{"system", "idleSystem", "display"}));
    EXPECT_EQ(blockedFirst.headline.text, "Currently blocking: idle system sleep, display sleep.");
    EXPECT_EQ(clearFirst.headline.text, blockedFirst.headline.text);
    EXPECT_EQ(clearFirst.headline.symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(clearFirst.headline.color, "orange");
}

TEST(SummaryScreen, SectionsCarryCountsIconsAndRows) {
    const SummaryScreen screen = summaryScreen(parse(kIdleAndDisplay), std::nullopt, {}, false);
    const SleepSection& idle = screen.sections[0];
    EXPECT_EQ(idle.title, "Idle system sleep");
    EXPECT_TRUE(idle.blocked);
    // The display assertion blocks idle sleep too, so it is listed in both sections.
    EXPECT_EQ(idle.countText, "2 blockers");
    EXPECT_EQ(idle.look.symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(screen.sections[1].countText, "1 blocker");
    EXPECT_EQ(screen.sections[1].rows.at(0).title, idle.rows.at(1).title);

    const SleepSection& system = screen.sections[2];
    EXPECT_FALSE(system.blocked);
    EXPECT_EQ(system.countText, "");
    EXPECT_EQ(system.look.symbol, "checkmark.circle.fill");
    EXPECT_EQ(system.look.color, "green");
    EXPECT_TRUE(system.rows.empty());

    ASSERT_TRUE(screen.others.has_value());
    EXPECT_EQ(screen.others->countText, "1");
    EXPECT_EQ(screen.others->rows.at(0).processName, "WindowServer");
}

TEST(SummaryScreen, EmptySnapshotIsCalmWithoutOtherAssertions) {
    const SummaryScreen screen =
        summaryScreen(parse("2026-05-18 15:18:46 +0200 \nListed by owning process:\n"), std::nullopt, {}, true);
    EXPECT_EQ(screen.headline.text, "Nothing is preventing your Mac from sleeping.");
    EXPECT_EQ(screen.headline.symbol, "moon.zzz.fill");
    EXPECT_EQ(screen.headline.color, "green");
    EXPECT_EQ(keys(screen), (std::vector<std::string>{"idleSystem", "system", "display"}));
    for (const SleepSection& section : screen.sections) EXPECT_EQ(section.countText, "");
    EXPECT_FALSE(screen.others.has_value());
}

// ---- Details -------------------------------------------------------------------------

TEST(DetailsScreen, NoOutputWhenAbsentOrEmpty) {
    AssertionsSnapshot empty = parse("");
    empty.setRawOutput({});
    const AssertionsSnapshot full = parse(kIdleAndDisplay);

    EXPECT_FALSE(detailsScreen(std::nullopt, "", macWords())[0].lines.has_value());
    EXPECT_FALSE(detailsScreen(std::nullopt, "", macWords())[1].lines.has_value());
    EXPECT_FALSE(detailsScreen(empty, "x", macWords())[0].lines.has_value());
    const std::vector<DetailsSection> sections = detailsScreen(full, "Currently in use:\n sleep 1", macWords());
    EXPECT_EQ(sections[0].heading, "pmset -g assertions");
    EXPECT_EQ(sections[1].heading, "pmset -g");
    ASSERT_TRUE(sections[0].lines.has_value());
    EXPECT_EQ(sections[0].lines->size(), 6u);  // the final line feed adds a blank row
    ASSERT_TRUE(sections[1].lines.has_value());
    EXPECT_EQ(sections[1].lines->at(0), (LineRuns{{"Currently in use:", "primary", true}}));
}

// ---- Restart -------------------------------------------------------------------------

RestartAnalysis analysisWith(std::vector<RestartFinding> findings, bool stallPath, bool decoded) {
    RestartAnalysis analysis;
    analysis.words = &macWords();
    analysis.ranAt = kTime;
    analysis.findings = std::move(findings);
    if (stallPath) analysis.stallReportPath = "/reports/shutdown_stall_2026-05-18-151846_Mac.shutdownStall";
    if (decoded) analysis.decodedStallProcess = "DPSubmissionService [1244]";
    return analysis;
}

RestartFinding finding(RestartSeverity severity, std::string source) {
    return RestartFinding::make(severity, std::move(source), "Title", "Detail", std::nullopt);
}

TEST(RestartScreen, ModelStates) {
    const RestartAnalysis analysis = analysisWith({finding(RestartSeverity::possible, "Shutdown stall report")},
                                                  true, false);
    struct Case {
        std::string name;
        bool hasAnalysis, analyzing, decoding;
        std::string label;
        bool enabled, spinner;
        std::string status;
        bool showsAnalysis, hint;
    };
    const std::string checked = "Checked 1:18:46\u202FPM";
    const std::string reading = "Reading pmset, scanning loginwindow logs…";
    const std::vector<Case> cases{
        {"fresh", false, false, false, "Analyze", true, false, "", false, true},
        {"first analysis", false, true, false, "Analyze", false, true, reading, false, false},
        {"analysed", true, false, false, "Analyze again", true, false, checked, true, false},
        {"analysing again", true, true, false, "Analyze again", false, true, reading, true, false},
        {"decoding", true, false, true, "Analyze again", true, false, checked, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RestartScreen screen =
            restartScreen(c.hasAnalysis ? std::optional(analysis) : std::nullopt, c.analyzing, c.decoding, kLocale, macWords());
        EXPECT_EQ(screen.analyzeLabel, c.label);
        EXPECT_EQ(screen.analyzeEnabled, c.enabled);
        EXPECT_EQ(screen.spinnerShown, c.spinner);
        EXPECT_EQ(screen.statusText, c.status);
        EXPECT_EQ(screen.showsAnalysis, c.showsAnalysis);
        EXPECT_EQ(screen.showsHint, c.hint);
        EXPECT_EQ(screen.cards.size(), c.hasAnalysis ? 1u : 0u);
    }
}

TEST(RestartScreen, DecodeButtonLabels) {
    const std::vector<RestartFinding> findings{finding(RestartSeverity::possible, "Shutdown stall report")};
    const RestartScreen before = restartScreen(analysisWith(findings, true, false), false, false, kLocale, macWords());
    EXPECT_EQ(before.stall.decodeLabel, "Decode latest stall report");
    EXPECT_TRUE(before.stall.decodeEnabled);
    EXPECT_FALSE(before.stall.decodedLine.has_value());

    const RestartScreen decoding = restartScreen(analysisWith(findings, true, false), false, true, kLocale, macWords());
    EXPECT_TRUE(decoding.stall.decodeSpinner);
    EXPECT_FALSE(decoding.stall.decodeEnabled);
    EXPECT_EQ(decoding.stall.decodeLabel, "");

    const RestartScreen after = restartScreen(analysisWith(findings, true, true), false, false, kLocale, macWords());
    EXPECT_EQ(after.stall.decodeLabel, "Decode again");
    EXPECT_EQ(after.stall.decodedLine, "Process that hung the shutdown: DPSubmissionService [1244]");
    EXPECT_TRUE(after.stall.revealPath.has_value());

    // A decode may run while an analysis runs too.
    EXPECT_TRUE(restartScreen(analysisWith(findings, true, false), true, false, kLocale, macWords()).stall.decodeEnabled);
}

TEST(RestartScreen, OnlyTheStallCardCarriesTheStallControls) {
    const RestartAnalysis analysis = analysisWith({finding(RestartSeverity::likely, "Software update"),
                                                   finding(RestartSeverity::possible, "Shutdown stall report"),
                                                   finding(RestartSeverity::possible, "shutdown stall report"),
                                                   finding(RestartSeverity::info, "Running applications")},
                                                  true, false);
    const RestartScreen screen = restartScreen(analysis, false, false, kLocale, macWords());
    ASSERT_EQ(screen.cards.size(), 4u);
    EXPECT_FALSE(screen.cards[0].isStall);
    EXPECT_TRUE(screen.cards[1].isStall);
    EXPECT_FALSE(screen.cards[2].isStall);
    EXPECT_FALSE(screen.cards[3].isStall);
    EXPECT_EQ(screen.verdict.text, "Found a likely cause that's holding up restart.");
    EXPECT_EQ(screen.verdict.color, "red");
    EXPECT_EQ(screen.cards[0].severity.badge, "Likely");
    EXPECT_EQ(screen.cards[3].severity.badge, "For reference");
    EXPECT_EQ(screen.cards[3].severity.color, "blue");
    EXPECT_EQ(screen.cards[3].severity.symbol, "info.circle");
}

TEST(RestartScreen, VerdictIgnoresReferenceFindings) {
    const RestartScreen info =
        restartScreen(analysisWith({finding(RestartSeverity::info, "Running applications")}, false, false), false,
                      false, kLocale, macWords());
    EXPECT_EQ(info.verdict.symbol, "checkmark.circle.fill");
    EXPECT_EQ(info.verdict.color, "green");
    const RestartScreen possible =
        restartScreen(analysisWith({finding(RestartSeverity::possible, "loginwindow log")}, false, false), false,
                      false, kLocale, macWords());
    EXPECT_EQ(possible.verdict.symbol, "magnifyingglass.circle.fill");
    EXPECT_EQ(possible.verdict.color, "orange");
}

TEST(AnalyzeShortcut, OnlyOnTheRestartTabWhileIdle) {
    EXPECT_TRUE(analyzeShortcutEnabled(true, false));
    EXPECT_FALSE(analyzeShortcutEnabled(true, true));
    EXPECT_FALSE(analyzeShortcutEnabled(false, false));
}

TEST(Tabs, RawValuesRoundTrip) {
    EXPECT_EQ(tabFromRawValue("Restart"), Tab::restart);
    EXPECT_EQ(rawValue(Tab::details), "Details");
    EXPECT_FALSE(tabFromRawValue("restart").has_value());
    EXPECT_FALSE(tabFromRawValue("").has_value());
}

// ---- Symbols -------------------------------------------------------------------------

TEST(Symbols, EverySymbolOfTheScreensHasAnIconOfTheAppsOwn) {
    const std::vector<std::string> used{
        "moon.zzz", "restart.circle", "doc.text.magnifyingglass", "doc.on.doc", "arrow.clockwise",
        "moon.zzz.fill", "exclamationmark.triangle.fill", "checkmark.circle.fill", "info.circle.fill",
        "info.circle", "list.bullet.rectangle", "gearshape", "chart.line.uptrend.xyaxis", "stethoscope",
        "exclamationmark.octagon.fill", "magnifyingglass.circle.fill", "magnifyingglass",
        "arrow.turn.down.right", "wand.and.stars", "folder", "chevron.down", "chevron.right"};
    const Appearance appearance;
    for (const std::string& symbol : used) {
        SCOPED_TRACE(symbol);
        const QString source = appearance.iconSource(QString::fromStdString(symbol));
        ASSERT_FALSE(source.isEmpty());
        // Drawn, and drawn in one colour, so that tinting it from the palette loses nothing.
        const QImage image = QImage(source.mid(3)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << source.toStdString();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0) continue;
                ++painted;
                EXPECT_EQ(pixel.rgb() & 0xffffff, 0u) << x << "," << y;
            }
        }
        EXPECT_GT(painted, image.width() * image.height() / 10);
    }
    EXPECT_TRUE(appearance.iconSource(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_TRUE(appearance.iconSource(QString()).isEmpty());
}

}  // namespace
}  // namespace lullwick::ui

// Parsing cost of `pmset -g assertions` listings of growing size, next to the cost of
// only cutting the same text into lines, so the parser's own share stays visible.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "mac/PMSetService.h"
#include "base/Text.h"

namespace {

using lullwick::PMSetService;

// A listing in the tool's layout: a few entry shapes with their continuation lines.
std::string makeListing(std::int64_t entries) {
    // The header has the same size for any number of entries, so it weighs most in the ten-entry
    // run and hardly at all in the largest.
    std::string text =
        "2026-05-18 15:18:46 +0200 \n"
        "Assertion status system-wide:\n"
        "   BackgroundTask                 1\n"
        "   ApplePushServiceTask           0\n"
        "   UserIsActive                   1\n"
        "   PreventUserIdleDisplaySleep    1\n"
        "   PreventSystemSleep             0\n"
        "   ExternalMedia                  0\n"
        "   PreventUserIdleSystemSleep     1\n"
        "   NetworkClientActive            0\n"
        "Listed by owning process:\n";
    // Reused for every formatted line, so each must be appended to text before the next is
    // written. The longest shape stays well below 256 characters; snprintf would cut a longer one
    // rather than overrun.
    char line[256];
    for (std::int64_t i = 0; i < entries; ++i) {
        // Pid and id both grow with i, so no two entries share either one.
        const long long pid = 100 + i;
        const unsigned long long id = 0x00045477000194b3ULL + static_cast<unsigned long long>(i);
        // The four shapes take turns and have 4, 3, 2 and 1 lines, so four entries make ten lines.
        // Ten entries come out as 3, 3, 2 and 2 of the shapes.
        switch (i % 4) {
            case 0:
                std::snprintf(line, sizeof line,
                              "   pid %lld(caffeinate): [0x%016llx] 00:00:03 "
                              "PreventUserIdleSystemSleep named: \"caffeinate command-line "
                              "tool\" \n",
                              pid, id);
                text += line;
                text += "\tDetails: caffeinate asserting on behalf of '/bin/zsh' (pid 1840)\n";
                text += "\tLocalized=THE CAFFEINATE TOOL IS PREVENTING SLEEP.\n";
                text += "\tTimeout will fire in 1597 secs Action=TimeoutActionRelease\n";
                break;
            case 1:
                std::snprintf(line, sizeof line,
                              "   pid %lld(coreaudiod): [0x%016llx] 01:12:40 "
                              "PreventUserIdleSystemSleep named: "
                              "\"com.apple.audio.context.preventuseridlesleep\" \n",
                              pid, id);
                text += line;
                // The process it was created for differs from the owner: the entry with i = 1 has
                // pid 101 and names 108.
                std::snprintf(line, sizeof line, "\tCreated for PID: %lld. \n", pid + 7);
                text += line;
                text += "\tResources: audio-out BuiltInSpeakerDevice\n";
                break;
            case 2:
                std::snprintf(line, sizeof line,
                              "   pid %lld(WindowServer): [0x%016llx] 00:00:01 UserIsActive "
                              "named: \"com.apple.iohideventsystem.queue.tickle "
                              "serviceID:100000488\" \n",
                              pid, id);
                text += line;
                text += "\tTimeout will fire in 599 secs Action=TimeoutActionRelease\n";
                break;
            // The shortest shape, with no continuation line, so the next entry's first line
            // follows it directly.
            default:
                std::snprintf(line, sizeof line,
                              "   pid %lld(backupd): [0x%016llx] 00:05:22 BackgroundTask named: "
                              "\"com.apple.backupd.session\" \n",
                              pid, id);
                text += line;
                break;
        }
    }
    // The closing sections also hold an id line, which must not become a record: BM_Parse accepts
    // exactly as many as there are entries.
    text += "Kernel Assertions: 0x4=USB\n";
    text += "   id=500  level=255 0x4=USB description=com.apple.usb.externaldevice owner=Keyboard\n";
    text += "Idle sleep preventers: IODisplayWrangler\n";
    return text;
}

// Call it after the timed loop, when state.iterations() is final. The per-entry counter divides
// the time of one pass by the entries, so a pass of 500 µs over 1,000 entries shows as 0.5 µs.
void setCounters(benchmark::State& state, std::int64_t entries, std::size_t bytes) {
    state.SetItemsProcessed(state.iterations() * entries);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    // Time per entry, in seconds (shown with an SI prefix).
    state.counters["per_entry"] = benchmark::Counter(
        static_cast<double>(entries),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Parse(benchmark::State& state) {
    const std::int64_t entries = state.range(0);
    const std::string text = makeListing(entries);
    // Read once before the loop, so the clock call is not timed and each pass parses identical
    // input.
    const auto capturedAt = std::chrono::system_clock::now();
    for (auto _ : state) {
        auto snapshot = PMSetService::parse(text, capturedAt);
        benchmark::DoNotOptimize(snapshot.assertions.data());
        // Comparing a size costs next to nothing beside the parse, and it stops a parser that
        // drops or invents entries from posting a good time.
        if (static_cast<std::int64_t>(snapshot.assertions.size()) != entries) {
            state.SkipWithError("wrong number of records");
            break;
        }
    }
    setCounters(state, entries, text.size());
}

// The lower bound: it finds the line ends and looks at nothing else in the text.
void BM_SplitLines(benchmark::State& state) {
    const std::int64_t entries = state.range(0);
    const std::string text = makeListing(entries);
    for (auto _ : state) {
        auto lines = lullwick::text::splitLines(text);
        benchmark::DoNotOptimize(lines.data());
    }
    setCounters(state, entries, text.size());
}

// The same split, but each line copied into a string of its own: what a reader that
// keeps its lines pays, and the baseline the parser (which keeps a few fields of each
// entry) is meant to stay within three times of.
void BM_ReadLines(benchmark::State& state) {
    const std::int64_t entries = state.range(0);
    const std::string text = makeListing(entries);
    for (auto _ : state) {
        std::vector<std::string> lines;
        // The vector grows without a reserve, so its reallocations are timed together with the
        // copies.
        for (std::string_view line : lullwick::text::splitLines(text)) lines.emplace_back(line);
        benchmark::DoNotOptimize(lines.data());
    }
    setCounters(state, entries, text.size());
}

// Each size is a hundred times the one before. If the cost is linear, per_entry stays about level
// across the larger sizes; a climb points to work that grows faster than the text.
BENCHMARK(BM_Parse)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitLines)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadLines)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

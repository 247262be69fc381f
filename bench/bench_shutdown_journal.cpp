// Shutdown journal parser: throughput on a previous boot's JSON lines fed in 64 KiB
// chunks, most of them ordinary messages the parser passes over, the end a shutdown.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "linux/ShutdownJournal.h"

namespace {

// Builds one journal record as a JSON line. An empty unit or messageId leaves its field out
// altogether, as in the ordinary messages.
std::string entry(long long second, const char* message, const char* unit, const char* messageId) {
    nlohmann::ordered_json line;
    line["__CURSOR"] = "s=0123456789abcdef0123456789abcdef;i=" + std::to_string(second);
    // Timestamps are in microseconds and each step of second adds 1,000, so neighbouring values
    // lie one millisecond apart.
    line["__REALTIME_TIMESTAMP"] = std::to_string(1'700'000'000'000'000LL + second * 1000);
    line["__MONOTONIC_TIMESTAMP"] = std::to_string(second * 1000);
    line["_BOOT_ID"] = "11111111111111111111111111111111";
    line["MESSAGE"] = message;
    if (*unit != '\0') line["UNIT"] = unit;
    if (*messageId != '\0') line["MESSAGE_ID"] = messageId;
    line["_PID"] = "1";
    return line.dump() + "\n";
}

std::string journal(int ordinary) {
    std::string text;
    for (int i = 0; i < ordinary; ++i) {
        text += entry(i, "wlp2s0: associated with access point, signal strength good", "", "");
    }
    text += entry(ordinary, "System is rebooting.", "", lullwick::linuxrestart::kMessageShutdown.data());
    for (int u = 0; u < 300; ++u) {
        const std::string unit = "unit-" + std::to_string(u) + ".service";
        // All units start stopping at the same moment and end one after another: unit-0 takes 1
        // ms, unit-299 takes 300 ms.
        text += entry(ordinary + 1, ("Stopping " + unit + " - A unit...").c_str(), unit.c_str(),
                      lullwick::linuxrestart::kMessageUnitStopping.data());
        text += entry(ordinary + 2 + u, ("Stopped " + unit + " - A unit.").c_str(), unit.c_str(),
                      lullwick::linuxrestart::kMessageUnitStopped.data());
    }
    return text;
}

void BM_ShutdownJournal(benchmark::State& state) {
    const std::string text = journal(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A parser gathers state as it is fed, so each pass needs a new one.
        lullwick::linuxrestart::ShutdownJournal parser;
        // Chunks end wherever 65536 bytes fall, mostly inside a line, so joining the pieces is
        // timed too. substr shortens the last chunk.
        for (std::size_t at = 0; at < text.size(); at += 65536) parser.feed(std::string_view(text).substr(at, 65536));
        benchmark::DoNotOptimize(parser.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    // 601 is the reboot message plus two lines for each of the 300 units; it must follow any
    // change in journal().
    state.counters["lines"] = static_cast<double>(state.range(0) + 601);
}
BENCHMARK(BM_ShutdownJournal)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

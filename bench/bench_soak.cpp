// Soak: 1,000 refreshes through the real runner, as the window does them (the
// assertion listing, then one ps lookup per "Created for" process), measuring how
// much resident memory and how many open descriptors the process gains.
//
// pmset is stood in for by /bin/cat reading a saved listing (this system has no
// pmset); ps is the real /bin/ps. Both go through PosixProcessRunner with the
// service's own time limits. Growth is measured against the state after a warm-up,
// in the same process, so allocator start-up does not count.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/OpenDescriptors.h"
#include "PeakMemory.h"
#include "mac/PMSetService.h"
#include "base/ProcessRunner.h"

namespace {

using namespace lullwick;
namespace fs = std::filesystem;

class SavedListingPmset final : public ProcessRunner {
public:
    explicit SavedListingPmset(std::string listing) : m_listing(std::move(listing)) {}

    ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments) override {
        return runWithOptions(executable, arguments, RunOptions{});
    }

protected:
    ProcessResult runWithOptions(const std::string& executable, const std::vector<std::string>& arguments,
                                 const RunOptions& options) override {
        if (executable == PMSetService::executablePath) return m_real.run("/bin/cat", {m_listing}, options);
        return m_real.run(executable, arguments, options);
    }

private:
    std::string m_listing;
    PosixProcessRunner m_real;
};

// Three processes, each "Created for" this benchmark, so every refresh also runs ps.
std::string listing() {
    const std::string self = std::to_string(::getpid());
    std::string text =
        "2026-05-18 15:18:46 +0200 \n"
        "Assertion status system-wide:\n"
        "   PreventUserIdleDisplaySleep    1\n"
        "   PreventUserIdleSystemSleep     1\n"
        "Listed by owning process:\n";
    for (int i = 0; i < 3; ++i) {
        text += "   pid " + std::to_string(300 + i) + "(coreaudiod): [0x00045477000194b" + std::to_string(i) +
                "] 00:42:10 PreventUserIdleSystemSleep named: \"com.apple.audio.context" + std::to_string(i) +
                ".preventuseridlesleep\" \n";
        text += "\tCreated for PID: " + self + ". \n";
        text += "\tResources: audio-out BuiltInSpeakerDevice\n";
    }
    text += "No kernel assertions.\nIdle sleep preventers: IODisplayWrangler\n";
    return text;
}

void refresh(const PMSetService& service) {
    auto snapshot = service.fetchAssertions();
    if (!snapshot) std::abort();
    std::size_t resolved = 0;
    for (Pid pid : snapshot.value().createdForPIDs()) resolved += service.resolveProcessName(pid).has_value();
    if (resolved != 1) std::abort();
    benchmark::DoNotOptimize(resolved);
}

void BM_SoakRefreshes(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "lullwick-soak-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = pattern;
    const fs::path listingPath = folder / "assertions.txt";
    std::ofstream(listingPath) << listing();
    const PMSetService service(std::make_shared<SavedListingPmset>(listingPath.string()));

    for (int i = 0; i < 50; ++i) refresh(service);
    const long rssBefore = peakResidentKiB();
    const long fdsBefore = static_cast<long>(lullwick::testing::openDescriptorCount());

    for (auto _ : state) refresh(service);

    const long rssAfter = peakResidentKiB();
    const long fdsAfter = static_cast<long>(lullwick::testing::openDescriptorCount());
    state.counters["peak_rss_before_KiB"] = static_cast<double>(rssBefore);
    state.counters["peak_rss_after_KiB"] = static_cast<double>(rssAfter);
    state.counters["rss_growth_pct"] = 100.0 * static_cast<double>(rssAfter - rssBefore) / static_cast<double>(rssBefore);
    state.counters["fds_before"] = static_cast<double>(fdsBefore);
    state.counters["fd_growth"] = static_cast<double>(fdsAfter - fdsBefore);
    std::printf("soak: %lld refreshes, peak RSS %ld KiB -> %ld KiB (%+.2f %%), open descriptors %ld -> %ld\n",
                static_cast<long long>(state.iterations()), rssBefore, rssAfter,
                100.0 * static_cast<double>(rssAfter - rssBefore) / static_cast<double>(rssBefore), fdsBefore,
                fdsAfter);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_SoakRefreshes)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

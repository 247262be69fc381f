// A main for fuzz targets built without libFuzzer: it runs each seed given on the command
// line (files, or folders of them), then a fixed set of variations of each seed, so the
// test is the same on every run: every prefix, and byte flips, deletions and duplicated
// pieces drawn from a seeded generator.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// Enough variations to reach past the seeds' own paths while a run stays well under a second;
// the build lowers it where every call is slow (the sanitizer build).
#ifndef LULLWICK_FUZZ_REPLAY_MUTATIONS
#define LULLWICK_FUZZ_REPLAY_MUTATIONS 2000
#endif
constexpr int kMutationsPerSeed = LULLWICK_FUZZ_REPLAY_MUTATIONS;
constexpr std::size_t kMaxPrefixes = 4096;

void runOne(const std::string& input) {
    // A copy of exactly the input's size, so a read past its end is a real overrun for ASan.
    std::vector<std::uint8_t> copy(input.begin(), input.end());
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
}

struct Generator {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
};

// Bytes the parsers care about, so mutations hit separators and odd encodings often.
constexpr char kInteresting[] = {'\n', '\r', '\t', ' ', ':', '(', ')', '[', ']', '"', '=', '_', '-', '.',
                                 '/', '<', '>', '&', ';', '\\', '%', '0', '9', '\x00', '\x7f', '\x80',
                                 '\xbf', '\xc2', '\xe2', '\xed', '\xf0', '\xf4', '\xff'};

std::string mutate(const std::string& seed, Generator& g) {
    std::string s = seed;
    const int steps = 1 + static_cast<int>(g.below(4));
    for (int i = 0; i < steps; ++i) {
        switch (g.below(5)) {
        case 0:  // replace a byte
            if (!s.empty()) s[g.below(s.size())] = static_cast<char>(g.next());
            break;
        case 1:  // insert an interesting byte
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(g.below(s.size() + 1)),
                     kInteresting[g.below(sizeof kInteresting)]);
            break;
        case 2:  // delete a range
            if (!s.empty()) {
                const std::size_t at = g.below(s.size());
                s.erase(at, 1 + g.below(16));
            }
            break;
        case 3:  // duplicate a piece elsewhere
            if (!s.empty()) {
                const std::size_t at = g.below(s.size());
                const std::string piece = s.substr(at, 1 + g.below(64));
                s.insert(g.below(s.size() + 1), piece);
            }
            break;
        default:  // overwrite with an interesting byte
            if (!s.empty()) s[g.below(s.size())] = kInteresting[g.below(sizeof kInteresting)];
            break;
        }
    }
    return s;
}

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> seeds;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = argv[i];
        std::error_code error;
        if (fs::is_directory(arg, error)) {
            for (const auto& entry : fs::directory_iterator(arg)) {
                if (entry.is_regular_file()) seeds.push_back(entry.path());
            }
        } else {
            seeds.push_back(arg);
        }
    }
    std::sort(seeds.begin(), seeds.end());
    if (seeds.empty()) {
        std::fprintf(stderr, "usage: %s SEED-FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }

    runOne({});
    std::size_t runs = 1;
    std::uint64_t salt = 0x9E3779B97F4A7C15ULL;
    for (const fs::path& path : seeds) {
        std::string seed;
        if (!readFile(path, seed)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 2;
        }
        runOne(seed);
        const std::size_t step = seed.size() / kMaxPrefixes + 1;
        for (std::size_t n = 0; n < seed.size(); n += step) runOne(seed.substr(0, n));
        Generator g{salt ^ (seed.size() + 1) * 0xBF58476D1CE4E5B9ULL};
        for (int i = 0; i < kMutationsPerSeed; ++i) runOne(mutate(seed, g));
        runs += 1 + (seed.size() + step - 1) / step + kMutationsPerSeed;
        salt += 0x94D049BB133111EBULL;
    }
    std::printf("%zu seeds, %zu runs, no failures\n", seeds.size(), runs);
    return 0;
}

/*
 * Reads the kernel's suspend counters, wakeup sources and clocks into a snapshot, and turns
 * snapshots into journal entries. One snapshot taken before sleep gives the sleep entry; that same
 * snapshot and one taken after waking give the wake entry, which is worked out from the
 * differences between the two. The earlier snapshot must therefore be kept until waking. Values
 * that can't be read stay absent all the way through, and the fields that rest on them are left
 * out or marked unknown.
 */
#include "linux/SleepFacts.h"

#include <time.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/Text.h"
#include "linux/RecordWords.h"
#include "model/RecordFormat.h"

namespace lullwick::linuxrecord {

namespace fs = std::filesystem;
namespace format = recordformat;
namespace words = recordwords;

namespace {

// A small kernel file's one line, trimmed; absent when it cannot be read or says nothing.
std::optional<std::string> lineOf(const fs::path& path) {
    // Only the first line is read. One longer than 256 bytes after trimming counts as absent and
    // isn't cut, so a caller never gets half a value.
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    const std::string_view trimmed = text::trimWhiteSpace(line);
    if (trimmed.empty() || trimmed.size() > 256) return std::nullopt;
    return std::string(trimmed);
}

// A file that can't be opened gives an empty text, in which interruptName finds no match.
std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::chrono::microseconds clockNow(clockid_t clock) {
    // Starting from zero means a clock that can't be read yields 0. The nanoseconds are cut, not
    // rounded: 1999 ns gives 1 µs.
    timespec now{};
    ::clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::nanoseconds(now.tv_nsec));
}

std::optional<std::int64_t> number(const std::optional<std::string>& value) {
    return value ? text::parseInt64(*value) : std::nullopt;
}

// "SUCCESS" for "success": a journal field name is upper-case letters, digits and "_".
std::string fieldSuffix(std::string_view name) {
    // Works byte by byte on ASCII without the locale, so "last_hw_sleep" gives "LAST_HW_SLEEP",
    // and a hyphen or each byte of a non-ASCII character gives one underscore.
    std::string suffix;
    for (char c : name) {
        if (c >= 'a' && c <= 'z') suffix += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) suffix += c;
        else suffix += '_';
    }
    return suffix;
}

}  // namespace

std::optional<std::string> SleepState::stat(const std::string& name) const {
    for (const auto& [key, value] : suspendStats) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// Finds the line whose first word is the number with a colon. The whole word must match, so "9"
// doesn't pick the line "19:".
std::optional<std::string> interruptName(const std::string& interrupts, const std::string& irq) {
    for (std::string_view line : text::splitLines(interrupts)) {
        std::vector<std::string_view> tokens = text::splitOnSpaces(line);
        if (tokens.empty() || tokens[0] != irq + ":") continue;
        // The counts of each CPU, then the chip, the kind and the devices.
        std::size_t first = 1;
        while (first < tokens.size() && text::parseInt64(tokens[first])) ++first;
        // With the line "9: 0 12 IO-APIC 9-fasteoi acpi" the count loop stops at the third index,
        // and the name is "IO-APIC 9-fasteoi acpi". The "9-fasteoi" after it is not tested, so the
        // digit in it does no harm.
        std::vector<std::string> rest(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end());
        // A line with nothing but counts gives no name, not an empty one.
        if (rest.empty()) return std::nullopt;
        return text::join(rest, " ");
    }
    return std::nullopt;
}

SleepState readSleepState(const KernelFiles& files) {
    SleepState state;
    // The clocks are read first and next to each other, before the slower file reads, so that
    // their difference reflects suspended time and not the time spent here.
    state.boottime = clockNow(CLOCK_BOOTTIME);
    state.monotonic = clockNow(CLOCK_MONOTONIC);
    std::error_code error;
    // The forms that take an error code are used so that a missing folder or a failed step ends
    // the loop instead of throwing; whatever was read until then is kept.
    for (fs::directory_iterator it(files.sysRoot / "power/suspend_stats", error), end; !error && it != end;
         it.increment(error)) {
        if (auto value = lineOf(it->path())) state.suspendStats.emplace_back(it->path().filename().string(), *value);
    }
    // A directory is listed in no set order, so sorting by file name gives the entries a steady
    // field order.
    std::sort(state.suspendStats.begin(), state.suspendStats.end());
    error.clear();
    for (fs::directory_iterator it(files.sysRoot / "class/wakeup", error), end; !error && it != end;
         it.increment(error)) {
        const auto name = lineOf(it->path() / "name");
        const auto count = number(lineOf(it->path() / "wakeup_count"));
        // A source counts only with both a name and a count that isn't negative; the sign test
        // also makes the cast to unsigned keep the value.
        if (name && count && *count >= 0) {
            state.wakeupSources[it->path().filename().string()] = {*name, static_cast<std::uint64_t>(*count)};
        }
    }
    state.wakeupIrq = lineOf(files.sysRoot / "power/pm_wakeup_irq");
    // The interrupt table is read only when the kernel named an interrupt, as there is nothing to
    // look up otherwise.
    if (state.wakeupIrq) state.wakeupIrqName = interruptName(fileText(files.procRoot / "interrupts"), *state.wakeupIrq);
    return state;
}

// Each suspend counter becomes a field of its own, named by the prefix and the upper-cased file
// name, while the wakeup sources share one field name that is added once per source, as "3 name".
Entry sleepEntry(const SleepState& before) {
    Entry entry{format::kSleep, {}};
    entry.add("MESSAGE", std::string(words::kSleep));
    for (const auto& [name, value] : before.suspendStats) {
        entry.add(std::string(format::kSuspendStatsPrefix) + fieldSuffix(name), value);
    }
    // Only the sources that have ever woken the system: the rest say nothing yet.
    for (const auto& [folder, source] : before.wakeupSources) {
        if (source.wakeups > 0) entry.add(format::kWakeupCount, std::to_string(source.wakeups) + " " + source.name);
    }
    return entry;
}

Entry wakeEntry(const SleepState& before, const SleepState& after) {
    using std::chrono::microseconds;
    Entry entry{format::kWake, {}};
    // Real time between the snapshots, awake moments included. With the boot-time clock going from
    // 1000 s to 1600 s and the monotonic one from 900 s to 910 s, slept is 600 s and suspended is
    // 690 - 100 = 590 s. The floor of zero below absorbs the small gap between reading one clock
    // and the other.
    const microseconds slept = after.boottime - before.boottime;
    // The boot-time clock goes on in suspend and the monotonic one stops: what one gained
    // on the other is the time really suspended.
    const microseconds suspended =
        std::max(microseconds(0), (after.boottime - after.monotonic) - (before.boottime - before.monotonic));

    const auto count = [](const SleepState& state, const char* name) { return number(state.stat(name)); };
    const auto successBefore = count(before, "success");
    const auto successAfter = count(after, "success");
    const auto failBefore = count(before, "fail");
    const auto failAfter = count(after, "fail");
    std::string_view result = format::kResultUnknown;
    // All four counters are needed, or the result stays unknown. A rise in failures is tested
    // first, so it wins even when successes rose too. Success going from 4 to 5 with failures
    // unchanged is done; no change in either is none.
    if (successBefore && successAfter && failBefore && failAfter) {
        if (*failAfter > *failBefore) result = format::kResultFailed;
        else if (*successAfter > *successBefore) result = format::kResultDone;
        else result = format::kResultNone;
    }
    std::optional<std::int64_t> hardware;
    const auto totalBefore = count(before, "total_hw_sleep");
    const auto totalAfter = count(after, "total_hw_sleep");
    // The growth of the total is preferred as it covers just this sleep. The last value is used
    // only after a suspend that counted as done, since otherwise it could belong to an earlier
    // one.
    if (totalBefore && totalAfter) {
        hardware = *totalAfter - *totalBefore;
    } else if (result == format::kResultDone) {
        hardware = count(after, "last_hw_sleep");
    }

    // The sources that woke the system since, the most first.
    std::vector<std::pair<std::uint64_t, std::string>> grown;
    for (const auto& [folder, source] : after.wakeupSources) {
        // Sources are matched by folder, not by name. A folder that is new since the first
        // snapshot counts from zero, and the subtraction runs only when the count rose, so the
        // unsigned value can't wrap.
        const auto it = before.wakeupSources.find(folder);
        const std::uint64_t was = it == before.wakeupSources.end() ? 0 : it->second.wakeups;
        if (source.wakeups > was) grown.emplace_back(source.wakeups - was, source.name);
    }
    // Sources with equal growth keep the map's text order of folders, where "wakeup10" comes
    // before "wakeup2".
    std::stable_sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    std::string message = std::string(words::kWokePrefix) + durationWords(slept);
    if (suspended.count() > 0) {
        message += std::string(words::kSuspendedPrefix) + durationWords(suspended) + std::string(words::kSuspendedSuffix);
    }
    if (result == format::kResultFailed) message += words::kSuspendFailed;
    std::vector<std::string> likely;
    // The message names three sources at most; every source that grew is still recorded in its own
    // field further down.
    for (std::size_t i = 0; i < grown.size() && i < 3; ++i) likely.push_back(text::shown(grown[i].second));
    // The interrupt's name is only a fallback for the message, for when no wakeup count rose.
    if (likely.empty() && after.wakeupIrqName) likely.push_back(text::shown(*after.wakeupIrqName));
    if (!likely.empty()) message += std::string(words::kWokenByPrefix) + text::join(likely, ", ");
    entry.add("MESSAGE", message + std::string(words::kFullStop));

    entry.add(format::kSlept, std::to_string(slept.count()));
    entry.add(format::kSuspended, std::to_string(suspended.count()));
    // The difference of two totals can be negative if the counter started again; it is then left
    // out.
    if (hardware && *hardware >= 0) entry.add(format::kHardwareSlept, std::to_string(*hardware));
    entry.add(format::kSuspendResult, std::string(result));
    // The kernel's last failure details are added only when this suspend failed, as they could
    // otherwise describe an older failure.
    if (result == format::kResultFailed) {
        if (auto step = after.stat("last_failed_step")) entry.add(format::kFailedStep, *step);
        if (auto device = after.stat("last_failed_dev")) entry.add(format::kFailedDevice, text::capped(*device));
        if (auto error = after.stat("last_failed_errno")) entry.add(format::kFailedErrno, *error);
    }
    for (const auto& [growth, name] : grown) entry.add(format::kWokenBy, std::to_string(growth) + " " + text::capped(name));
    if (after.wakeupIrq) entry.add(format::kWakeupIrq, *after.wakeupIrq);
    if (after.wakeupIrqName) entry.add(format::kWakeupIrqName, text::capped(*after.wakeupIrqName));
    return entry;
}

}  // namespace lullwick::linuxrecord

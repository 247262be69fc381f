/*
 * Runs pmset and ps through one process runner and turns what they print into strings, snapshots
 * or errors. Both pmset requests pass through runPMSet, which settles launch failure, timeout and
 * exit status before any output is parsed. The reading overrides at the end build on those calls
 * and reduce the typed error to display text or to an empty string.
 */
#include "mac/PMSetService.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "mac/MacWords.h"

namespace lullwick {

namespace {

// The last component of a slash-separated path: trailing slashes are ignored, a
// text of only slashes gives "/", and a text without "/" is returned whole.
std::string lastPathComponent(std::string_view path) {
    // For "/usr/sbin/powerd/" the last non-slash is at index 15, so the body drops the final slash
    // and the part after its last "/" is "powerd".
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return path.empty() ? std::string() : std::string("/");
    const std::string_view body = path.substr(0, end + 1);
    const std::size_t slash = body.rfind('/');
    return std::string(slash == std::string_view::npos ? body : body.substr(slash + 1));
}

}  // namespace

// A null runner or an empty clock is replaced here, so the other methods use both without
// checking.
PMSetService::PMSetService(std::shared_ptr<ProcessRunner> runner, Clock clock)
    : m_runner(runner ? std::move(runner) : defaultProcessRunner()),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

Result<std::string, PMSetError> PMSetService::runPMSet(
    const std::vector<std::string>& arguments) const {
    RunOptions options;
    options.timeLimit = pmsetTimeLimit;
    ProcessResult result = m_runner->run(executablePath, arguments, options);
    // Launch failure and timeout are tested before the exit status, which is looked at only when
    // neither occurred.
    if (result.launchError) return PMSetError::launchFailed(std::move(*result.launchError));
    if (result.timedOutAfter) return PMSetError::timedOut(*result.timedOutAfter);
    if (result.exitStatus == 0) return text::decodeUtf8Lossy(std::move(result.standardOutput));
    return PMSetError::nonZeroExit(static_cast<std::int32_t>(result.exitStatus),
                                   text::decodeUtf8Lossy(std::move(result.standardError)));
}

Result<AssertionsSnapshot, PMSetError> PMSetService::fetchAssertions() const {
    auto output = runPMSet({"-g", "assertions"});
    if (!output) return output.error();
    // Taken only now, after the tool has exited and its output has been read.
    const Timestamp capturedAt = m_clock();
    // Moving the output selects the overload of parse that keeps the string itself, so a long
    // listing is not copied.
    return parse(std::move(output).value(), capturedAt);
}

Result<std::string, PMSetError> PMSetService::fetchSettings() const { return runPMSet({"-g"}); }

std::optional<std::string> PMSetService::resolveProcessName(Pid pid) const {
    RunOptions options;
    options.timeLimit = psTimeLimit;
    ProcessResult result = m_runner->run(psPath, {"-p", std::to_string(pid), "-o", "comm="}, options);
    if (result.launchError || result.timedOut()) return std::nullopt;
    // The exit status says nothing useful: a process that is gone just prints nothing.
    const std::string output = text::decodeUtf8Lossy(std::move(result.standardOutput));
    // The trimmed view points into `output`, which must stay alive until lastPathComponent has
    // made its own string.
    const std::string_view trimmed = text::trimWhiteSpaceAndLineBreaks(output);
    if (trimmed.empty()) return std::nullopt;
    return lastPathComponent(trimmed);
}

const Words& PMSetService::words() const { return macWords(); }

Result<AssertionsSnapshot, ReadingFailure> PMSetService::readAssertions() const {
    auto result = fetchAssertions();
    if (!result.ok()) return ReadingFailure{result.error().userText(), {}};
    return std::move(result).value();
}

std::string PMSetService::readSettings() const {
    // A failed run and a run that printed nothing both come back as an empty string; the error
    // text is dropped here.
    auto result = fetchSettings();
    return result.ok() ? result.value() : std::string();
}

}  // namespace lullwick

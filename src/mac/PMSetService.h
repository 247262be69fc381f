#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Assertion.h"
#include "model/AssertionSource.h"
#include "mac/PMSetError.h"
#include "base/ProcessRunner.h"
#include "base/Result.h"
#include "base/Types.h"

namespace lullwick {

// The one place pmset (and ps, for names) is run. Synchronous; the models give each
// instance its own serial executor.
class PMSetService : public AssertionSource {
public:
    static constexpr const char* executablePath = "/usr/bin/pmset";
    static constexpr const char* psPath = "/bin/ps";
    // Generous: either answers in well under a second when the system is healthy.
    static constexpr std::chrono::seconds pmsetTimeLimit{20};
    static constexpr std::chrono::seconds psTimeLimit{20};
    using Clock = std::function<Timestamp()>;

    explicit PMSetService(std::shared_ptr<ProcessRunner> runner = defaultProcessRunner(),
                          Clock clock = {});

    Result<std::string, PMSetError> runPMSet(const std::vector<std::string>& arguments) const;
    Result<AssertionsSnapshot, PMSetError> fetchAssertions() const;
    Result<std::string, PMSetError> fetchSettings() const;
    // `ps -p PID -o comm=`, reduced to the executable's bare name; absent on any problem.
    std::optional<std::string> resolveProcessName(Pid pid) const;

    const Words& words() const override;
    Result<AssertionsSnapshot, ReadingFailure> readAssertions() const override;
    std::string readSettings() const override;
    std::optional<std::string> lookUpName(Pid pid) const override { return resolveProcessName(pid); }

    // Pure: never fails, never reads a clock.
    static AssertionsSnapshot parse(std::string_view text, Timestamp capturedAt);
    // The same, keeping `text` itself as the raw output rather than a copy of it.
    static AssertionsSnapshot parse(std::string&& text, Timestamp capturedAt);
    static AssertionsSnapshot parse(const char* text, Timestamp capturedAt) {
        return parse(std::string_view(text), capturedAt);
    }

private:
    std::shared_ptr<ProcessRunner> m_runner;
    Clock m_clock;
};

}  // namespace lullwick

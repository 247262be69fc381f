#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Assertion.h"
#include "mac/PMSetRows.h"
#include "base/ProcessRunner.h"

namespace lullwick::testing {

// Stands in for the OS: records every run and answers with canned results in turn.
class CannedRunner final : public ProcessRunner {
public:
    struct Call {
        std::string executable;
        std::vector<std::string> arguments;
        std::optional<std::chrono::milliseconds> timeLimit = std::nullopt;
    };

    void answer(ProcessResult result) { m_answers.push_back(std::move(result)); }

    ProcessResult run(const std::string& executable,
                      const std::vector<std::string>& arguments) override {
        calls.push_back({executable, arguments});
        if (events) events->push_back("run");
        if (m_answers.empty()) return ProcessResult{};
        ProcessResult next = std::move(m_answers.front());
        m_answers.pop_front();
        return next;
    }

    std::vector<Call> calls;
    // Shared with a clock, so tests can see which came first.
    std::vector<std::string>* events = nullptr;

protected:
    ProcessResult runWithOptions(const std::string& executable, const std::vector<std::string>& arguments,
                                 const RunOptions& options) override {
        ProcessResult result = ProcessRunner::runWithOptions(executable, arguments, options);
        calls.back().timeLimit = options.timeLimit;
        return result;
    }

private:
    std::deque<ProcessResult> m_answers;
};

inline ProcessResult exited(int status, std::string out, std::string err = {}) {
    ProcessResult r;
    r.exitStatus = status;
    r.standardOutput = std::move(out);
    r.standardError = std::move(err);
    return r;
}

inline ProcessResult timedOutAfter(std::chrono::milliseconds limit) {
    ProcessResult r;
    r.timedOutAfter = limit;
    r.exitStatus = -1;
    return r;
}

inline ProcessResult notLaunched(std::string message) {
    ProcessResult r;
    r.launchError = std::move(message);
    return r;
}

inline Timestamp someTime(long long seconds = 1'700'000'000) {
    return Timestamp(std::chrono::seconds(seconds));
}

// A listed entry's row, as the parser makes it.
inline Assertion assertionOf(Pid pid, std::string_view rawType, std::string name = "proc") {
    auto text = std::make_shared<KeptText>();
    pmsetrows::Entry entry;
    entry.pid = pid;
    entry.processName = text->keep(std::move(name));
    entry.assertionID = "0x1";
    entry.timeHeld = "00:00:01";
    entry.rawType = text->keep(std::string(rawType));
    return pmsetrows::rowOf(entry, text);
}

}  // namespace lullwick::testing

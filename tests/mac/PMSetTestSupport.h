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

// The fields of one entry line and its continuation lines.
struct EntryFields {
    Pid pid = 0;
    std::string processName;
    std::string type;
    std::string timeHeld = "00:00:01";
    std::optional<std::string> namedReason{};
    std::optional<std::string> extras{};
};

// The row of a listed entry with these fields, as the parser makes it.
inline Assertion rowOfEntry(const EntryFields& fields) {
    auto text = std::make_shared<KeptText>();
    const auto kept = [&text](const std::optional<std::string>& value) -> std::optional<std::string_view> {
        if (!value) return std::nullopt;
        return text->keep(*value);
    };
    pmsetrows::Entry entry;
    entry.pid = fields.pid;
    entry.processName = text->keep(fields.processName);
    entry.assertionID = "0x1";
    entry.timeHeld = text->keep(fields.timeHeld);
    entry.rawType = text->keep(fields.type);
    entry.namedReason = kept(fields.namedReason);
    entry.extras = kept(fields.extras);
    return pmsetrows::rowOf(entry, text);
}

inline Assertion assertionOf(Pid pid, std::string_view rawType, std::string name = "proc") {
    return rowOfEntry({pid, std::move(name), std::string(rawType)});
}

}  // namespace lullwick::testing

#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lullwick {

// The failure of one pmset run, with the text the models show.
class PMSetError {
public:
    enum class Case { launchFailed, nonZeroExit, timedOut };

    static PMSetError launchFailed(std::string message);
    static PMSetError nonZeroExit(std::int32_t status, std::string standardError);
    // pmset was ended at its time limit.
    static PMSetError timedOut(std::chrono::milliseconds limit);

    Case value() const { return m_case; }
    // The OS's message for launchFailed; the standard-error text for nonZeroExit.
    const std::string& text() const { return m_text; }
    std::int32_t status() const { return m_status; }
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    std::string userText() const;

    bool operator==(const PMSetError&) const = default;

private:
    PMSetError(Case c, std::int32_t status, std::string text);
    Case m_case;
    std::int32_t m_status;
    std::string m_text;
    std::chrono::milliseconds m_timeLimit{0};
};

}  // namespace lullwick

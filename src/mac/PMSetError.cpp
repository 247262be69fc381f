#include "mac/PMSetError.h"

#include <utility>

#include "base/ProcessRunner.h"
#include "base/Sentence.h"
#include "mac/MacWords.h"

namespace lullwick {

PMSetError::PMSetError(Case c, std::int32_t status, std::string text)
    : m_case(c), m_status(status), m_text(std::move(text)) {}

PMSetError PMSetError::launchFailed(std::string message) {
    return PMSetError(Case::launchFailed, 0, std::move(message));
}

PMSetError PMSetError::nonZeroExit(std::int32_t status, std::string standardError) {
    return PMSetError(Case::nonZeroExit, status, std::move(standardError));
}

PMSetError PMSetError::timedOut(std::chrono::milliseconds limit) {
    PMSetError error(Case::timedOut, 0, {});
    error.m_timeLimit = limit;
    return error;
}

std::string PMSetError::userText() const {
    switch (m_case) {
        case Case::launchFailed: return text::filled(macwords::kCouldNotRunPmset, {{"reason", m_text}});
        case Case::nonZeroExit: {
            std::string text = text::filled(macwords::kPmsetExited, {{"status", std::to_string(m_status)}});
            // The tool's own words are kept exactly, trailing line feed included.
            if (!m_text.empty()) text += "\n\n" + m_text;
            return text;
        }
        case Case::timedOut: return didNotFinishText(macwords::kPmsetToolName, m_timeLimit);
    }
    return {};
}

}  // namespace lullwick

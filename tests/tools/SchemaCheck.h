#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/ProcessRunner.h"

// Checks JSON documents against docs/lullwick-report.schema.json with a real validator
// (Python's jsonschema), through tests/tools/validate_json.py, run by the python3 the
// build found (LULLWICK_TEST_PYTHON3).
namespace lullwick::testing {

class SchemaCheck {
public:
    SchemaCheck() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lullwick-json-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) m_dir = pattern;
    }
    ~SchemaCheck() {
        std::error_code ignored;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
    }
    SchemaCheck(const SchemaCheck&) = delete;
    SchemaCheck& operator=(const SchemaCheck&) = delete;

    // Why the check cannot run here, or empty when it can: a fresh Mac has no jsonschema.
    std::string unavailable() const {
        PosixProcessRunner runner;
        const ProcessResult result = runner.run(LULLWICK_TEST_PYTHON3, {"-I", "-c", "import jsonschema"});
        if (!result.launched()) return "no python3 to check the JSON schema with: " + *result.launchError;
        if (result.exitStatus != 0) {
            return "Python's jsonschema is not installed (python3-jsonschema on Debian, pip install jsonschema "
                   "elsewhere): the JSON schema checks are skipped";
        }
        return {};
    }

    // One validator run over all the documents: for each, the validator's complaint, or
    // empty when it is valid. When the check itself cannot run, every entry says why.
    std::vector<std::string> problems(const std::vector<std::string>& documents) {
        std::vector<std::string> found(documents.size());
        if (m_dir.empty()) return std::vector<std::string>(documents.size(), "no temporary folder");
        std::vector<std::string> arguments = {"-I", LULLWICK_JSON_VALIDATOR, LULLWICK_JSON_SCHEMA};
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < documents.size(); ++i) {
            paths.push_back((m_dir / ("document-" + std::to_string(i) + ".json")).string());
            std::ofstream(paths.back(), std::ios::binary) << documents[i];
            arguments.push_back(paths.back());
        }
        PosixProcessRunner runner;
        const ProcessResult result = runner.run(LULLWICK_TEST_PYTHON3, arguments);
        if (!result.launched()) return std::vector<std::string>(documents.size(), "python3: " + *result.launchError);
        if (result.exitStatus != 0 && result.exitStatus != 1) {
            return std::vector<std::string>(documents.size(), result.standardError);
        }
        // "PATH: WHERE: MESSAGE", one line per invalid document.
        std::size_t start = 0;
        const std::string& out = result.standardOutput;
        while (start < out.size()) {
            std::size_t end = out.find('\n', start);
            if (end == std::string::npos) end = out.size();
            const std::string line = out.substr(start, end - start);
            for (std::size_t i = 0; i < paths.size(); ++i) {
                if (line.rfind(paths[i] + ": ", 0) == 0) found[i] = line.substr(paths[i].size() + 2);
            }
            start = end + 1;
        }
        if (result.exitStatus == 1 && out.empty()) found.assign(documents.size(), "invalid, but no reason given");
        return found;
    }

private:
    std::filesystem::path m_dir;
};

}  // namespace lullwick::testing

#include "linux/ShutdownJournal.h"

#include <pwd.h>
#include <unistd.h>

#include "linux/LinuxRestartWords.h"
#include "base/Text.h"

// Running journalctl for the previous boot's shutdown, and what its run means.
namespace lullwick::linuxrestart {

std::vector<std::string> journalctlArguments(const JournalQuery& query) {
    std::vector<std::string> arguments{
        "-b", "-1", "-o", "json",
        "--output-fields=MESSAGE,MESSAGE_ID,UNIT,USER_UNIT,_SYSTEMD_UNIT,UNIT_RESULT,_UID,_PID,_COMM,"
        "SYSLOG_IDENTIFIER"};
    if (query.maxEntries > 0) arguments.push_back("--lines=" + std::to_string(query.maxEntries));
    if (!query.journalFile.empty()) arguments.push_back("--file=" + query.journalFile);
    if (!query.journalDirectory.empty()) arguments.push_back("--directory=" + query.journalDirectory);
    return arguments;
}

std::vector<std::string> journalctlListBootsArguments(const JournalQuery& query) {
    std::vector<std::string> arguments{"--list-boots"};
    if (!query.journalFile.empty()) arguments.push_back("--file=" + query.journalFile);
    if (!query.journalDirectory.empty()) arguments.push_back("--directory=" + query.journalDirectory);
    return arguments;
}

namespace {

// journalctl's words, in systemd 252, when it finds no journal file to read at all.
constexpr std::string_view kNoJournalFiles = "No journal files were found";

// journalctl's error output as one line: indentation and line breaks folded into
// single spaces.
std::string oneLine(std::string_view bytes) {
    const std::string shown = text::shown(bytes, 1024);
    std::string folded;
    for (char c : shown) {
        if (c == ' ' && (folded.empty() || folded.back() == ' ')) continue;
        folded += c;
    }
    while (!folded.empty() && folded.back() == ' ') folded.pop_back();
    return folded;
}

// Sorts one finished run into its outcome; `parser` has been fed its output already.
PreviousShutdown outcomeOf(const ProcessResult& result, const JournalQuery& query, ShutdownJournal& parser) {
    PreviousShutdown shutdown;
    if (!result.launched()) {
        shutdown.access = JournalAccess::failed;
        shutdown.message = oneLine(query.journalctl + ": " + *result.launchError);
        return shutdown;
    }
    const std::string& errors = result.standardError;
    shutdown.message = oneLine(errors);

    // journalctl's words in systemd 252: "No journal files were opened due to
    // insufficient permissions."; with --file, "Failed to open files: Permission denied";
    // when only the user's own journal opened, a notice beginning "Hint: You are
    // currently not seeing messages from other users and the system."
    const bool closed = text::contains(errors, "insufficient permissions") ||
                        (result.exitStatus != 0 && text::contains(errors, "Permission denied"));
    const bool hidden = text::contains(errors, "You are currently not seeing messages from");
    const bool noJournal = text::contains(errors, kNoJournalFiles);
    const bool noBoot = text::contains(errors, "No such boot ID") || text::contains(errors, "Data from the specified boot");

    if (closed || (hidden && (noBoot || result.exitStatus != 0))) {
        // The system's record may exist; it is only closed to this user.
        shutdown.access = JournalAccess::notReadable;
        shutdown.advice = words::journalAccessAdvice(query.loginName);
        return shutdown;
    }
    if (noJournal) {
        shutdown.access = JournalAccess::noJournal;
        return shutdown;
    }
    if (noBoot) {
        shutdown.access = JournalAccess::noPreviousBoot;
        return shutdown;
    }
    if (result.exitStatus != 0) {
        shutdown.access = JournalAccess::failed;
        if (shutdown.message.empty()) {
            shutdown.message = std::string(words::kExitStatus) + std::to_string(result.exitStatus);
        }
        return shutdown;
    }

    shutdown.record = parser.finish();
    if (shutdown.record.entries == 0) {
        shutdown.access = JournalAccess::noPreviousBoot;
        return shutdown;
    }
    // Lines, but not one of them an entry with its time: no clean result can come of that.
    if (!shutdown.record.lastEntryAt) {
        shutdown.access = JournalAccess::unreadableOutput;
        shutdown.record = {};
        return shutdown;
    }
    if (hidden) {
        shutdown.access = JournalAccess::partlyReadable;
        shutdown.advice = words::journalAccessAdvice(query.loginName);
    } else {
        shutdown.access = JournalAccess::read;
        shutdown.message.clear();
    }
    return shutdown;
}

}  // namespace

PreviousShutdown previousShutdownFrom(const ProcessResult& result, const JournalQuery& query) {
    ShutdownJournal parser;
    parser.feed(result.standardOutput);
    return outcomeOf(result, query, parser);
}

PreviousShutdown readPreviousShutdown(ProcessRunner& runner, const JournalQuery& query) {
    // Streamed into the parser as it arrives: a long journal is read in bounded memory.
    ShutdownJournal parser;
    RunOptions options;
    options.timeLimit = query.timeLimit;
    options.onStandardOutput = [&parser](std::string_view chunk) { parser.feed(chunk); };
    const ProcessResult result = runner.run(query.journalctl, journalctlArguments(query), options);
    if (result.timedOut()) {
        PreviousShutdown shutdown;
        shutdown.access = JournalAccess::failed;
        shutdown.message = didNotFinishText("journalctl", *result.timedOutAfter);
        return shutdown;
    }
    PreviousShutdown shutdown = outcomeOf(result, query, parser);
    // "No such boot ID" is all `-b -1` says, whether the journal holds one boot or none:
    // its list of boots tells them apart.
    if (shutdown.access == JournalAccess::noPreviousBoot) {
        RunOptions listing;
        listing.timeLimit = query.timeLimit;
        const ProcessResult boots = runner.run(query.journalctl, journalctlListBootsArguments(query), listing);
        if (boots.launched() && !boots.timedOut() &&
            (text::contains(boots.standardError, kNoJournalFiles) ||
             (boots.exitStatus == 0 && text::trimWhiteSpaceAndLineBreaks(boots.standardOutput).empty()))) {
            shutdown.access = JournalAccess::noJournal;
            shutdown.message = oneLine(boots.standardError);
        }
    }
    return shutdown;
}

std::string currentLoginName() {
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr) {
        return {};
    }
    return found->pw_name;
}

}  // namespace lullwick::linuxrestart

#pragma once

#include <string>
#include <vector>

#include "base/DateFormat.h"
#include "model/HistoryStory.h"

// The story of a span in words: one plain answer first for each machine, then a line for
// each finding with the record's own lines as its evidence, then what the story cannot
// know. The text report, the JSON and the window's History tab all read these lines.
namespace lullwick::historyreport {

struct StoryLine {
    std::string when;      // "Wed 11:10 PM", or "Wed 11:42 PM – Thu 7:02 AM"
    std::string sentence;  // what happened, in the platform's words
    std::vector<std::string> evidence;  // the record's own lines, shown as text only
    HistoryFindingKind kind = HistoryFindingKind::slept;
};

struct HostLines {
    std::string heading;   // the machine's name; empty when the story is of one machine
    std::string headline;  // the plain answer
    std::vector<StoryLine> lines;
    std::vector<std::string> unknowns;  // what this machine's story cannot know
};

std::string duration(Seconds seconds);
std::string spanLine(const HistoryStory& story, const LocaleSettings& zone = {});
std::vector<HostLines> lines(const HistoryStory& story, const LocaleSettings& zone = {});
// What holds for every machine's story: the record not kept, the notes of the reader.
std::vector<std::string> notes(const HistoryStory& story);

// The whole story as text, as Copy gives it.
std::string text(const HistoryStory& story, const LocaleSettings& zone = {});
// The same as one JSON document (docs/json.md, "history").
std::string json(const HistoryStory& story, const LocaleSettings& zone = {});

}  // namespace lullwick::historyreport

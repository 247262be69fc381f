#pragma once

#include <string_view>

// The History tab's own texts: what its timeline draws and its buttons say. The story's
// sentences are the platform's (model/History.h, HistoryWords).
namespace lullwick::ui::historytexts {

inline constexpr std::string_view kTab = "History";
inline constexpr std::string_view kReading = "Reading what happened…";
inline constexpr std::string_view kReadAgain = "Read Again";
inline constexpr std::string_view kReadAgainHelp = "Read the history again, up to now";
inline constexpr std::string_view kEvidence = "From the record";

inline constexpr std::string_view kAwake = "Awake";
inline constexpr std::string_view kAsleep = "Asleep";
inline constexpr std::string_view kHeldAwake = "Held awake";
inline constexpr std::string_view kOff = "Off, or no record";

inline constexpr std::string_view kLidClosed = "Lid closed";
inline constexpr std::string_view kLidOpened = "Lid opened";
inline constexpr std::string_view kWoke = "Woke";
inline constexpr std::string_view kWokeBriefly = "Woke briefly";
inline constexpr std::string_view kRefused = "Sleep refused";
inline constexpr std::string_view kFailed = "Sleep failed";
inline constexpr std::string_view kShutdown = "Shutdown or restart";
inline constexpr std::string_view kStarted = "Started up";

// "Timeline, Wed 11:09 PM to Thu 10:02 AM" and, with several machines, "of kestrel".
inline constexpr std::string_view kTimeline = "Timeline";
inline constexpr std::string_view kTimelineOf = "Timeline of ";
// The list of the story's lines, "What happened" or "What happened on kestrel".
inline constexpr std::string_view kStory = "What happened";
inline constexpr std::string_view kStoryOf = "What happened on ";
inline constexpr std::string_view kTo = " to ";
inline constexpr std::string_view kAt = " at ";

}  // namespace lullwick::ui::historytexts

#pragma once

#include <string_view>

// The sentences of the reports and the Summary rows that are the same whatever the
// reading's platform; the platform's own are its Words. Each is whole, with named
// places that text::filled fills.
namespace lullwick::reporttexts {

// The Summary's headline when something blocks sleep: "{kinds}" are the kinds' titles.
inline constexpr std::string_view kCurrentlyBlocking = "Currently blocking: {kinds}.";
// The line under a row's process line: the process the row was created for.
inline constexpr std::string_view kCreatedFor = "Created for {name} (pid {pid})";
inline constexpr std::string_view kCreatedForPid = "Created for pid {pid}";  // a pid with no name found
inline constexpr std::string_view kHeld = "Held {duration}";  // "Held 5m 32s"
// When the reading was taken, under the Summary report's title, and when the Restart
// report's analysis ran.
inline constexpr std::string_view kCaptured = "Captured {time}";
inline constexpr std::string_view kChecked = "Checked {time}";

}  // namespace lullwick::reporttexts

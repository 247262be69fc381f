#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lullwick::text {

// Text from outside (a bus, a file, a process name, a tool's output) as it may be shown on
// one line of a report or the window: ill-formed bytes become U+FFFD; control characters
// (C0 with tab and line breaks, DEL, C1) become a space; the bidirectional marks,
// embeddings, overrides and isolates that could reorder what is around them are dropped;
// and past `maxBytes` it is cut at a character, "…" following. The one place where such
// text becomes shown text.
inline constexpr std::size_t kShownBytes = 1024;
// A line of a block that quotes evidence (a listing, an error, a finding's detail) is
// shown up to this long: enough for any real one, short of holding a screen up.
inline constexpr std::size_t kShownLineBytes = 4096;
void appendShown(std::string& out, std::string_view outside, std::size_t maxBytes = kShownBytes);
std::string shown(std::string_view outside, std::size_t maxBytes = kShownBytes);
// Whether `text` is shown text already: what appendShown would write of it is itself.
bool isShown(std::string_view text, std::size_t maxBytes = kShownBytes);
// The text itself, cut at a character past `maxBytes` with "…" following: what JSON keeps
// of an outside value (escaped by the writer, never rewritten).
std::string capped(std::string_view outside, std::size_t maxBytes = kShownBytes);
// The same for a block of lines: each line shown on its own, its line feed and its tabs
// kept.
void appendShownLines(std::string& out, std::string_view outside, std::size_t maxLineBytes);
std::string shownLines(std::string_view outside, std::size_t maxLineBytes);

}  // namespace lullwick::text

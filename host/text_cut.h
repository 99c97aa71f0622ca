// Where text mode cuts what a file holds, as pure functions over its bytes,
// for every reader of text: the first Ctrl-Z (0x1A) ends the text, and the
// text is taken in pieces of the characters up to and including the next
// LF, but no more than a given count, a CR directly followed by LF being
// one LF. Every other CR, and NUL, are ordinary characters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace host {

constexpr char END_OF_TEXT = 0x1A;

// How many of the bytes read are text: those before the first Ctrl-Z, or
// all of them.
inline std::size_t text_length(std::string_view bytes) {
  const void* end = bytes.empty() ? nullptr : std::memchr(bytes.data(), END_OF_TEXT, bytes.size());
  return end == nullptr ? bytes.size() : static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data());
}

// The piece at the front of the text.
struct PieceCut {
  std::size_t length = 0;   // its characters, without its line end
  std::size_t spanned = 0;  // the bytes it takes, its line end (LF or CR LF) included
  bool line_end = false;    // whether a line end ends it
};

// Cuts the piece of at most max_length characters (max_length >= 1) from
// the front of `text`, which holds at least max_length + 1 bytes or the rest
// of the text: one byte beyond the piece tells whether a CR at its end is
// part of CR LF. A lone CR is an ordinary character, so only the first LF
// within reach and the byte before it matter.
inline PieceCut cut_piece(std::string_view text, std::size_t max_length) {
  const std::size_t reach = std::min(text.size(), max_length + 1);
  const void* found = reach == 0 ? nullptr : std::memchr(text.data(), '\n', reach);
  const std::size_t length = std::min(text.size(), max_length);
  if (found == nullptr) return {length, length, false};
  const auto line_feed = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
  if (line_feed > 0 && text[line_feed - 1] == '\r') return {line_feed - 1, line_feed + 1, true};
  if (line_feed < max_length) return {line_feed, line_feed + 1, true};
  return {length, length, false};
}

}  // namespace host

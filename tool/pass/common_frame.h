// The pass's fast path for frame lines of the common shape
//   [white space] WORD SSSS:OOOO [THIRD ...]
// in a section: each line is found, read and formed from the classes of its
// first bytes (tool/pass/text_scan.h), its words copied in whole words of
// the machine. Any other line takes the general path of the rewriter; both
// write the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "tool/pass/frame_line.h"
#include "tool/pass/text_scan.h"
#include "tool/symbols/resolve_address.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// A line read by read_common_frame lies in a stretch of CLASSIFIED_BYTES
// bytes, and at least this many are readable from its start, so that its
// words can be copied in whole words.
constexpr std::size_t COMMON_FRAME_REACH = 2 * CLASSIFIED_BYTES;
// Room for a common frame as form_common_frame writes it.
constexpr std::size_t COMMON_FRAME_ROOM = 8 + RESOLVED_TEXT_ROOM + 1 + CLASSIFIED_BYTES + 2;

// The line end that form_common_frame writes: two bytes, of which `size`
// count (CR LF, or LF).
struct CommonLineEnd {
  std::array<char, 2> bytes{'\r', '\n'};
  std::size_t size = 2;
};

// Reads a line of the common shape from `line`, which has
// COMMON_FRAME_REACH readable bytes, into the frame and the line's text
// without its line end; gives the line's length with its line end, or
// nothing for any other line and, where end lines close the section, for an
// end line.
std::optional<std::size_t> read_common_frame(const char* line, bool end_lines_close, FrameLine& frame,
                                             std::string_view& text);

// Forms the rewritten frame line and its line end at `out`, into room of
// COMMON_FRAME_ROOM, all of which it may overwrite; returns the length.
// The frame is one that read_common_frame read.
std::size_t form_common_frame(const SymbolTable& table, const Calibration& calibration, const FrameLine& frame,
                              const CommonLineEnd& line_end, char* out);

}  // namespace tool

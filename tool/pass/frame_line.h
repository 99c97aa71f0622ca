// A frame line of a call-stack section:
//   [white space] WORD ADDRESS [THIRD] [anything else]
// where WORD has one to six characters and ADDRESS is SSSS:OOOO (white space
// may follow the colon) or one 32-bit hexadecimal number.
#pragma once

#include <optional>
#include <string_view>

#include "tool/pass/text_scan.h"
#include "tool/symbols/symbol_types.h"

namespace tool {

constexpr std::size_t FIRST_WORD_WIDTH = 6;

struct FrameLine {
  std::string_view first_word;
  TraceAddress address;
  std::string_view third_word;  // empty when the line has none
};

// Nothing when the line is not readable as a frame line: no first word, one
// of more than six characters, or no hexadecimal address after it.
std::optional<FrameLine> parse_frame_line(std::string_view line);

// What parse_frame_line gives for a line of the common shape
//   [white space] WORD SSSS:OOOO [THIRD ...]
// with four digits on each side of the colon, read from the classes of the
// bytes from the line's start (classify_bytes); nothing for any other shape,
// which parse_frame_line then reads. The line is shorter than the classified
// bytes; the classes of the bytes after it are not looked at. The frame is
// filled in place (false for other shapes): a frame copied through an
// optional costs this path a tenth of its time.
bool parse_common_frame_line(std::string_view line, const ByteClasses& classes, FrameLine& frame);

}  // namespace tool

// A frame line of a call-stack section:
//   [white space] WORD ADDRESS [THIRD] [anything else]
// where WORD has one to six characters and ADDRESS is SSSS:OOOO (white space
// may follow the colon) or one 32-bit hexadecimal number.
#pragma once

#include <optional>
#include <string_view>

#include "tool/symbol_table.h"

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

}  // namespace tool

#include "tool/pass/state_scan.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/text_cut.h"
#include "tool/pass/frame_line.h"

namespace tool {

namespace {

// Of the lines of a calibrated section, the bytes before its end line, a
// line longer than a piece or a last line without a line end: each of those
// is taken as pieces.
std::size_t section_lines_before_end(std::string_view text) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t reach = std::min(text.size() - at, TRACE_PIECE + 1);
    const void* found = reach == 0 ? nullptr : std::memchr(text.data() + at, '\n', reach);
    if (found == nullptr) return at;
    const auto line_feed = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    std::string_view line = text.substr(at, line_feed - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() + 1 > TRACE_PIECE || is_end_line(line, true)) return at;
    at = line_feed + 1;
  }
}

}  // namespace

std::size_t StateScan::take_piece(std::string_view text, bool& line_end) {
  const host::PieceCut cut = host::cut_piece(text, TRACE_PIECE);
  const std::string_view piece = text.substr(0, cut.length);
  line_end = cut.line_end;
  if (step(state_, piece, line_end) == PieceRole::FRAME && !state_.section_calibrated) {
    if (const std::optional<FrameLine> frame = parse_frame_line(piece)) {
      calibrate_section(state_, *table_, *anchor_, frame->address);
      ++calibrations_;
    }
  }
  return cut.spanned;
}

void StateScan::take_all(std::string_view text) {
  while (!text.empty()) {
    text.remove_prefix(lines_that_change_nothing(text));
    if (text.empty()) return;
    bool line_end = false;
    text.remove_prefix(take_piece(text, line_end));
  }
}

// A piece's start cuts the text as a line start does, so the rules for
// whole lines hold from there.
std::size_t StateScan::lines_that_change_nothing(std::string_view text) const {
  if (state_.stage == PassState::Stage::COPYING) return free_lines_before_header(text);
  if (state_.stage == PassState::Stage::FRAMES && state_.section_calibrated) return section_lines_before_end(text);
  return 0;
}

}  // namespace tool

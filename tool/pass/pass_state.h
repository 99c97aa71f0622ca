// The state the pass carries from one piece of the trace to the next, and
// the rules that move it: a section begins at a line holding its header,
// its first frame line follows the line after the header, and an end line
// closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tool/symbols/resolve_address.h"

namespace tool {

// Trace lines are read in pieces of at most this many characters.
constexpr std::size_t TRACE_PIECE = 127;

constexpr std::string_view SECTION_HEADER = "Call Stack Trace";
// Every section is calibrated on its first readable frame line, which is
// taken to lie in the entry of this name, with segments this shift apart.
constexpr std::string_view CALIBRATION_ANCHOR = "_sdtcs";
constexpr std::uint16_t CALIBRATION_SHIFT = 3;

struct PassState {
  enum class Stage { COPYING, AFTER_HEADER, FIRST_FRAME, FRAMES };
  Stage stage = Stage::COPYING;
  // Whether the current section has been calibrated on a readable frame.
  bool section_calibrated = false;
  // The latest calibration. A pass that starts inside a section without
  // knowing it has base_known false until it calibrates with the anchor.
  Calibration calibration;
  bool base_known = true;
  friend bool operator==(const PassState&, const PassState&) = default;
};

// What a piece is to the pass: text copied as it is, a frame line, or the
// end line that closes a section.
enum class PieceRole { TEXT, FRAME, END_LINE };

// Moves the state over one piece (its text without the line end, and
// whether a line end ended it) and says what the piece is. A frame line's
// calibration is the caller's, since it needs the table.
PieceRole step(PassState& state, std::string_view text, bool line_end);

// An end line closes a section: it is empty (only its LF) or begins with a
// space. `text` is a piece without its line end.
inline bool is_end_line(std::string_view text, bool line_end) { return text.empty() ? line_end : text.front() == ' '; }

// The calibration that a section's first frame at `address` makes of
// `calibration`, on the anchor (CALIBRATION_ANCHOR in the table).
void calibrate_on_first_frame(const SymbolTable& table, Calibration& calibration, TraceAddress address,
                              const CalibrationAnchor& anchor);
// Whether the first frame then lies in the anchor: the evidence that the map
// fits the trace.
bool lies_in_anchor(const SymbolTable& table, const Calibration& calibration, TraceAddress address);

// Calibrates the current section on its first readable frame line, whose
// address is given.
void calibrate_section(PassState& state, const SymbolTable& table, const CalibrationAnchor& anchor,
                       TraceAddress address);

// Whether two states give the same output from here on, whatever follows.
bool same_course(const PassState& a, const PassState& b);

// Of whole lines in free text (the last one may lack its line end), the
// bytes before the first line that may hold the section header, which
// therefore change nothing. Because the header holds neither CR nor LF, a
// piece can hold it only where the line holds it.
std::size_t free_lines_before_header(std::string_view lines);

}  // namespace tool

// The pass that copies a trace with CR LF line ends and rewrites the frame
// lines of every "Call Stack Trace" section as SYMBOL+offset.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "host/host.h"
#include "tool/frame_line.h"
#include "tool/output_stream.h"
#include "tool/symbol_table.h"

namespace tool {

// Trace lines are read in pieces of at most this many characters.
constexpr std::size_t TRACE_PIECE = 127;

// Writes the text with every LF as CR LF, then CR LF when add_line_end is set.
void write_text(OutputStream& output, std::string_view text, bool add_line_end);

// Room for a rewritten frame line: the six-character first word, a space, the
// resolved text, a space and a third word, which is shorter than a piece.
using RewrittenFrame = std::array<char, FIRST_WORD_WIDTH + 1 + sizeof(ResolvedText::characters) + 1 + TRACE_PIECE>;

// Forms the rewritten frame line, without a line end, in `buffer`.
std::string_view rewrite_frame(const SymbolTable& table, const FrameLine& frame, RewrittenFrame& buffer);

// The pass as a state machine fed one piece at a time.
class TraceRewriter {
 public:
  TraceRewriter(SymbolTable& table, OutputStream& output) : table_(table), output_(output) {}
  void rewrite_piece(std::string_view piece);

  // Takes complete lines that begin at a line start, exactly as the file
  // holds them (a CR LF pair not yet read as LF), and rewrites those that
  // the reader would give as one piece each, as rewrite_piece would; free
  // text before any line that may hold the section header is copied whole.
  // Returns the number of bytes taken: up to the first line that has to be
  // read in pieces, or all of them.
  std::size_t rewrite_lines(std::string_view lines);

 private:
  enum class State { COPYING, AFTER_HEADER, FIRST_FRAME, FRAMES };

  // A piece is taken as its text and whether an LF ended it.
  void rewrite_line(std::string_view text, bool line_end);
  void write_frame(std::string_view text);
  std::size_t copy_free_lines(std::string_view lines);

  SymbolTable& table_;
  OutputStream& output_;
  State state_ = State::COPYING;
  bool section_calibrated_ = false;
};

struct RewriteOutcome {
  bool read_failed = false;
  int read_error = 0;  // the host's error number of the failed read; 0 when unknown
  bool write_failed = false;
};

// Runs the pass over the whole trace and closes it. The pass stops at the
// first failed write.
RewriteOutcome rewrite_trace(std::unique_ptr<host::File> trace, OutputStream& output, SymbolTable& table);

}  // namespace tool

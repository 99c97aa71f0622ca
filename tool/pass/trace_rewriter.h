// The pass that copies a trace with CR LF line ends and rewrites the frame
// lines of every "Call Stack Trace" section as SYMBOL+offset.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "tool/pass/common_frame.h"
#include "tool/pass/frame_line.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/pass_state.h"
#include "tool/pass/section_calibration.h"
#include "tool/symbols/resolve_address.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// How the pass writes its output, beyond the design's form.
struct OutputForm {
  bool lf = false;  // every line break as LF instead of CR LF
};

// Writes the text with every LF as CR LF, then CR LF when add_line_end is set.
void write_text(OutputStream& output, std::string_view text, bool add_line_end);

// Room for a rewritten frame line: the six-character first word, a space, the
// resolved text, a space and a third word, which is shorter than a piece.
using RewrittenFrame = std::array<char, FIRST_WORD_WIDTH + 1 + RESOLVED_TEXT_ROOM + 1 + TRACE_PIECE>;

// The pass as a state machine fed one piece at a time, or whole blocks of
// text that it cuts into pieces itself. The table is only read. After a
// failed write it takes nothing more of a block, so that the sections it
// reports end where its output ends.
class TraceRewriter {
 public:
  explicit TraceRewriter(const SymbolTable& table, OutputStream& output, const OutputForm& form = {});
  // Starts in `start`, `line_feeds` lines into the trace; `anchor` is
  // CALIBRATION_ANCHOR in the table.
  TraceRewriter(const SymbolTable& table, OutputStream& output, const PassState& start, const CalibrationAnchor& anchor,
                std::uint64_t line_feeds = 0, const OutputForm& form = {});

  void rewrite_piece(std::string_view piece);

  // Takes complete lines that begin at a line start, exactly as the file
  // holds them (a CR LF pair not yet read as LF), and rewrites those that
  // the reader would give as one piece each, as rewrite_piece would; free
  // text before any line that may hold the section header is copied whole.
  // Returns the number of bytes taken: up to the first line that has to be
  // read in pieces, or all of them.
  std::size_t rewrite_lines(std::string_view lines);

  // Takes all of the text as the file holds it, cut into pieces as a reader
  // cuts them. The text begins at a line start or at a piece's start inside
  // a line, and ends at a line end, at the end of a piece or at the end of
  // the trace.
  void rewrite_block(std::string_view text);

  // Takes one piece from the front of the text; returns the bytes it
  // spans, and whether it ended a line.
  std::size_t rewrite_next_piece(std::string_view text, bool& line_end);

  const PassState& state() const { return state_; }
  // The LFs of the trace taken so far.
  std::uint64_t line_feeds() const { return line_feeds_; }
  // The sections calibrated so far.
  std::uint64_t calibrations() const { return calibrations_; }
  // What the pass found of the sections so far.
  const SectionFindings& findings() const { return findings_; }
  void observe(CalibrationObserver observer) { observer_ = std::move(observer); }
  // Has the pass only find the sections, for a caller that throws the
  // output away: the frame lines after a section's calibration are passed
  // over unread, up to the end line.
  void find_sections_only() { sections_only_ = true; }

 private:
  // A piece is taken as its text and whether an LF ended it.
  void rewrite_line(std::string_view text, bool line_end);
  void note_findings(std::string_view text);
  void write_frame(std::string_view text);
  void calibrate(std::string_view text, const FrameLine& frame);
  std::size_t copy_free_lines(std::string_view lines);
  void copy_with_lf(std::string_view lines);
  void look_for_other_case(std::string_view lines);
  void note_other_case(std::uint64_t line_feeds, std::string_view text);
  std::size_t rewrite_common_frames(std::string_view lines);
  bool passes_over_frames() const {
    return sections_only_ && state_.stage == PassState::Stage::FRAMES && state_.section_calibrated;
  }
  std::size_t pass_over_frames(std::string_view lines);
  template <bool LF_FORM>
  [[gnu::flatten]] std::size_t rewrite_common_frames_in(std::string_view lines);
  // Text as it came, with its line breaks in the output's form.
  void write_free_text(std::string_view text, bool add_line_end);
  void write_end_line();

  const SymbolTable& table_;
  OutputStream& output_;
  OutputForm form_;
  PassState state_;
  CalibrationAnchor anchor_;
  std::uint64_t line_feeds_ = 0;
  std::uint64_t calibrations_ = 0;
  SectionFindings findings_;
  CalibrationObserver observer_;
  bool sections_only_ = false;
};

class ThreadBudget;

// How the pass runs. With more than one thread it runs as the threaded
// pass (tool/pass/threaded_pass.h): `threads` workers on chunks of
// `chunk_size` bytes, each worker reading up to `look_ahead` pieces ahead for
// the place from which its chunk no longer depends on the one before. Its
// threads come from `budget` (none: a budget of its own).
struct PassOptions {
  OutputForm form;
  unsigned threads = 1;
  // The pass only finds the sections (TraceRewriter::find_sections_only);
  // what it writes is not the rewritten trace.
  bool sections_only = false;
  std::size_t chunk_size = std::size_t{512} << 10;
  std::size_t look_ahead = 1024;
  ThreadBudget* budget = nullptr;
  // Called by a worker before it rewrites a chunk, with the chunk's number;
  // what it throws fails the worker as a failed allocation does. For tests.
  std::function<void(std::size_t)> before_chunk;
};

// Traces of at most this many bytes are rewritten on one thread.
constexpr std::size_t PASS_THRESHOLD = std::size_t{8} << 20;

// Why the pass stopped before the trace's end, when neither a read nor a
// write failed.
enum class PassStop {
  NONE,
  OUT_OF_MEMORY,
  THREAD_FAILED,  // a thread of the threaded pass failed otherwise
};

struct RewriteOutcome {
  bool read_failed = false;
  int read_error = 0;  // the host's error number of the failed read; 0 when unknown
  bool write_failed = false;
  // Stopped short: the output holds the trace rewritten up to the place
  // where the pass stopped, `lines_written` lines into it, and nothing
  // after.
  PassStop stopped = PassStop::NONE;
  std::uint64_t lines_written = 0;
  SectionFindings sections;
  // The calibration of the last section calibrated (none calibrated: the
  // calibration before the first).
  Calibration calibration;
};

// The pass over the whole trace on the calling thread alone, whatever
// `options.threads` says (rewrite_trace in tool/pass/rewrite_trace.h chooses
// between it and the threaded pass). It closes the trace and stops at the
// first failed write.
RewriteOutcome rewrite_trace_on_one_thread(std::unique_ptr<host::File> trace, OutputStream& output,
                                           const SymbolTable& table, const CalibrationObserver& observer,
                                           const PassOptions& options);

}  // namespace tool

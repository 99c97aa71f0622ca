#include "tool/pass/trace_rewriter.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <span>

#include "host/text_cut.h"
#include "host/text_reader.h"
#include "tool/pass/common_frame.h"
#include "tool/pass/text_scan.h"

namespace tool {

namespace {

constexpr std::string_view LINE_END = "\r\n";
constexpr std::string_view LF_LINE_END = "\n";
constexpr CaselessSearch HEADER_IN_ANY_CASE(SECTION_HEADER);

bool ends_with_line_feed(std::string_view piece) { return !piece.empty() && piece.back() == '\n'; }

// The text of a line as the file holds it, without its CR LF or LF.
std::string_view line_text(std::string_view line) {
  line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Forms the rewritten frame line at `out`, which has room for a
// RewrittenFrame, and returns its length. Copies of fixed length are cheaper
// than exact ones, so the first word's column is written whole and then
// partly overwritten, and the resolved text is written in place.
std::size_t form_frame(const SymbolTable& table, const Calibration& calibration, const FrameLine& frame, char* out) {
  assert(!frame.first_word.empty() && frame.first_word.size() <= FIRST_WORD_WIDTH);
  assert(frame.third_word.size() < TRACE_PIECE);
  std::memset(out, ' ', FIRST_WORD_WIDTH);
  std::size_t length = FIRST_WORD_WIDTH - frame.first_word.size();
  for (const char c : frame.first_word) out[length++] = c;
  out[length++] = ' ';
  length += resolve_address(table, calibration, frame.address,
                            std::span<char, RESOLVED_TEXT_ROOM>(out + length, RESOLVED_TEXT_ROOM));
  out[length++] = ' ';
  if (!frame.third_word.empty()) std::memcpy(out + length, frame.third_word.data(), frame.third_word.size());
  return length + frame.third_word.size();
}

[[gnu::noinline]] void write_text_in_lf_form(OutputStream& output, std::string_view text, bool add_line_end) {
  output.write(text);
  if (add_line_end) output.write(LF_LINE_END);
}

}  // namespace

void write_text(OutputStream& output, std::string_view text, bool add_line_end) {
  for (std::size_t line_feed = text.find('\n'); line_feed != std::string_view::npos; line_feed = text.find('\n')) {
    output.write(text.substr(0, line_feed));
    output.write(LINE_END);
    text.remove_prefix(line_feed + 1);
  }
  output.write(text);
  if (add_line_end) output.write(LINE_END);
}

TraceRewriter::TraceRewriter(const SymbolTable& table, OutputStream& output, const OutputForm& form)
    : TraceRewriter(table, output, PassState{}, CalibrationAnchor(table, CALIBRATION_ANCHOR), 0, form) {}

TraceRewriter::TraceRewriter(const SymbolTable& table, OutputStream& output, const PassState& start,
                             const CalibrationAnchor& anchor, std::uint64_t line_feeds, const OutputForm& form)
    : table_(table), output_(output), form_(form), state_(start), anchor_(anchor), line_feeds_(line_feeds) {}

void TraceRewriter::rewrite_piece(std::string_view piece) {
  const bool line_end = ends_with_line_feed(piece);
  if (line_end) piece.remove_suffix(1);
  rewrite_line(piece, line_end);
}

void TraceRewriter::rewrite_line(std::string_view text, bool line_end) {
  const bool copying = state_.stage == PassState::Stage::COPYING;
  switch (step(state_, text, line_end)) {
    case PieceRole::TEXT:
      write_free_text(text, line_end);
      if (copying) note_findings(text);
      break;
    case PieceRole::FRAME:
      if (!passes_over_frames()) write_frame(text);
      break;
    case PieceRole::END_LINE:
      write_end_line();
      break;
  }
  line_feeds_ += line_end ? 1 : 0;
}

// What a piece of free text tells of the sections: a header that began one
// (the piece has moved the pass on), or the header in another case.
void TraceRewriter::note_findings(std::string_view text) {
  if (state_.stage == PassState::Stage::AFTER_HEADER) {
    ++findings_.headers;
  } else if (findings_.looking_for_other_case()) {
    const std::size_t at = HEADER_IN_ANY_CASE.find(text);
    if (at != std::string_view::npos) note_other_case(line_feeds_, text.substr(at));
  }
}

std::size_t TraceRewriter::rewrite_lines(std::string_view lines) {
  std::size_t taken = 0;
  while (taken < lines.size() && !output_.failed()) {
    const std::string_view rest = lines.substr(taken);
    if (state_.stage == PassState::Stage::COPYING) {
      const std::size_t copied = copy_free_lines(rest);
      taken += copied;
      if (copied > 0) continue;
    } else if (state_.stage == PassState::Stage::FIRST_FRAME || state_.stage == PassState::Stage::FRAMES) {
      const std::size_t rewritten = passes_over_frames() ? pass_over_frames(rest) : rewrite_common_frames(rest);
      taken += rewritten;
      if (rewritten > 0) continue;
    }
    const std::size_t line_feed = rest.find('\n');
    if (line_feed == std::string_view::npos) break;
    const std::string_view line = rest.substr(0, line_feed + 1);
    const std::string_view text = line_text(line);
    // A line longer than a piece is left to be read in pieces.
    if (text.size() + 1 > TRACE_PIECE) break;
    rewrite_line(text, true);
    taken += line.size();
  }
  return taken;
}

// A piece's start inside a long line cuts what follows as a line start
// does: the rules for whole lines hold from there too.
void TraceRewriter::rewrite_block(std::string_view text) {
  while (!text.empty() && !output_.failed()) {
    text.remove_prefix(rewrite_lines(text));
    // What is left begins with a line longer than a piece, or is a last
    // line without a line break: pieces to the end of that line.
    for (bool line_end = false; !text.empty() && !line_end && !output_.failed();) {
      text.remove_prefix(rewrite_next_piece(text, line_end));
    }
  }
}

// Cuts the piece as the reader does.
std::size_t TraceRewriter::rewrite_next_piece(std::string_view text, bool& line_end) {
  const host::PieceCut piece = host::cut_piece(text, TRACE_PIECE);
  line_end = piece.line_end;
  rewrite_line(text.substr(0, piece.length), line_end);
  return piece.spanned;
}

// Free text read piece by piece goes out as its pieces joined, with every LF
// as CR LF. In the file those bytes are the lines as they are, a bare LF
// given its CR; so, up to the first line that may hold the header, whole
// buffers of lines are copied that way.
std::size_t TraceRewriter::copy_free_lines(std::string_view lines) {
  lines = lines.substr(0, free_lines_before_header(lines));
  if (findings_.looking_for_other_case()) look_for_other_case(lines);
  if (form_.lf) {
    copy_with_lf(lines);
    return lines.size();
  }
  for (std::string_view rest = lines; !rest.empty();) {
    const LineFeedScan scan = find_bare_line_feed(rest);
    line_feeds_ += scan.line_feeds;
    if (scan.bare == std::string_view::npos) {
      output_.write(rest);
      break;
    }
    output_.write(rest.substr(0, scan.bare));
    output_.write(LINE_END);
    ++line_feeds_;
    rest.remove_prefix(scan.bare + 1);
  }
  return lines.size();
}

// Free lines with every line break as LF: the CR of each CR LF pair is left
// out.
void TraceRewriter::copy_with_lf(std::string_view lines) {
  std::size_t unwritten = 0;
  for (std::size_t line_feed = lines.find('\n'); line_feed != std::string_view::npos;
       line_feed = lines.find('\n', line_feed + 1)) {
    ++line_feeds_;
    if (line_feed > 0 && lines[line_feed - 1] == '\r') {
      output_.write(lines.substr(unwritten, line_feed - 1 - unwritten));
      unwritten = line_feed;
    }
  }
  output_.write(lines.substr(unwritten));
}

// Finds the header in another case in free lines from a line start, as the
// pieces hold it: the pieces of a long line are cut every TRACE_PIECE
// characters, and a header across a cut is in none of them.
void TraceRewriter::look_for_other_case(std::string_view lines) {
  for (std::size_t from = 0; from < lines.size();) {
    const std::size_t found = HEADER_IN_ANY_CASE.find(lines.substr(from));
    if (found == std::string_view::npos) return;
    const std::size_t at = from + found;
    const std::size_t line_feed = lines.rfind('\n', at);
    const std::size_t line_start = line_feed == std::string_view::npos ? 0 : line_feed + 1;
    if ((at - line_start) % TRACE_PIECE + HEADER_IN_ANY_CASE.size() <= TRACE_PIECE) {
      const auto lines_before =
          std::count(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(line_start), '\n');
      note_other_case(line_feeds_ + static_cast<std::uint64_t>(lines_before), lines.substr(at));
      return;
    }
    from = at + 1;
  }
}

// What an end line becomes: only its line break.
void TraceRewriter::write_end_line() {
  if (form_.lf) [[unlikely]] {
    write_text_in_lf_form(output_, {}, true);
    return;
  }
  output_.write(LINE_END);
}

// The LF form keeps the text's own LFs. It stays out of line, so that the
// design's form inlines its writes as it did alone.
void TraceRewriter::write_free_text(std::string_view text, bool add_line_end) {
  if (form_.lf) [[unlikely]] {
    write_text_in_lf_form(output_, text, add_line_end);
    return;
  }
  write_text(output_, text, add_line_end);
}

// Keeps the header in another case that `text` begins with, on the line
// after `line_feeds` lines.
void TraceRewriter::note_other_case(std::uint64_t line_feeds, std::string_view text) {
  findings_.other_case = HeaderInAnotherCase{line_feeds + 1, std::string(text.substr(0, SECTION_HEADER.size()))};
}

// Frame lines of the common shape in a section, each found, read and formed
// from the classes of its bytes, up to the first other line (the end line
// among them), which the caller takes as usual. The first readable one
// calibrates the section. Everything it calls is inlined into it (the
// compiler's own choice kept the lookup and the forming as calls, whose
// saved registers and reloads cost about a tenth of its instructions).
std::size_t TraceRewriter::rewrite_common_frames(std::string_view lines) {
  return form_.lf ? rewrite_common_frames_in<true>(lines) : rewrite_common_frames_in<false>(lines);
}

// The line end is a constant of each form, so that the loop pays nothing
// for the choice.
template <bool LF_FORM>
[[gnu::flatten]] std::size_t TraceRewriter::rewrite_common_frames_in(std::string_view lines) {
  static constexpr CommonLineEnd LINE_END_OF_FORM = LF_FORM ? CommonLineEnd{{'\n', '\n'}, 1} : CommonLineEnd{};
  std::size_t taken = 0;
  FrameLine frame;
  std::string_view text;
  while (lines.size() - taken >= COMMON_FRAME_REACH && !output_.failed()) {
    // The first frame line of a section is never its end line.
    const bool end_lines_close = state_.stage == PassState::Stage::FRAMES;
    const std::optional<std::size_t> length = read_common_frame(lines.data() + taken, end_lines_close, frame, text);
    if (!length) break;
    if (!state_.section_calibrated) calibrate(text, frame);
    state_.stage = PassState::Stage::FRAMES;
    output_.write_formed<COMMON_FRAME_ROOM>(
        [&](char* out) { return form_common_frame(table_, state_.calibration, frame, LINE_END_OF_FORM, out); });
    ++line_feeds_;
    taken += *length;
    if (sections_only_) break;  // the rest of the section is passed over
  }
  return taken;
}

// Lines of a calibrated section up to its end line, or up to a line that is
// read in pieces, which the caller takes as usual: when only the sections
// are looked for, nothing else of them matters.
std::size_t TraceRewriter::pass_over_frames(std::string_view lines) {
  std::size_t taken = 0;
  for (std::size_t line_feed = lines.find('\n'); line_feed != std::string_view::npos;
       line_feed = lines.find('\n', taken)) {
    const std::string_view line = lines.substr(taken, line_feed + 1 - taken);
    const std::string_view text = line_text(line);
    if (text.size() + 1 > TRACE_PIECE || is_end_line(text, true)) break;
    ++line_feeds_;
    taken += line.size();
  }
  return taken;
}

// A frame line that cannot be read is written as it came, with a CR LF line
// end; the section is calibrated on its first frame line that can be read.
void TraceRewriter::write_frame(std::string_view text) {
  const std::optional<FrameLine> frame = parse_frame_line(text);
  if (!frame) {
    write_free_text(text, true);
    return;
  }
  if (!state_.section_calibrated) calibrate(text, *frame);
  // A rewritten frame holds no LF (its words end at white space), so it
  // goes out as it is, followed by the line end, formed right in the
  // output's buffer.
  output_.write_formed<sizeof(RewrittenFrame) + LINE_END.size()>([&](char* out) {
    const std::size_t length = form_frame(table_, state_.calibration, *frame, out);
    const std::string_view line_end = form_.lf ? LF_LINE_END : LINE_END;
    std::memcpy(out + length, line_end.data(), line_end.size());
    return length + line_end.size();
  });
}

void TraceRewriter::calibrate(std::string_view text, const FrameLine& frame) {
  calibrate_section(state_, table_, anchor_, frame.address);
  ++calibrations_;
  if (!observer_) return;
  SectionCalibration record;
  record.line_number = line_feeds_ + 1;
  record.output_offset = output_.position();
  record.frame = text;
  record.address = frame.address;
  ResolvedText resolved;
  resolve_address(table_, state_.calibration, frame.address, resolved);
  record.resolved = resolved.view();
  record.in_anchor = lies_in_anchor(table_, state_.calibration, frame.address);
  if (anchor_.entry) record.base = state_.calibration.base;
  observer_(record);
}

namespace {

// Whole buffers of lines are taken from every line start; a line longer
// than the buffer, or a last line without a line break, is read in pieces.
void rewrite_all(host::TextReader& reader, TraceRewriter& rewriter, const OutputStream& output) {
  bool at_line_start = true;
  while (!output.failed()) {
    if (at_line_start) {
      const std::string_view lines = reader.buffered_lines();
      if (!lines.empty()) {
        rewriter.rewrite_block(lines);
        reader.skip(lines.size());
        continue;
      }
    }
    const std::optional<std::string_view> piece = reader.read_piece(TRACE_PIECE);
    if (!piece) break;
    rewriter.rewrite_piece(*piece);
    at_line_start = ends_with_line_feed(*piece);
  }
}

}  // namespace

RewriteOutcome rewrite_trace_on_one_thread(std::unique_ptr<host::File> trace, OutputStream& output,
                                           const SymbolTable& table, const CalibrationObserver& observer,
                                           const PassOptions& options) {
  host::TextReader reader(std::move(trace));
  TraceRewriter rewriter(table, output, options.form);
  rewriter.observe(observer);
  if (options.sections_only) rewriter.find_sections_only();
  RewriteOutcome outcome;
  try {
    rewrite_all(reader, rewriter, output);
  } catch (const std::bad_alloc&) {
    outcome.stopped = PassStop::OUT_OF_MEMORY;
    outcome.lines_written = rewriter.line_feeds();
  }
  outcome.sections = rewriter.findings();
  outcome.write_failed = output.failed();
  outcome.read_failed = reader.failed();
  outcome.read_error = reader.error();
  outcome.calibration = rewriter.state().calibration;
  reader.close();
  return outcome;
}

}  // namespace tool

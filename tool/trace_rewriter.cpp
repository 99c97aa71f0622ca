#include "tool/trace_rewriter.h"

#include <algorithm>
#include <cstring>

#include "host/text_reader.h"
#include "tool/text_scan.h"

namespace tool {

namespace {

constexpr std::string_view SECTION_HEADER = "Call Stack Trace";
constexpr std::string_view CALIBRATION_ANCHOR = "_sdtcs";
constexpr std::uint16_t CALIBRATION_SHIFT = 3;
constexpr std::string_view LINE_END = "\r\n";

bool ends_with_line_feed(std::string_view piece) { return !piece.empty() && piece.back() == '\n'; }

// An end line closes a section: it is empty or begins with a space.
bool is_end_line(std::string_view piece) { return piece.front() == '\n' || piece.front() == ' '; }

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

std::string_view rewrite_frame(const SymbolTable& table, const FrameLine& frame, RewrittenFrame& buffer) {
  static_assert(sizeof(RewrittenFrame) >= FIRST_WORD_WIDTH + 2 + sizeof(ResolvedText::characters) + TRACE_PIECE);
  ResolvedText resolved;
  resolve_address(table, frame.address, resolved);
  const std::size_t padding = FIRST_WORD_WIDTH - std::min(frame.first_word.size(), FIRST_WORD_WIDTH);
  char* out = buffer.data();
  std::memset(out, ' ', padding);
  std::size_t length = padding;
  const auto append = [&](std::string_view text) {
    const std::size_t room = buffer.size() - length;
    const std::size_t taken = std::min(text.size(), room);
    if (taken > 0) std::memcpy(out + length, text.data(), taken);
    length += taken;
  };
  append(frame.first_word);
  append(" ");
  append(resolved.view());
  append(" ");
  append(frame.third_word);
  return {out, length};
}

void TraceRewriter::rewrite_piece(std::string_view piece) {
  switch (state_) {
    case State::COPYING:
      write_text(output_, piece, false);
      if (find_text(piece, SECTION_HEADER) != std::string_view::npos) state_ = State::AFTER_HEADER;
      return;
    case State::AFTER_HEADER:
      write_text(output_, piece, false);
      state_ = State::FIRST_FRAME;
      section_calibrated_ = false;
      return;
    case State::FIRST_FRAME:
      write_frame(piece);
      state_ = State::FRAMES;
      return;
    case State::FRAMES:
      if (is_end_line(piece)) {
        write_text(output_, "\n", false);
        state_ = State::COPYING;
      } else {
        write_frame(piece);
      }
      return;
  }
}

// Free text read piece by piece goes out as its pieces joined, with every LF
// as CR LF. In the file those bytes are the lines as they are, a bare LF
// given its CR; so, as long as no piece could hold the header, whole
// buffers of lines are copied that way. Because the header holds neither CR
// nor LF, a piece can hold it only where the file's line holds it.
std::size_t TraceRewriter::copy_free_lines(std::string_view lines) {
  if (state_ != State::COPYING) return 0;
  const std::size_t header = find_text(lines, SECTION_HEADER);
  if (header != std::string_view::npos) {
    const std::size_t line_feed = lines.rfind('\n', header);
    lines = lines.substr(0, line_feed == std::string_view::npos ? 0 : line_feed + 1);
  }
  for (std::string_view rest = lines; !rest.empty();) {
    const std::size_t bare = find_bare_line_feed(rest);
    if (bare == std::string_view::npos) {
      output_.write(rest);
      break;
    }
    output_.write(rest.substr(0, bare));
    output_.write(LINE_END);
    rest.remove_prefix(bare + 1);
  }
  return lines.size();
}

// A frame line that cannot be read is written as it came, with a CR LF line
// end; the section is calibrated on its first frame line that can be read.
void TraceRewriter::write_frame(std::string_view piece) {
  const std::optional<FrameLine> frame = parse_frame_line(piece);
  if (!frame) {
    write_text(output_, piece, !ends_with_line_feed(piece));
    return;
  }
  if (!section_calibrated_) {
    resolve_address(table_, frame->address, CALIBRATION_SHIFT, CALIBRATION_ANCHOR);
    section_calibrated_ = true;
  }
  // A rewritten frame holds no LF (its words end at white space), so it
  // goes out as it is, followed by the line end.
  RewrittenFrame buffer;
  output_.write(rewrite_frame(table_, *frame, buffer));
  output_.write(LINE_END);
}

RewriteOutcome rewrite_trace(std::unique_ptr<host::File> trace, OutputStream& output, SymbolTable& table) {
  host::TextReader reader(std::move(trace));
  TraceRewriter rewriter(table, output);
  // Free text is offered in whole buffers, but only from a line start: a
  // long line is read piece by piece without a look at the whole buffer.
  bool at_line_start = true;
  while (!output.failed()) {
    if (at_line_start && rewriter.copying_free_text()) {
      const std::size_t copied = rewriter.copy_free_lines(reader.buffered_lines());
      reader.skip(copied);
      if (copied > 0) continue;
    }
    const std::optional<std::string_view> piece = reader.read_piece(TRACE_PIECE);
    if (!piece) break;
    rewriter.rewrite_piece(*piece);
    at_line_start = ends_with_line_feed(*piece);
  }
  RewriteOutcome outcome;
  outcome.write_failed = output.failed();
  outcome.read_failed = reader.failed();
  reader.close();
  return outcome;
}

}  // namespace tool

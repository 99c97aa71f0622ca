#include "tool/trace_rewriter.h"

#include <algorithm>
#include <cstring>

#include "host/text_reader.h"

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
      if (piece.find(SECTION_HEADER) != std::string_view::npos) state_ = State::AFTER_HEADER;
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
  RewrittenFrame buffer;
  write_text(output_, rewrite_frame(table_, *frame, buffer), true);
}

RewriteOutcome rewrite_trace(std::unique_ptr<host::File> trace, OutputStream& output, SymbolTable& table) {
  host::TextReader reader(std::move(trace));
  TraceRewriter rewriter(table, output);
  while (!output.failed()) {
    const std::optional<std::string_view> piece = reader.read_piece(TRACE_PIECE);
    if (!piece) break;
    rewriter.rewrite_piece(*piece);
  }
  RewriteOutcome outcome;
  outcome.write_failed = output.failed();
  outcome.read_failed = reader.failed();
  reader.close();
  return outcome;
}

}  // namespace tool

/*
 * Turns a map listing and a trace into the bytes the rewriting pass should give, using plain
 * linear scans. Both inputs first become text and then pieces; the listing's pieces fill a symbol
 * vector, and the trace's pieces drive a small state machine. That machine copies text until a
 * stack header appears, then parses frames, calibrates on the first one that parses and looks up
 * each address. The symbols must be loaded before the pass, and a lookup before any calibration
 * gives the raw address, since the count is still zero.
 */
#include "fuzz/trace_model.h"

#include <cstdio>

namespace trace_model {

namespace {

// A longer line is split and its rest is handled as a line of its own: 130 characters and an LF
// give pieces of 127 and 4.
constexpr std::size_t PIECE = 127;
constexpr std::size_t FIRST_WORD_LIMIT = 6;

bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A cursor over one piece.
struct Scan {
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at >= text.size(); }
  void skip_white() {
    while (!done() && is_white(text[at])) ++at;
  }
  std::string_view word() {
    const std::size_t start = at;
    while (!done() && !is_white(text[at])) ++at;
    return text.substr(start, at - start);
  }
  // The low 32 bits of a run of hexadecimal digits; nothing without one.
  std::optional<std::uint32_t> hex() {
    if (done() || hex_value(text[at]) < 0) return std::nullopt;
    // Unsigned arithmetic drops the high digits of a long run, so 123456789 reads as 0x23456789.
    std::uint32_t value = 0;
    while (!done() && hex_value(text[at]) >= 0) value = value * 16 + static_cast<std::uint32_t>(hex_value(text[at++]));
    return value;
  }
};

std::string formatted(const char* format, unsigned first, unsigned second = 0) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, format, first, second);
  return std::string(text, static_cast<std::size_t>(length));
}

bool is_blank_line(std::string_view piece) {
  for (const char c : piece) {
    if (!is_white(c)) return false;
  }
  return true;
}

// Without an address the slot keeps the segment and offset it already had, which matters when the
// slot is reused after a skipped entry.
void read_listing_line(std::string_view piece, std::size_t name_limit, Symbol& slot) {
  Scan scan{piece};
  scan.skip_white();
  const std::size_t before = scan.at;
  const std::optional<std::uint32_t> segment = scan.hex();
  bool has_address = false;
  if (segment && !scan.done() && scan.text[scan.at] == ':') {
    ++scan.at;
    scan.skip_white();
    if (const std::optional<std::uint32_t> offset = scan.hex()) {
      slot.segment = static_cast<std::uint16_t>(*segment);
      slot.offset = static_cast<std::uint16_t>(*offset);
      has_address = true;
    }
  }
  // Going back lets a name that begins with hexadecimal digits, such as Add, be read whole.
  if (!has_address) scan.at = before;
  scan.skip_white();
  slot.name = std::string(scan.word().substr(0, name_limit));
  slot.named = true;
}

// The text with each LF as the line break.
std::string with_line_breaks(std::string_view text, std::string_view line_break) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += line_break;
    } else {
      out += c;
    }
  }
  return out;
}

struct Frame {
  std::string_view first_word;
  std::uint16_t selector = 0;
  std::uint16_t offset = 0;
  std::string_view third_word;
};

std::optional<Frame> read_frame(std::string_view piece) {
  Scan scan{piece};
  Frame frame;
  scan.skip_white();
  frame.first_word = scan.word();
  if (frame.first_word.empty() || frame.first_word.size() > FIRST_WORD_LIMIT) return std::nullopt;
  scan.skip_white();
  const std::optional<std::uint32_t> first = scan.hex();
  if (!first) return std::nullopt;
  if (!scan.done() && scan.text[scan.at] == ':') {
    ++scan.at;
    scan.skip_white();
    frame.selector = static_cast<std::uint16_t>(*first);
    // A colon with no digits after it still makes a frame, at offset 0.
    frame.offset = static_cast<std::uint16_t>(scan.hex().value_or(0));
  } else {
    // Without a colon the number holds both halves: 00011234 gives selector 0001 and offset 1234.
    frame.selector = static_cast<std::uint16_t>(*first >> 16);
    frame.offset = static_cast<std::uint16_t>(*first);
  }
  scan.skip_white();
  frame.third_word = scan.word();
  return frame;
}

}  // namespace

std::string read_as_text(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

std::vector<std::string_view> pieces_of(std::string_view text, std::size_t max_length) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    const std::size_t line_feed = text.find('\n');
    // The length is at least 1 as long as max_length is not zero, so the loop ends and no piece is
    // empty.
    const std::size_t length = std::min(line_feed == std::string_view::npos ? text.size() : line_feed + 1, max_length);
    pieces.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return pieces;
}

std::optional<Symbols> load_listing(std::string_view map_bytes, std::size_t name_limit) {
  const std::string text = read_as_text(map_bytes);
  const std::vector<std::string_view> pieces = pieces_of(text, PIECE);
  std::size_t next = 0;
  while (next < pieces.size() && pieces[next].find("Publics by Value") == std::string_view::npos) ++next;
  if (next == pieces.size()) return std::nullopt;
  // This may step past the end when the header is among the last pieces; the loop condition then
  // leaves the listing empty.
  next += 2;  // the header and the line under it
  Symbols symbols(1);
  for (; next < pieces.size() && !is_blank_line(pieces[next]); ++next) {
    read_listing_line(pieces[next], name_limit, symbols.back());
    // An Imp or Abs entry adds no slot, so the next line overwrites it.
    if (symbols.back().name != "Imp" && symbols.back().name != "Abs") symbols.emplace_back();
  }
  // The last slot becomes the terminator; its address stays, because the lookup still compares its
  // key.
  symbols.back().name.clear();
  symbols.back().named = false;
  return symbols;
}

void calibrate(const Symbols& symbols, Calibration& calibration, std::uint16_t selector, std::uint16_t shift,
               std::string_view anchor) {
  calibration.shift = shift;
  for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
    if (symbols[i].name == anchor) {
      // With segment 5, shift 3 and selector 0x2F, the base is 0x2F - 0x28 = 7; selector 0x0F then
      // maps to segment 1. If no entry has the anchor's name, the base keeps its value.
      const unsigned shifted = shift >= 16 ? 0u : unsigned{symbols[i].segment} << shift;
      calibration.base = static_cast<std::uint16_t>(selector - shifted);
      break;
    }
  }
  calibration.count = symbols.size();
}

std::string lookup(const Symbols& symbols, const Calibration& calibration, std::uint16_t selector,
                   std::uint16_t offset) {
  const auto difference = static_cast<std::uint16_t>(selector - calibration.base);
  const auto segment = static_cast<std::uint16_t>(calibration.shift >= 16 ? 0 : difference >> calibration.shift);
  const std::uint32_t key = (std::uint32_t{segment} << 16) | offset;
  // Stops at the first slot above the key, even if the listing is unsorted. With 0001:0010 START,
  // 0001:0040 NEXT and 0005:0120 next, 0001:0045 gives NEXT+5.
  std::size_t index = 0;
  while (index < calibration.count && symbols[index].key() <= key) ++index;
  if (index == 0 || index == calibration.count) return formatted("%04X:%04X", segment, offset);
  const Symbol& symbol = symbols[index - 1];
  // The difference wraps at 16 bits, as the symbol may lie in an earlier segment with a higher
  // offset.
  return symbol.name + formatted("+%x", static_cast<std::uint16_t>(offset - symbol.offset));
}

std::string rewrite(const Symbols& symbols, std::string_view trace_bytes, bool lf) {
  enum class State { COPYING, AFTER_HEADER, FIRST_FRAME, FRAMES };
  const std::string_view line_break = lf ? "\n" : "\r\n";
  const auto with_breaks = [&](std::string_view text) { return with_line_breaks(text, line_break); };
  const std::string text = read_as_text(trace_bytes);
  std::string out;
  State state = State::COPYING;
  Calibration calibration;
  bool calibrated = false;
  for (const std::string_view piece : pieces_of(text, PIECE)) {
    if (state == State::COPYING) {
      out += with_breaks(piece);
      if (piece.find("Call Stack Trace") != std::string_view::npos) state = State::AFTER_HEADER;
      continue;
    }
    if (state == State::AFTER_HEADER) {
      out += with_breaks(piece);
      state = State::FIRST_FRAME;
      // Every stack calibrates afresh, on its first frame that parses.
      calibrated = false;
      continue;
    }
    // The first piece after the header's follower is exempt, so it may be indented; later such a
    // piece ends the stack and its text is replaced by a bare line break.
    if (state == State::FRAMES && (piece.front() == '\n' || piece.front() == ' ')) {
      out += line_break;
      state = State::COPYING;
      continue;
    }
    state = State::FRAMES;
    const std::optional<Frame> frame = read_frame(piece);
    if (!frame) {
      out += with_breaks(piece);
      // A piece cut at the length limit or at the end of the text gets a break here, so its rest
      // starts a new output line.
      if (piece.back() != '\n') out += line_break;
      continue;
    }
    if (!calibrated) {
      calibrate(symbols, calibration, frame->selector, 3, "_sdtcs");
      calibrated = true;
    }
    // The padding cannot wrap below zero, because read_frame refuses a first word longer than the
    // limit.
    out += std::string(FIRST_WORD_LIMIT - frame->first_word.size(), ' ') + std::string(frame->first_word) + " " +
           lookup(symbols, calibration, frame->selector, frame->offset) + " " + std::string(frame->third_word) +
           std::string(line_break);
  }
  return out;
}

}  // namespace trace_model

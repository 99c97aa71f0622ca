#include "tool/pass/common_frame.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "tool/pass/pass_state.h"

namespace tool {

namespace {

// The first word right-aligned in its six columns and the space after it,
// as eight bytes in the order of a little-endian machine (the last is
// overwritten later).
std::uint64_t first_column(std::string_view word) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, word.data(), sizeof bytes);
  const unsigned filled = 8 * static_cast<unsigned>(FIRST_WORD_WIDTH - word.size());
  bytes &= (std::uint64_t{1} << (8 * word.size())) - 1;
  const std::uint64_t spaces = 0x2020202020202020;
  return (bytes << filled) | (spaces & ((std::uint64_t{1} << filled) - 1)) | (std::uint64_t{' '} << 48);
}

}  // namespace

std::optional<std::size_t> read_common_frame(const char* line, bool end_lines_close, FrameLine& frame,
                                             std::string_view& text) {
  const ByteClasses classes = classify_bytes(line);
  if (classes.line_feed == 0) return std::nullopt;
  const auto line_feed = static_cast<std::size_t>(std::countr_zero(classes.line_feed));
  text = std::string_view(line, line_feed > 0 && line[line_feed - 1] == '\r' ? line_feed - 1 : line_feed);
  if (end_lines_close && is_end_line(text, true)) return std::nullopt;
  if (!parse_common_frame_line(text, classes, frame)) return std::nullopt;
  return line_feed + 1;
}

// Words are copied whole and then partly overwritten: copies of fixed
// length are cheaper than exact ones.
std::size_t form_common_frame(const SymbolTable& table, const Calibration& calibration, const FrameLine& frame,
                              const CommonLineEnd& line_end, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t column = first_column(frame.first_word);
    std::memcpy(out, &column, sizeof column);
  } else {
    std::memset(out, ' ', FIRST_WORD_WIDTH + 1);
    std::memcpy(out + FIRST_WORD_WIDTH - frame.first_word.size(), frame.first_word.data(), frame.first_word.size());
  }
  std::size_t length = FIRST_WORD_WIDTH + 1;
  length += resolve_address(table, calibration, frame.address,
                            std::span<char, RESOLVED_TEXT_ROOM>(out + length, RESOLVED_TEXT_ROOM));
  out[length++] = ' ';
  std::memcpy(out + length, frame.third_word.data(), CLASSIFIED_BYTES);
  length += frame.third_word.size();
  std::memcpy(out + length, line_end.bytes.data(), line_end.bytes.size());
  return length + line_end.size;
}

}  // namespace tool

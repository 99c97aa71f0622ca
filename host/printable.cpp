/*
 * Consumes the text from the front, each pass taking a plain byte, a whole UTF-8 sequence or one
 * byte to escape. A sequence is checked to its end before it is copied, so a broken one has only
 * its first byte escaped and the scan resumes at the byte after it.
 */
#include "host/printable.h"

#include <array>
#include <cstddef>

namespace host {

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t utf8_sequence(std::string_view text) {
  // The text must not be empty. Leads 0xC0 and 0xC1 fall through to 0, as they could only begin
  // overlong forms.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned lowest_second = 0x80, highest_second = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lowest_second = 0xA0;   // no overlong forms
    if (lead == 0xED) highest_second = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lowest_second = 0x90;
    if (lead == 0xF4) highest_second = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Only the second byte has a narrowed range: E0 80 80 fails here because 0x80 is below 0xA0.
    const unsigned lowest = i == 1 ? lowest_second : 0x80;
    const unsigned highest = i == 1 ? highest_second : 0xBF;
    if (byte < lowest || byte > highest) return 0;
  }
  return length;
}

void append_escaped(std::string& out, unsigned char byte) {
  constexpr std::array<char, 16> DIGITS{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out += "\\x";
  out += DIGITS[byte >> 4];
  out += DIGITS[byte & 0xF];
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    std::size_t taken = 1;
    if (byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
      out += text[0];
    } else if (byte >= 0x80 && (taken = utf8_sequence(text)) > 0) {
      out.append(text.substr(0, taken));
    } else {
      // A failed sequence check left 0 in taken, and removing nothing would loop forever.
      taken = 1;
      append_escaped(out, byte);
    }
    text.remove_prefix(taken);
  }
  return out;
}

}  // namespace host

#include "tool/reports/diagnostics.h"

#include "host/host.h"

namespace tool {

// Appended piece by piece: a literal put in front of a temporary string
// draws a false warning from some compilers.
std::string diagnostic(std::string_view text) {
  std::string line = "tracesym: ";
  line += text;
  return line;
}

std::string quoted(std::string_view path) {
  std::string text = "'";
  text += path;
  text += '\'';
  return text;
}

std::string quoted_text(std::string_view text) {
  constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";
  std::string shown = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      shown += c;
    } else {
      shown += "\\x";
      shown += HEX_DIGITS[byte >> 4];
      shown += HEX_DIGITS[byte & 0xF];
    }
  }
  shown += '\'';
  return shown;
}

std::string cannot(std::string_view action, std::string_view name, int error) {
  std::string line = diagnostic("cannot " + std::string(action) + " " + std::string(name));
  if (error != 0) line += ": " + host::error_text(error);
  return line;
}

}  // namespace tool

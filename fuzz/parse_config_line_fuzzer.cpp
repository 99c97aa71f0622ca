// parse_config_line over a line that is the fuzzer's input, up to its first
// NUL.
//
// Checks, beyond the sanitizers:
// - every field is terminated inside its width;
// - result and status agree: 0 comes with code 0; 1 comes with code 0 and a
//   name and a value, or with VALUE_TOO_LONG and an empty value; secondary
//   and detail are left alone unless an error is reported;
// - the entry is the one that the line's shape gives: split at the first
//   "=" before the end of the line, one to three words of at most 24
//   characters before it, a value without its outer blanks behind it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_parse.h"
#include "config/config_text.h"

namespace {

using config::ConfigEntry;
using config::ConfigStatus;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

template <std::size_t N>
bool terminated(const std::array<char, N>& field) {
  return config::text_of(field).size() < N;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  while (!(text = trim_blanks(text)).empty()) {
    std::size_t length = 0;
    while (length < text.size() && !is_blank(text[length])) ++length;
    words.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return words;
}

struct Expected {
  std::string_view qualifier1, qualifier2, name, value;
  bool value_too_long = false;
};

// The line's shape, worked out by splitting rather than by tokens.
std::optional<Expected> expected_entry(std::string_view line) {
  line = line.substr(0, line.find('\n'));
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> words = words_of(line.substr(0, equals));
  const std::string_view value = trim_blanks(line.substr(equals + 1));
  if (words.empty() || words.size() > 3 || value.empty()) return std::nullopt;
  for (const std::string_view word : words) {
    if (word.size() > config::WORD_SIZE - 1) return std::nullopt;
  }
  Expected expected;
  expected.name = words.back();
  if (words.size() >= 2) expected.qualifier1 = words[0];
  if (words.size() == 3) expected.qualifier2 = words[1];
  expected.value_too_long = value.size() > config::VALUE_SIZE - 1;
  if (!expected.value_too_long) expected.value = value;
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, line.find('\0'));

  ConfigStatus status{0xAAAA, 0xBBBB, 0xCCCC};
  ConfigEntry entry;
  std::fill(reinterpret_cast<char*>(&entry), reinterpret_cast<char*>(&entry) + sizeof entry, '#');
  const std::uint16_t result = config::parse_config_line(status, line.c_str(), entry);

  require(
      terminated(entry.qualifier1) && terminated(entry.qualifier2) && terminated(entry.name) && terminated(entry.value),
      "every field is terminated inside its width");
  const bool too_long =
      status.code == config::CONFIG_LOOKUP_ERROR && status.secondary == 0 && status.detail == config::VALUE_TOO_LONG;
  require(status.code == 0 || too_long, "the only error is VALUE_TOO_LONG");
  if (status.code == 0) require(status.secondary == 0xBBBB && status.detail == 0xCCCC, "success leaves the rest");
  require(result == 0 || result == 1, "the result is 0 or 1");

  const std::optional<Expected> expected = expected_entry(line);
  require((result == 1) == expected.has_value(), "the line holds an entry exactly when its shape says so");
  if (result == 0) {
    require(status.code == 0, "a line without an entry is no error");
    return 0;
  }
  require(too_long == expected->value_too_long, "VALUE_TOO_LONG exactly when the value has over 255 characters");
  require(config::text_of(entry.qualifier1) == expected->qualifier1, "qualifier1");
  require(config::text_of(entry.qualifier2) == expected->qualifier2, "qualifier2");
  require(config::text_of(entry.name) == expected->name, "name");
  require(config::text_of(entry.value) == expected->value, "value");
  return 0;
}

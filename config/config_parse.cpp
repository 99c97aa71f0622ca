#include "config/config_parse.h"

#include <array>
#include <string_view>

#include "config/config_text.h"

namespace config {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_token_terminator(char c) { return c == '\0' || c == '\t' || c == '\n' || c == ' ' || c == '='; }

bool is_end_of_line(char c) { return c == '\0' || c == '\n'; }

const char* skip_blanks(const char* position) {
  while (is_blank(*position)) ++position;
  return position;
}

std::string_view token_text(const char* start, const char* end) {
  return std::string_view(start, static_cast<std::size_t>(end - start));
}

}  // namespace

void next_config_token(const char*& token_start, const char*& token_end, const char*& rest) {
  token_start = skip_blanks(rest);
  if (*token_start == '\0') {
    token_end = token_start;  // nothing left: an empty token, never read past the terminator
  } else if (*token_start == '=') {
    token_end = token_start + 1;
  } else {
    // The first character belongs to the word whatever it is.
    token_end = token_start + 1;
    while (!is_token_terminator(*token_end)) ++token_end;
  }
  rest = skip_blanks(token_end);
}

namespace {

constexpr std::size_t MAX_WORDS = 3;

// Collects the words before the equals sign, at most three, and assigns them:
// the last is the name, those before it the qualifiers in order. rest is left
// at the first character of the value. False when the line holds no entry.
bool parse_words(const char*& rest, ConfigEntry& entry) {
  std::array<std::string_view, MAX_WORDS> words{};
  std::size_t count = 0;
  const char* start = nullptr;
  const char* end = nullptr;
  for (;;) {
    next_config_token(start, end, rest);
    if (is_end_of_line(*rest)) return false;  // the line must go on behind every word and the "="
    if (*start == '=') break;
    if (count == MAX_WORDS) return false;  // four or more words before the "="
    const std::string_view word = token_text(start, end);
    if (word.size() + 1 > WORD_SIZE) return false;
    words[count++] = word;
  }
  if (count == 0) return false;
  set_text(entry.name, words[count - 1]);
  if (count >= 2) set_text(entry.qualifier1, words[0]);
  if (count == 3) set_text(entry.qualifier2, words[1]);
  return true;
}

// The value that starts at rest. It runs to the end of its last token: the
// blanks before the end of the line are not part of it, those inside it and
// further "=" are.
std::string_view value_from(const char* rest) {
  const char* const value_start = rest;
  const char* value_end = rest;
  const char* start = nullptr;
  while (!is_end_of_line(*rest)) next_config_token(start, value_end, rest);
  return token_text(value_start, value_end);
}

}  // namespace

std::uint16_t parse_config_line(ConfigStatus& status, const char* line, ConfigEntry& entry) {
  status.code = 0;
  entry = ConfigEntry{};
  const char* rest = line;
  if (is_end_of_line(*skip_blanks(rest))) return 0;
  if (!parse_words(rest, entry)) return 0;
  const std::string_view value = value_from(rest);
  if (value.size() + 1 > VALUE_SIZE) {
    report_error(status, CONFIG_LOOKUP_ERROR, VALUE_TOO_LONG);
    return 1;
  }
  set_text(entry.value, value);
  return 1;
}

std::size_t config_value_length(const char* line) {
  ConfigEntry words{};
  const char* rest = line;
  if (is_end_of_line(*skip_blanks(rest)) || !parse_words(rest, words)) return 0;
  return value_from(rest).size();
}

}  // namespace config

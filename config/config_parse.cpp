#include "config/config_parse.h"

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

// Reads the words before the equals sign into entry; rest is left at the
// first character of the value. False when the line holds no entry.
bool parse_words(const char*& rest, ConfigEntry& entry) {
  const char* start = nullptr;
  const char* end = nullptr;
  for (int words = 0;;) {
    next_config_token(start, end, rest);
    if (is_end_of_line(*rest)) return false;  // the line must go on behind every word and the "="
    if (*start == '=') {
      if (words == 0) return false;
      if (words == 1) std::swap(entry.name, entry.qualifier1);
      if (words == 2) std::swap(entry.name, entry.qualifier2);
      return true;
    }
    const std::string_view word = token_text(start, end);
    if (word.size() + 1 > WORD_SIZE) return false;
    ++words;
    if (words == 1) set_text(entry.qualifier1, word);
    if (words == 2) set_text(entry.qualifier2, word);
    if (words == 3) {
      set_text(entry.name, word);
      if (*rest != '=') return false;  // four or more words before the "="
      next_config_token(start, end, rest);
      return !is_end_of_line(*rest);
    }
  }
}

}  // namespace

std::uint16_t parse_config_line(ConfigStatus& status, const char* line, ConfigEntry& entry) {
  status.code = 0;
  entry = ConfigEntry{};
  const char* rest = line;
  if (is_end_of_line(*skip_blanks(rest))) return 0;
  if (!parse_words(rest, entry)) return 0;

  // The value runs to the end of its last token: the blanks before the end of
  // the line are not part of it, those inside it and further "=" are.
  const char* const value_start = rest;
  const char* value_end = rest;
  const char* start = nullptr;
  while (!is_end_of_line(*rest)) next_config_token(start, value_end, rest);
  const std::string_view value = token_text(value_start, value_end);
  if (value.size() + 1 > VALUE_SIZE) {
    report_error(status, CONFIG_LOOKUP_ERROR, VALUE_TOO_LONG);
    return 1;
  }
  set_text(entry.value, value);
  return 1;
}

}  // namespace config

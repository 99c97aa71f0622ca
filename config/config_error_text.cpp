#include "config/config_error_text.h"

#include <array>

namespace config {

namespace {

struct ErrorText {
  std::uint16_t code;
  std::uint16_t detail;
  std::string_view name;
  std::string_view subject;  // what the meaning is about when the caller does not say
  std::string_view meaning;  // follows the subject
};

constexpr std::array<ErrorText, 9> ERROR_TEXTS{{
    {CONFIG_EXPANSION_ERROR, TOO_MANY_PASSES, "TOO_MANY_PASSES", "the text",
     " still held a reference after 20 passes (a circular or too deeply nested reference)"},
    {CONFIG_EXPANSION_ERROR, EXPANSION_OVERFLOW, "EXPANSION_OVERFLOW", "the text",
     " would expand past 255 characters or past the room given for it"},
    {CONFIG_EXPANSION_ERROR, NOTHING_EXPANDED, "NOTHING_EXPANDED", "the text",
     " holds no reference to a variable that was found"},
    {CONFIG_LOOKUP_ERROR, NAME_TOO_LONG, "NAME_TOO_LONG", "the name", " has more than 25 characters"},
    {CONFIG_LOOKUP_ERROR, ENVIRONMENT_LINE_TOO_LONG, "ENVIRONMENT_LINE_TOO_LONG", "an environment string",
     " has more than 330 characters"},
    {CONFIG_LOOKUP_ERROR, VALUE_TOO_LONG, "VALUE_TOO_LONG", "the value", " has more than 255 characters"},
    {CONFIG_LOOKUP_ERROR, CONFIG_FILE_MISSING, "CONFIG_FILE_MISSING", "a configuration file",
     " was not found; set MISSING_CONFIG_ERROR=FALSE to skip missing files"},
    {CONFIG_LOOKUP_ERROR, OUT_OF_MEMORY, "OUT_OF_MEMORY", "the result list", " found no memory for another entry"},
    {CONFIG_LOOKUP_ERROR, DEFAULT_LINE_TOO_LONG, "DEFAULT_LINE_TOO_LONG", "a built-in default",
     " does not fit the line buffer"},
}};

const ErrorText* find_text(const ConfigStatus& status) {
  for (const ErrorText& text : ERROR_TEXTS) {
    if (text.code == status.code && text.detail == status.detail) return &text;
  }
  return nullptr;
}

// Appended piece by piece: a literal put in front of a temporary string
// draws a false warning from g++ 12 at -O3.
std::string numbers(const ConfigStatus& status) {
  std::string text = "(";
  text += std::to_string(status.code);
  text += '/';
  text += std::to_string(status.detail);
  text += ')';
  return text;
}

}  // namespace

std::string_view config_error_name(const ConfigStatus& status) {
  const ErrorText* const text = find_text(status);
  return text != nullptr ? text->name : std::string_view();
}

std::string describe_config_error(const ConfigStatus& status, std::string_view subject) {
  const ErrorText* const text = find_text(status);
  std::string line(text != nullptr ? text->name : "UNKNOWN_ERROR");
  line += ' ';
  line += numbers(status);
  if (text == nullptr) return line + ": not an error of the configuration service";
  line += ": ";
  line += subject.empty() ? text->subject : subject;
  line += text->meaning;
  return line;
}

}  // namespace config

/*
 * Turns configuration errors and files that did not open into English text for messages. A status
 * is looked up by code and detail in one table, which supplies its name and a default subject;
 * meaning() adds the rest of the sentence, with the limits taken from the constants. Failed file
 * attempts take a separate path, where the flags of the FileAttempt are tested in a fixed order
 * and the first match decides the wording.
 */
#include "config/config_error_text.h"

#include <array>

#include "config/config_limits.h"
#include "host/ascii_case.h"

namespace config {

namespace {

struct ErrorRow {
  std::uint16_t code;
  std::uint16_t detail;
  std::string_view name;
  std::string_view subject;  // what the meaning is about when the caller does not say
};

// A new error needs a row here and a case in meaning(); without the case its description ends
// after the subject.
constexpr std::array<ErrorRow, 9> ERROR_ROWS{{
    {CONFIG_EXPANSION_ERROR, TOO_MANY_PASSES, "TOO_MANY_PASSES", "the text"},
    {CONFIG_EXPANSION_ERROR, EXPANSION_OVERFLOW, "EXPANSION_OVERFLOW", "the text"},
    {CONFIG_EXPANSION_ERROR, NOTHING_EXPANDED, "NOTHING_EXPANDED", "the text"},
    {CONFIG_LOOKUP_ERROR, NAME_TOO_LONG, "NAME_TOO_LONG", "the name"},
    {CONFIG_LOOKUP_ERROR, ENVIRONMENT_LINE_TOO_LONG, "ENVIRONMENT_LINE_TOO_LONG", "an environment string"},
    {CONFIG_LOOKUP_ERROR, VALUE_TOO_LONG, "VALUE_TOO_LONG", "the value"},
    {CONFIG_LOOKUP_ERROR, CONFIG_FILE_MISSING, "CONFIG_FILE_MISSING", "a configuration file"},
    {CONFIG_LOOKUP_ERROR, OUT_OF_MEMORY, "OUT_OF_MEMORY", "the result list"},
    {CONFIG_LOOKUP_ERROR, DEFAULT_LINE_TOO_LONG, "DEFAULT_LINE_TOO_LONG", "a built-in default"},
}};

// Both numbers must match. The result is null for an unknown pair and otherwise points into the
// constant table, so it stays valid.
const ErrorRow* find_row(const ConfigStatus& status) {
  for (const ErrorRow& row : ERROR_ROWS) {
    if (row.code == status.code && row.detail == status.detail) return &row;
  }
  return nullptr;
}

std::string more_than(std::size_t limit) { return " has more than " + std::to_string(limit) + " characters"; }

// What the error means, following its subject.
std::string meaning(std::uint16_t detail) {
  // The detail alone is enough here: the case labels compile only because no two details share a
  // number. Each text begins with a space, as it follows the subject directly.
  switch (detail) {
    case TOO_MANY_PASSES:
      return " still held a reference after " + std::to_string(MAX_EXPANSION_PASSES) +
             " passes (a circular or too deeply nested reference)";
    case EXPANSION_OVERFLOW:
      return " would expand past " + std::to_string(MAX_EXPANSION_LENGTH) + " characters or past the room given for it";
    case NOTHING_EXPANDED:
      return " holds no reference to a variable that was found";
    case NAME_TOO_LONG:
      return more_than(MAX_REQUEST_NAME_LENGTH);
    case ENVIRONMENT_LINE_TOO_LONG:
      return more_than(MAX_LINE_LENGTH);
    case VALUE_TOO_LONG:
      return more_than(MAX_VALUE_LENGTH);
    case CONFIG_FILE_MISSING:
      return " was not found; " + std::string(SKIP_MISSING_ADVICE);
    case OUT_OF_MEMORY:
      return " found no memory for another entry";
    case DEFAULT_LINE_TOO_LONG:
      return " does not fit the line buffer";
    default:
      return {};
  }
}

// A ":" that is not a drive letter's: the sign of a list written with the
// separator of other systems.
bool holds_stray_colon(std::string_view item) {
  // In "C:\A" the colon at 1 follows a letter and is passed over; in "/a:/b" the one at 2 is
  // stray. A colon at 0 is stray too, and the test on `at` comes first.
  for (std::size_t at = item.find(':'); at != item.npos; at = item.find(':', at + 1)) {
    if (at != 1 || !host::is_ascii_letter(item[0])) return true;
  }
  return false;
}

}  // namespace

// Empty for an unknown status, whereas config_error_heading puts UNKNOWN_ERROR in its place.
std::string_view config_error_name(const ConfigStatus& status) {
  const ErrorRow* const row = find_row(status);
  return row != nullptr ? row->name : std::string_view();
}

std::string config_error_heading(const ConfigStatus& status) {
  const ErrorRow* const row = find_row(status);
  std::string heading(row != nullptr ? row->name : "UNKNOWN_ERROR");
  heading += " (" + std::to_string(status.code) + "/" + std::to_string(status.detail) + ")";
  return heading;
}

std::string describe_config_error(const ConfigStatus& status, std::string_view subject) {
  const ErrorRow* const row = find_row(status);
  std::string line = config_error_heading(status) + ": ";
  // Without a row there is no default subject, and the caller's subject is left out as well.
  if (row == nullptr) return line + "not an error of the configuration service";
  line += subject.empty() ? row->subject : subject;
  return line + meaning(status.detail);
}

std::string unopened_item_reason(const FileAttempt& attempt) {
  if (!attempt.directory) return attempt.reason;
  // A nonzero length decides the text whatever `unopened` holds.
  if (attempt.name_length != 0) {
    return "a directory whose CONFIG.KOR would be a name of " + std::to_string(attempt.name_length) +
           " characters, more than " + std::to_string(MAX_PATH_LENGTH);
  }
  switch (attempt.unopened) {
    case host::Unopened::ABSENT:
      return "a directory without CONFIG.KOR";
    case host::Unopened::DIRECTORY:
      return "a directory whose CONFIG.KOR is itself a directory";
    case host::Unopened::REFUSED:
      // Leaves the switch for the last return, the one that adds the attempt's own reason.
      break;
  }
  return "a directory whose CONFIG.KOR does not open: " + attempt.reason;
}

// The text is a predicate that starts with a verb, to be put after the item's name.
std::string describe_unopened_item(const FileAttempt& attempt) {
  if (attempt.outcome == FileOutcome::TOO_LONG) {
    return "is longer than " + std::to_string(MAX_PATH_LENGTH) +
           " characters, the longest name that a configuration file may have";
  }
  // With `directory` set, each reason begins with "a directory", so it reads on after "is".
  if (attempt.directory) return "is " + unopened_item_reason(attempt);
  if (attempt.unopened == host::Unopened::REFUSED) return "could not be opened: " + attempt.reason;
  // Reached only when the item was not refused, so the hint about separators appears just for
  // names that were not found.
  if (holds_stray_colon(attempt.item)) return "was not found (CONFIG_FILES separates its items with ';', not ':')";
  return "was not found";
}

}  // namespace config

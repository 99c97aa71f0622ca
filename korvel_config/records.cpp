/*
 * Builds the text that korvel-config prints as plain strings and leaves the writing to the caller.
 * Records separate their fields with tabs and carry no newline, while message() ends its own line.
 * Names in entry records and in described requests pass through full_name() first, so an
 * abbreviation and the full name read alike. The functions that end a form wrap message() in an
 * Outcome whose output stays empty, together with the exit status for that ending.
 */
#include "korvel_config/records.h"

#include <algorithm>
#include <array>

#include "config/config_error_text.h"
#include "config/config_limits.h"
#include "config/config_text.h"
#include "config/defaults_table.h"
#include "host/printable.h"
#include "korvel_config/quoting.h"

namespace korvel_config {

namespace {

constexpr std::string_view PROGRAM = "korvel-config: ";
constexpr std::string_view TRY_HELP = "Try 'korvel-config --help' for more information.\n";

}  // namespace

std::string message(std::string_view text) { return std::string(PROGRAM) + host::printable(text) + "\n"; }

std::string full_name(std::string_view name) {
  // One byte more than WORD_SIZE leaves room for a terminator, so a name of exactly WORD_SIZE
  // bytes is still looked up; a longer one comes back as typed.
  std::array<char, config::WORD_SIZE + 1> buffer{};
  if (name.size() >= buffer.size()) return std::string(name);
  config::set_text(buffer, name);
  config::complete_config_name(buffer.data(), config::WORD_SIZE);
  return std::string(config::text_of(buffer));
}

bool is_table_name(std::string_view name) {
  // One byte stricter than full_name(): a name of exactly WORD_SIZE bytes is refused, because this
  // buffer would have no room for its terminator.
  if (name.size() >= config::WORD_SIZE) return false;
  std::array<char, config::WORD_SIZE> buffer{};
  config::set_text(buffer, name);
  return config::complete_config_name(buffer.data(), config::WORD_SIZE) != 0;
}

std::string folded(std::string_view word) {
  std::string text(word);
  std::transform(text.begin(), text.end(), text.begin(), config::fold_ascii_upper);
  return text;
}

std::string origin_field(const config::LineOrigin& origin) {
  switch (origin.source) {
    case config::SourceKind::ENVIRONMENT:
      return "environment";
    case config::SourceKind::CONFIG_FILE:
      return origin.host_path + ":" + std::to_string(origin.number);
    case config::SourceKind::DEFAULTS:
      return "built-in default";
    case config::SourceKind::OTHER:
      break;
  }
  return "unknown";
}

std::string origin_phrase(const config::LineOrigin& origin) {
  switch (origin.source) {
    case config::SourceKind::ENVIRONMENT:
      return "in the environment";
    case config::SourceKind::CONFIG_FILE:
      return "at " + origin_field(origin);
    case config::SourceKind::DEFAULTS:
      return "in the built-in defaults";
    case config::SourceKind::OTHER:
      break;
  }
  return "in an unknown source";
}

// With FULL_AND_WRITTEN, a line that sets KORVEL_H to C:\SRV under the qualifier N1 gives "N1
// KORVEL_HOME (KORVEL_H)=C:\SRV". An empty qualifier adds neither a word nor a blank.
std::string entry_record(const config::ConfigEntry& entry, NameShown shown) {
  std::string record;
  for (const std::string_view qualifier : {config::text_of(entry.qualifier1), config::text_of(entry.qualifier2)}) {
    if (!qualifier.empty()) record.append(qualifier).append(" ");
  }
  const std::string_view written = config::text_of(entry.name);
  const std::string name = full_name(written);
  record += name;
  if (shown == NameShown::FULL_AND_WRITTEN && name != written) record.append(" (").append(written).append(")");
  return record + "=" + std::string(config::text_of(entry.value));
}

std::string origin_record(const config::LineOrigin& origin, const config::ConfigEntry& entry, NameShown shown) {
  return origin_field(origin) + "\t" + entry_record(entry, shown);
}

namespace {

std::string attempt_outcome(const config::FileAttempt& attempt) {
  // Only the missing and too-long outcomes add this; a file that was read or is unreadable is told
  // without it.
  const std::string verdict = attempt.stops_lookup ? "; an error" : "; skipped";
  switch (attempt.outcome) {
    case config::FileOutcome::READ:
      return "read";
    case config::FileOutcome::UNREADABLE:
      return attempt.reason.empty() ? "unreadable" : "unreadable: " + attempt.reason;
    case config::FileOutcome::MISSING:
      return "missing: " + config::unopened_item_reason(attempt) + verdict;
    case config::FileOutcome::TOO_LONG:
      return "too long" + verdict;
  }
  // Reached only by a value that the enumeration does not name, since each case above returns.
  return {};
}

}  // namespace

std::string attempt_record(const config::FileAttempt& attempt) {
  return attempt.item + "\t" + attempt.host_path + "\t" + attempt_outcome(attempt);
}

std::string unset_record(std::string_view name) { return "not set\t" + std::string(name); }

std::string error_record(std::string_view name, std::string_view description) {
  return "error\t" + std::string(name) + ": " + host::printable(description);
}

Outcome configuration_error(std::string_view description) { return {STATUS_CONFIG_ERROR, {}, message(description)}; }

Outcome not_found(const Request& request) {
  return {STATUS_NOT_FOUND, {}, message(describe_request(request) + " is not set")};
}

namespace {

// A word of the request as typed; in quotes when no line could hold it as
// one word (empty, longer than any word of a line, or with a blank in it),
// so that the message stays readable and the name 'N1 LOCAL' does not read
// as the qualifier N1 before LOCAL.
std::string shown_word(std::string_view word) {
  const bool plain = !word.empty() && word.size() <= config::WORD_SIZE && word.find_first_of(" \t") == word.npos;
  return plain ? std::string(word) : quoted_argument(word);
}

}  // namespace

std::string describe_request(const Request& request) {
  std::string text;
  // An empty qualifier means none was given, so it is left out here; shown_word() would print it
  // as ''.
  for (const std::string& qualifier : {request.qualifier1, request.qualifier2}) {
    if (!qualifier.empty()) text += shown_word(qualifier) + " ";
  }
  // The name is completed before the need for quotes is judged, so the qualifier N1 and the name
  // KORVEL_H read as "N1 KORVEL_HOME".
  return text + shown_word(full_name(request.name));
}

// The hint is added after message() has done its work, so it stands as a second line with its own
// newline and without the program's prefix.
Outcome usage_error(std::string_view text) { return {STATUS_USAGE, {}, message(text) + std::string(TRY_HELP)}; }

}  // namespace korvel_config

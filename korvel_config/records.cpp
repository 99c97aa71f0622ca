#include "korvel_config/records.h"

#include <array>

#include "config/config_error_text.h"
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

std::string full_name(std::string_view name) {
  std::array<char, config::WORD_SIZE + 1> buffer{};
  if (name.size() >= buffer.size()) return std::string(name);
  config::set_text(buffer, name);
  config::complete_config_name(buffer.data(), config::WORD_SIZE);
  return std::string(config::text_of(buffer));
}

std::string entry_record(const config::ConfigEntry& entry) {
  std::string record;
  for (const std::string_view qualifier : {config::text_of(entry.qualifier1), config::text_of(entry.qualifier2)}) {
    if (!qualifier.empty()) record.append(qualifier).append(" ");
  }
  return record + full_name(config::text_of(entry.name)) + "=" + std::string(config::text_of(entry.value));
}

std::string origin_record(const config::LineOrigin& origin, const config::ConfigEntry& entry) {
  return origin_field(origin) + "\t" + entry_record(entry);
}

namespace {

std::string attempt_outcome(const config::FileAttempt& attempt) {
  const std::string verdict = attempt.stops_lookup ? "; an error" : "; skipped";
  switch (attempt.outcome) {
    case config::FileOutcome::READ:
      return "read";
    case config::FileOutcome::UNREADABLE:
      return attempt.reason.empty() ? "unreadable" : "unreadable: " + attempt.reason;
    case config::FileOutcome::MISSING:
      return "missing: " + attempt.reason + verdict;
    case config::FileOutcome::TOO_LONG:
      return "too long" + verdict;
  }
  return {};
}

}  // namespace

std::string attempt_record(const config::FileAttempt& attempt) {
  return attempt.item + "\t" + attempt.host_path + "\t" + attempt_outcome(attempt);
}

std::string unset_record(std::string_view name) { return "not set\t" + std::string(name); }

std::string error_record(std::string_view name, const config::ConfigStatus& status, std::string_view subject) {
  return "error\t" + std::string(name) + ": " + host::printable(config::describe_config_error(status, subject));
}

Outcome configuration_error(const config::ConfigStatus& status, std::string_view subject) {
  return {STATUS_CONFIG_ERROR, {}, message(config::describe_config_error(status, subject))};
}

Outcome not_found(const Request& request) {
  return {STATUS_NOT_FOUND, {}, message(describe_request(request) + " is not set")};
}

namespace {

// A word of the request as typed; in quotes when it is empty or longer than
// any word of a line, so that the message stays readable.
std::string shown_word(std::string_view word) {
  return word.empty() || word.size() > config::WORD_SIZE ? quoted_argument(word) : std::string(word);
}

}  // namespace

std::string describe_request(const Request& request) {
  std::string text;
  for (const std::string& qualifier : {request.qualifier1, request.qualifier2}) {
    if (!qualifier.empty()) text += shown_word(qualifier) + " ";
  }
  return text + shown_word(full_name(request.name));
}

Outcome usage_error(std::string_view text) { return {STATUS_USAGE, {}, message(text) + std::string(TRY_HELP)}; }

}  // namespace korvel_config

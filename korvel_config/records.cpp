#include "korvel_config/records.h"

#include <array>

#include "config/config_text.h"
#include "config/defaults_table.h"
#include "korvel_config/printable.h"

namespace korvel_config {

namespace {

constexpr std::string_view PROGRAM = "korvel-config: ";
constexpr std::string_view TRY_HELP = "Try 'korvel-config --help' for more information.\n";

// Stands in until the service names its statuses itself.
std::string status_text(const config::ConfigStatus& status) {
  return std::to_string(status.code) + "/" + std::to_string(status.detail);
}

std::string message(std::string_view text) { return std::string(PROGRAM) + printable(text) + "\n"; }

// The request as a person reads it: its qualifiers before the full name.
std::string describe_request(const Request& request) {
  std::string text;
  for (const std::string& qualifier : {request.qualifier1, request.qualifier2}) {
    if (qualifier.empty()) continue;
    text += qualifier.size() > config::WORD_SIZE ? quoted(qualifier) : qualifier;
    text += " ";
  }
  return text + full_name(request.name);
}

}  // namespace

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

std::string unset_record(std::string_view name) { return "not set\t" + std::string(name); }

std::string error_record(std::string_view name, const config::ConfigStatus& status) {
  return "error\t" + std::string(name) + ": " + status_text(status);
}

Outcome configuration_error(const config::ConfigStatus& status) {
  return {STATUS_CONFIG_ERROR, {}, message(status_text(status))};
}

Outcome not_found(const Request& request) {
  return {STATUS_NOT_FOUND, {}, message(describe_request(request) + " is not set")};
}

Outcome usage_error(std::string_view text) { return {STATUS_USAGE, {}, message(text) + std::string(TRY_HELP)}; }

}  // namespace korvel_config

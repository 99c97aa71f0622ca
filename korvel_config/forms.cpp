#include "korvel_config/forms.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "config/config_expand.h"
#include "config/config_lookup.h"
#include "config/config_text.h"
#include "config/defaults_table.h"
#include "korvel_config/records.h"

namespace korvel_config {

namespace {

constexpr std::uint16_t EXPANSION_SIZE = 256;  // the longest text the service expands, and its terminator

bool is_nothing_expanded(const config::ConfigStatus& status) {
  return status.code == config::CONFIG_EXPANSION_ERROR && status.detail == config::NOTHING_EXPANDED;
}

// Every entry of an all-matches lookup, in the order found; the list is given
// back before it returns.
std::vector<config::ConfigEntry> all_matches(const Request& request, config::ConfigStatus& status) {
  const config::AllocateCallback allocate = [](std::size_t size) { return std::malloc(size); };
  const config::ReleaseCallback release = [](config::ResultNode* node) { std::free(node); };
  std::vector<config::ConfigEntry> entries;
  config::ConfigEntry entry{};
  if (config::config_lookup_all(status, request.qualifier1, request.qualifier2, request.name, entry, allocate,
                                release) > 0) {
    entries.push_back(entry);
    while (config::config_next_result(entry)) entries.push_back(entry);
  }
  config::config_release_results(release);
  return entries;
}

}  // namespace

Outcome show_value(const Request& request) {
  config::ConfigStatus status{};
  config::ConfigEntry entry{};
  const bool found = config::config_lookup_first(status, request.qualifier1, request.qualifier2, request.name, entry);
  if (status.code != 0) return configuration_error(status);
  if (!found) return not_found(request);
  return {STATUS_FOUND, std::string(config::text_of(entry.value)) + "\n", {}};
}

Outcome show_all(const Request& request) {
  config::ConfigStatus status{};
  const std::vector<config::ConfigEntry> entries = all_matches(request, status);
  if (status.code != 0) return configuration_error(status);
  if (entries.empty()) return not_found(request);
  Outcome outcome;
  for (const config::ConfigEntry& entry : entries) outcome.output += entry_record(entry) + "\n";
  return outcome;
}

Outcome show_expansion(const Request& request) {
  // A text longer than the service takes is refused by the service itself,
  // with its own error.
  const auto text_length =
      static_cast<std::uint16_t>(std::min<std::size_t>(request.name.size(), std::numeric_limits<std::uint16_t>::max()));
  config::ConfigStatus status{};
  std::string expanded(EXPANSION_SIZE, '\0');
  std::uint16_t length = 0;
  config::config_expand(status, request.name.c_str(), text_length, expanded.data(), EXPANSION_SIZE, length);
  // A text without a reference that was found is still the answer.
  if (status.code != 0 && !is_nothing_expanded(status)) return configuration_error(status);
  expanded.resize(length);
  return {STATUS_FOUND, expanded + "\n", {}};
}

Outcome show_list(const Request& request) {
  Outcome outcome;
  for (const config::DefaultRow& row : config::defaults_table()) {
    config::ConfigStatus status{};
    config::ConfigEntry entry{};
    const bool found = config::config_lookup_first(status, request.qualifier1, request.qualifier2, row.name, entry);
    if (status.code != 0) {
      outcome.output += error_record(row.name, status) + "\n";
    } else if (!found) {
      outcome.output += unset_record(row.name) + "\n";
    } else {
      outcome.output += entry_record(entry) + "\n";
    }
  }
  return outcome;
}

}  // namespace korvel_config

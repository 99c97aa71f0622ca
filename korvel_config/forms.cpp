#include "korvel_config/forms.h"

#include <algorithm>
#include <limits>

#include "config/config_expand.h"
#include "config/config_text.h"
#include "config/defaults_table.h"
#include "korvel_config/quoting.h"
#include "korvel_config/records.h"
#include "korvel_config/search.h"

namespace korvel_config {

namespace {

constexpr std::uint16_t EXPANSION_SIZE = 256;  // the longest text the service expands, and its terminator

bool is_nothing_expanded(const config::ConfigStatus& status) {
  return status.code == config::CONFIG_EXPANSION_ERROR && status.detail == config::NOTHING_EXPANDED;
}

// What an error of the expansion of a text is about. The expansion does not
// say where it stopped; an error that a sweep of every source meets too is
// that sweep's, otherwise it is the text's.
std::string expansion_subject(const config::ConfigStatus& status, const Request& request) {
  const Search everything = search_everything();
  if (everything.status.code == status.code && everything.status.detail == status.detail) {
    return error_subject(everything, request);
  }
  if (status.code == config::CONFIG_LOOKUP_ERROR && status.detail == config::NAME_TOO_LONG) {
    return "a name between two % in the text";
  }
  return status.code == config::CONFIG_EXPANSION_ERROR ? "the text " + quoted_argument(request.name) : std::string();
}

// The outcome of a first-match search that ended without its answer.
Outcome unanswered(const Search& search, const Request& request) {
  if (search.status.code != 0) return configuration_error(search.status, error_subject(search, request));
  return not_found(request);
}

}  // namespace

Outcome show_value(const Request& request) {
  const Search search = search_first(request);
  if (search.entries.empty()) return unanswered(search, request);
  return {STATUS_FOUND, std::string(config::text_of(search.entries.front().value)) + "\n", {}};
}

Outcome show_origin(const Request& request) {
  const Search search = search_first(request);
  if (search.entries.empty()) return unanswered(search, request);
  return {STATUS_FOUND, origin_record(search.origins.front(), search.entries.front()) + "\n", {}};
}

Outcome show_all(const Request& request) {
  const Search search = search_all(request);
  if (search.entries.empty()) return unanswered(search, request);
  Outcome outcome;
  for (std::size_t i = 0; i < search.entries.size(); ++i) {
    outcome.output += origin_record(search.origins[i], search.entries[i]) + "\n";
  }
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
  if (status.code != 0 && !is_nothing_expanded(status)) {
    return configuration_error(status, expansion_subject(status, request));
  }
  expanded.resize(length);
  return {STATUS_FOUND, expanded + "\n", {}};
}

Outcome show_list(const Request& request) {
  Outcome outcome;
  for (const config::DefaultRow& row : config::defaults_table()) {
    const Request variable{request.qualifier1, request.qualifier2, std::string(row.name)};
    const Search search = search_first(variable);
    if (search.status.code != 0) {
      outcome.output += error_record(row.name, search.status, error_subject(search, variable)) + "\n";
    } else if (search.entries.empty()) {
      outcome.output += unset_record(row.name) + "\n";
    } else {
      outcome.output += origin_record(search.origins.front(), search.entries.front()) + "\n";
    }
  }
  return outcome;
}

}  // namespace korvel_config

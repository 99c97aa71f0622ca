#include "korvel_config/forms.h"

#include <algorithm>
#include <limits>

#include "config/config_expand.h"
#include "config/config_limits.h"
#include "config/config_text.h"
#include "config/defaults_table.h"
#include "korvel_config/failure.h"
#include "korvel_config/records.h"
#include "korvel_config/search.h"

namespace korvel_config {

namespace {

bool is_nothing_expanded(const config::ConfigStatus& status) {
  return status.code == config::CONFIG_EXPANSION_ERROR && status.detail == config::NOTHING_EXPANDED;
}

bool shows(SourceFilter filter, config::SourceKind source) {
  switch (filter) {
    case SourceFilter::EVERY:
      return true;
    case SourceFilter::ENVIRONMENT:
      return source == config::SourceKind::ENVIRONMENT;
    case SourceFilter::FILES:
      return source == config::SourceKind::CONFIG_FILE;
    case SourceFilter::DEFAULTS:
      return source == config::SourceKind::DEFAULTS;
  }
  return true;
}

std::string_view source_words(SourceFilter filter) {
  switch (filter) {
    case SourceFilter::ENVIRONMENT:
      return " in the environment";
    case SourceFilter::FILES:
      return " in the configuration files";
    case SourceFilter::DEFAULTS:
      return " in the built-in defaults";
    case SourceFilter::EVERY:
      break;
  }
  return {};
}

// The outcome of a first-match search that ended without its answer.
Outcome unanswered(const Search& search, const Request& request) {
  if (search.status().code != 0) return configuration_error(describe_failure(search.facts(), request));
  return not_found(request);
}

}  // namespace

Outcome show_value(const Request& request) {
  Search search;
  search_first(search, request);
  if (!search.answer()) return unanswered(search, request);
  return {STATUS_FOUND, std::string(config::text_of(search.answer()->value)) + "\n", {}};
}

Outcome show_origin(const Request& request) {
  Search search;
  search_first(search, request);
  if (!search.answer()) return unanswered(search, request);
  return {STATUS_FOUND, origin_record(search.answer_origin(), *search.answer()) + "\n", {}};
}

// The records are written straight from the result list, which holds the
// entries: nothing else is kept for each line but its origin.
Outcome show_all(const Request& request, SourceFilter source) {
  // With "*" for the name the lines of one variable written in two ways are
  // two entries: each shows how its line wrote the name.
  const NameShown shown = request.name == "*" ? NameShown::FULL_AND_WRITTEN : NameShown::FULL;
  Search search;
  Outcome outcome;
  search_all(search, request, [&](std::size_t index, const config::ConfigEntry& entry) {
    const config::LineOrigin origin = search.stored_origin(index);
    if (shows(source, origin.source)) outcome.output += origin_record(origin, entry, shown) + "\n";
  });
  if (search.status().code != 0) return configuration_error(describe_failure(search.facts(), request));
  if (search.stored() == 0) return not_found(request);
  if (outcome.output.empty()) {
    return {
        STATUS_NOT_FOUND, {}, message(describe_request(request) + " is not set" + std::string(source_words(source)))};
  }
  return outcome;
}

Outcome show_expansion(const Request& request) {
  // A text longer than the service takes is refused by the service itself,
  // with its own error.
  const auto text_length =
      static_cast<std::uint16_t>(std::min<std::size_t>(request.name.size(), std::numeric_limits<std::uint16_t>::max()));
  config::ConfigStatus status{};
  std::string expanded(config::EXPANSION_TEXT_SIZE, '\0');
  std::uint16_t length = 0;
  config::ExpansionRecorder expansion;
  config::config_expand(status, request.name.c_str(), text_length, expanded.data(), config::EXPANSION_TEXT_SIZE, length,
                        expansion);
  // A text without a reference that was found is still the answer.
  if (status.code != 0 && !is_nothing_expanded(status)) {
    return configuration_error(describe_expansion_failure(status, expansion, request));
  }
  expanded.resize(length);
  return {STATUS_FOUND, expanded + "\n", {}};
}

Outcome show_list(const Request& request, SourceFilter source) {
  Outcome outcome;
  for (const config::DefaultRow& row : config::defaults_table()) {
    const Request variable{request.qualifier1, request.qualifier2, std::string(row.name)};
    Search search;
    search_first(search, variable);
    if (search.status().code != 0) {
      outcome.output += error_record(row.name, describe_failure(search.facts(), variable)) + "\n";
    } else if (!search.answer()) {
      if (source == SourceFilter::EVERY) outcome.output += unset_record(row.name) + "\n";
    } else if (shows(source, search.answer_origin().source)) {
      outcome.output += origin_record(search.answer_origin(), *search.answer()) + "\n";
    }
  }
  return outcome;
}

}  // namespace korvel_config

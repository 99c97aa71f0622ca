#include "korvel_config/search.h"

#include <cstdlib>

#include "config/config_lookup.h"
#include "config/config_text.h"
#include "korvel_config/quoting.h"
#include "korvel_config/records.h"

namespace korvel_config {

namespace {

// A name never holds "=" (it ends a word), so no line matches this one.
constexpr std::string_view NAME_OF_NO_LINE = "=";

const config::SearchStep* last_step_of(const Search& search, config::SearchStep::Kind kind) {
  const auto& steps = search.recorder.steps();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (step->kind == kind) return &*step;
  }
  return nullptr;
}

// An item as written; in quotes when blanks around it or its length would
// not show plainly.
std::string shown_item(std::string_view item) {
  constexpr std::size_t LONGEST_PATH = 143;
  const bool plain = !item.empty() && item.size() <= LONGEST_PATH && item.front() != ' ' && item.back() != ' ' &&
                     item.front() != '\t' && item.back() != '\t';
  return plain ? std::string(item) : quoted_argument(item);
}

// The item of CONFIG_FILES that stopped the sweep, not found or too long to
// be tried, as the person wrote it.
std::string stopping_file(const Search& search) {
  for (const config::FileAttempt& attempt : search.recorder.trail()) {
    if (attempt.stops_lookup) return shown_item(attempt.item);
  }
  return {};
}

// The matching line that came with the error; without one, the error came
// from the lookup of MISSING_CONFIG_ERROR that a missing file asked for.
std::string failed_line(const Search& search) {
  const config::SearchStep* const match = last_step_of(search, config::SearchStep::Kind::MATCH);
  if (match == nullptr || match->use != config::MatchUse::FAILED) {
    const std::string file = stopping_file(search);
    return file.empty() ? std::string() : "MISSING_CONFIG_ERROR, asked because " + file + " was not found,";
  }
  const std::string name = full_name(config::text_of(match->entry.name));
  if (match->origin.source == config::SourceKind::ENVIRONMENT) return "the environment string that sets " + name;
  return "the value of " + name + " at " + origin_field(match->origin);
}

// An expansion error met while the configuration-file source was being read
// comes from its list, CONFIG_FILES.
bool failed_in_file_list(const Search& search) {
  const config::SearchStep* const source = last_step_of(search, config::SearchStep::Kind::SOURCE);
  return source != nullptr && source->source == config::SourceKind::CONFIG_FILE &&
         last_step_of(search, config::SearchStep::Kind::FILE_LIST) == nullptr;
}

}  // namespace

Search search_first(const Request& request) {
  Search search;
  config::ConfigEntry entry{};
  if (config::config_lookup_observed(search.status, request.qualifier1, request.qualifier2, request.name, entry,
                                     nullptr, nullptr, config::LOOKUP_FIRST, &search.recorder) != 0) {
    search.entries.push_back(entry);
  }
  for (const config::SearchStep& step : search.recorder.steps()) {
    if (step.kind == config::SearchStep::Kind::MATCH && step.use == config::MatchUse::ANSWER) {
      search.origins.push_back(step.origin);
    }
  }
  return search;
}

Search search_all(const Request& request) {
  const config::AllocateCallback allocate = [](std::size_t size) { return std::malloc(size); };
  const config::ReleaseCallback release = [](config::ResultNode* node) { std::free(node); };
  Search search;
  config::ConfigEntry entry{};
  if (config::config_lookup_observed(search.status, request.qualifier1, request.qualifier2, request.name, entry,
                                     allocate, release, config::LOOKUP_ALL, &search.recorder) != 0) {
    search.entries.push_back(entry);
    while (config::config_next_result(entry)) search.entries.push_back(entry);
  }
  config::config_release_results(release);
  for (const config::SearchStep& step : search.recorder.steps()) {
    if (step.kind == config::SearchStep::Kind::MATCH && step.use == config::MatchUse::STORED) {
      search.origins.push_back(step.origin);
    }
  }
  if (search.status.code != 0) search.origins.clear();
  return search;
}

Search search_everything() { return search_first(Request{"", "", std::string(NAME_OF_NO_LINE)}); }

std::string error_subject(const Search& search, const Request& request) {
  const config::ConfigStatus& status = search.status;
  if (status.code == config::CONFIG_LOOKUP_ERROR) {
    switch (status.detail) {
      case config::CONFIG_FILE_MISSING:
        return stopping_file(search);
      case config::NAME_TOO_LONG:
        return "the name " + quoted_argument(request.name);
      case config::ENVIRONMENT_LINE_TOO_LONG:
      case config::VALUE_TOO_LONG:
        return failed_line(search);
      default:
        return {};
    }
  }
  if (status.code == config::CONFIG_EXPANSION_ERROR && failed_in_file_list(search)) {
    return "the list of configuration files, CONFIG_FILES,";
  }
  return {};
}

}  // namespace korvel_config

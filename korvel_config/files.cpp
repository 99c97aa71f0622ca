// --files: every item of CONFIG_FILES, the file tried for it and what became
// of it, as a sweep of every source finds them; then what a missing file
// means.
#include <string>
#include <vector>

#include "config/config_origin.h"
#include "config/config_text.h"
#include "korvel_config/forms.h"
#include "korvel_config/records.h"
#include "korvel_config/search.h"

namespace korvel_config {

namespace {

constexpr std::string_view MISSING_CONFIG_ERROR = "MISSING_CONFIG_ERROR";

// The items of the list as the source cuts it: at each ";", exactly as
// written; a ";" at the end makes no empty last item.
std::vector<std::string> items_of(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    items.emplace_back(list.substr(0, end));
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
  }
  return items;
}

std::vector<std::string> listed_items(const Search& everything) {
  for (const config::SearchStep& step : everything.recorder.steps()) {
    if (step.kind == config::SearchStep::Kind::FILE_LIST) return items_of(step.list);
  }
  return {};
}

// The value that decided a missing file, as the record of the line that set it.
std::string decision_record(const std::string& value, const config::LineOrigin& origin) {
  if (value.empty()) return unset_record(MISSING_CONFIG_ERROR);
  config::ConfigEntry entry{};
  config::set_text(entry.name, MISSING_CONFIG_ERROR);
  config::set_text(entry.value, value);
  return origin_record(origin, entry);
}

std::string verdict(bool missing_is_error) {
  return missing_is_error ? "missing files are errors\t" : "missing files are skipped\t";
}

// What MISSING_CONFIG_ERROR makes of a missing file: the value that a missing
// item was judged by, or else the one a lookup finds now.
std::string missing_file_line(const std::vector<config::FileAttempt>& trail) {
  for (const config::FileAttempt& attempt : trail) {
    if (attempt.outcome != config::FileOutcome::MISSING && attempt.outcome != config::FileOutcome::TOO_LONG) continue;
    return verdict(attempt.stops_lookup) +
           decision_record(attempt.missing_config_error, attempt.missing_config_error_origin);
  }
  const Request request{"", "", std::string(MISSING_CONFIG_ERROR)};
  const Search search = search_first(request);
  if (search.status.code != 0) {
    return error_record(MISSING_CONFIG_ERROR, search.status, error_subject(search, request));
  }
  if (search.entries.empty()) return verdict(false) + unset_record(MISSING_CONFIG_ERROR);
  const config::ConfigEntry& entry = search.entries.front();
  return verdict(config::fold_ascii_upper(entry.value[0]) == 'T') + origin_record(search.origins.front(), entry);
}

// A file that opened and could not be read was not read, whatever
// MISSING_CONFIG_ERROR says.
std::string unreadable_files(const std::vector<config::FileAttempt>& trail) {
  std::string errors;
  for (const config::FileAttempt& attempt : trail) {
    if (attempt.outcome != config::FileOutcome::UNREADABLE) continue;
    errors += message(attempt.host_path + " was opened but could not be read" +
                      (attempt.reason.empty() ? "" : ": " + attempt.reason));
  }
  return errors;
}

}  // namespace

Outcome show_files() {
  const Search everything = search_everything();
  const std::vector<config::FileAttempt> trail = everything.recorder.trail();
  const std::vector<std::string> items = listed_items(everything);
  Outcome outcome;
  for (const config::FileAttempt& attempt : trail) outcome.output += attempt_record(attempt) + "\n";
  for (std::size_t i = trail.size(); i < items.size(); ++i) outcome.output += items[i] + "\t\tnot tried\n";
  outcome.output += missing_file_line(trail) + "\n";
  outcome.errors = unreadable_files(trail);
  if (everything.status.code != 0) {
    outcome.errors += configuration_error(everything.status, error_subject(everything, Request{})).errors;
  }
  if (!outcome.errors.empty()) outcome.status = STATUS_CONFIG_ERROR;
  return outcome;
}

}  // namespace korvel_config

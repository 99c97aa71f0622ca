// --files: every item of CONFIG_FILES, the file tried for it and what became
// of it, as a sweep of every source finds them; then what a missing file
// means.
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/config_origin.h"
#include "config/config_text.h"
#include "korvel_config/failure.h"
#include "korvel_config/forms.h"
#include "korvel_config/records.h"
#include "korvel_config/search.h"

namespace korvel_config {

namespace {

// Keeps the expanded list of files of the sweep.
class ListedItems final : public config::LookupObserver {
 public:
  void file_list(std::string_view list) override {
    for (const std::string_view item : config::config_file_items(list)) items_.emplace_back(item);
  }
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

// The value that decided a missing file, as the record of the line that set it.
std::string decision_record(const std::string& value, const config::LineOrigin& origin) {
  if (value.empty()) return unset_record(config::MISSING_CONFIG_ERROR_NAME);
  config::ConfigEntry entry{};
  config::set_text(entry.name, config::MISSING_CONFIG_ERROR_NAME);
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
  const Request request{"", "", std::string(config::MISSING_CONFIG_ERROR_NAME)};
  Search search;
  search_first(search, request);
  if (search.status().code != 0) {
    return error_record(config::MISSING_CONFIG_ERROR_NAME, describe_failure(search.facts(), request));
  }
  if (!search.answer()) return verdict(false) + unset_record(config::MISSING_CONFIG_ERROR_NAME);
  const config::ConfigEntry& entry = *search.answer();
  return verdict(config::missing_config_is_error(config::text_of(entry.value))) +
         origin_record(search.answer_origin(), entry);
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
  ListedItems listed;
  Search everything(&listed);
  search_everything(everything);
  const std::vector<config::FileAttempt>& trail = everything.facts().trail;
  Outcome outcome;
  for (const config::FileAttempt& attempt : trail) outcome.output += attempt_record(attempt) + "\n";
  for (std::size_t i = trail.size(); i < listed.items().size(); ++i) {
    outcome.output += listed.items()[i] + "\t\tnot tried\n";
  }
  outcome.output += missing_file_line(trail) + "\n";
  outcome.errors = unreadable_files(trail);
  if (everything.status().code != 0) {
    outcome.errors += configuration_error(describe_failure(everything.facts(), Request{})).errors;
  }
  if (!outcome.errors.empty()) outcome.status = STATUS_CONFIG_ERROR;
  return outcome;
}

}  // namespace korvel_config

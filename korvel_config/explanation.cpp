// --explain: the whole search for one variable, as one all-matches lookup
// with the request's qualifiers: its first matching line is the answer that
// a first-match lookup gives, and every later one is overridden by it. The
// lines are written as the search runs, so that a search of many matching
// lines keeps nothing but what it prints.
#include <string>

#include "config/config_origin.h"
#include "host/printable.h"
#include "korvel_config/failure.h"
#include "korvel_config/forms.h"
#include "korvel_config/records.h"
#include "korvel_config/search.h"

namespace korvel_config {

namespace {

std::string source_name(config::SourceKind source) {
  switch (source) {
    case config::SourceKind::ENVIRONMENT:
      return "environment";
    case config::SourceKind::CONFIG_FILE:
      return "configuration files";
    case config::SourceKind::DEFAULTS:
      return "built-in defaults";
    case config::SourceKind::OTHER:
      break;
  }
  return "other";
}

// Writes each step of the search as it comes. The failure, the last step,
// is written by the form, once the search can say what it was about.
class Explanation final : public config::LookupObserver {
 public:
  explicit Explanation(std::string& out) : out_(out) {}

  void source_started(config::SourceKind source) override { line("source\t" + source_name(source)); }
  void file_list(std::string_view list) override { line("files\t" + std::string(list)); }
  void file_tried(const config::FileAttempt& attempt) override { line("file\t" + attempt_record(attempt)); }
  void line_matched(const config::ConfigEntry& entry, const config::LineOrigin& origin, config::MatchUse use) override {
    const char* kind = answered_ ? "overridden\t" : "wins\t";
    if (use == config::MatchUse::FAILED) {
      kind = "fails\t";
    } else {
      answered_ = true;
    }
    line(kind + origin_record(origin, entry));
  }

  // Whether a line won: the search then has its answer, whatever stopped it
  // later.
  bool answered() const { return answered_; }

 private:
  void line(const std::string& text) { out_.append(text).append("\n"); }

  std::string& out_;
  bool answered_ = false;
};

}  // namespace

Outcome show_explanation(const Request& request) {
  Outcome outcome;
  outcome.output = "request\t" + describe_request(request) + "\n";
  Explanation explanation(outcome.output);
  Search search(&explanation);
  search_all(search, request, [](std::size_t, const config::ConfigEntry&) {});
  if (search.status().code != 0) {
    const std::string description = describe_failure(search.facts(), request);
    outcome.output += (explanation.answered() ? "stopped\t" : "error\t") + host::printable(description) + "\n";
    if (!explanation.answered()) return {STATUS_CONFIG_ERROR, outcome.output, configuration_error(description).errors};
  } else if (!explanation.answered()) {
    const Outcome unset = not_found(request);
    return {unset.status, outcome.output, unset.errors};
  }
  return outcome;
}

}  // namespace korvel_config

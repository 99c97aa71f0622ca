// --explain: the whole search for one variable. The first-match lookup gives
// the answer and the status; an all-matches lookup with the same request,
// which reads on past the answer, gives the lines that the answer overrides.
#include <string>

#include "config/config_error_text.h"
#include "config/config_origin.h"
#include "host/printable.h"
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

// Writes the steps of the all-matches search. The first matching line is the
// answer of the first-match search; every later one is overridden by it. An
// error after the answer stopped only the reading on.
class Explanation {
 public:
  Explanation(const Search& answer, const Request& request) : answer_(answer), request_(request) {}

  std::string write(const Search& everything) {
    std::string out = "request\t" + describe_request(request_) + "\n";
    for (const config::SearchStep& step : everything.recorder.steps()) out += line(step, everything) + "\n";
    return out;
  }

 private:
  std::string line(const config::SearchStep& step, const Search& everything) {
    using Kind = config::SearchStep::Kind;
    switch (step.kind) {
      case Kind::SOURCE:
        return "source\t" + source_name(step.source);
      case Kind::FILE_LIST:
        return "files\t" + step.list;
      case Kind::FILE:
        return "file\t" + attempt_record(step.file);
      case Kind::MATCH:
        return match_line(step);
      case Kind::FAILURE:
        break;
    }
    const char* const kind = answer_.entries.empty() ? "error\t" : "stopped\t";
    return kind + host::printable(config::describe_config_error(step.status, error_subject(everything, request_)));
  }

  std::string match_line(const config::SearchStep& step) {
    const bool first = !matched_;
    matched_ = true;
    const char* kind = first ? "wins\t" : "overridden\t";
    if (step.use == config::MatchUse::FAILED) kind = "fails\t";
    return kind + origin_record(step.origin, step.entry);
  }

  const Search& answer_;
  const Request& request_;
  bool matched_ = false;
};

}  // namespace

Outcome show_explanation(const Request& request) {
  const Search answer = search_first(request);
  Outcome outcome;
  outcome.output = Explanation(answer, request).write(search_all(request));
  if (answer.entries.empty()) {
    const Outcome failure = answer.status.code != 0 ? configuration_error(answer.status, error_subject(answer, request))
                                                    : not_found(request);
    outcome.status = failure.status;
    outcome.errors = failure.errors;
  }
  return outcome;
}

}  // namespace korvel_config

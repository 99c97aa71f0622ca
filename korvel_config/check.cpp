// --check: the whole configuration, for the administrator who has just
// edited a file. What the items of CONFIG_FILES became, and for every line
// of the environment and the configuration files read as the service reads
// them: lines with an equals sign that set nothing, names that look like a
// misspelling of a variable of the table, lines that can never be the
// answer, and values whose references do not expand. Each finding is one
// line, where it is first.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "config/config_error_text.h"
#include "config/config_expand.h"
#include "config/config_limits.h"
#include "config/config_lookup.h"
#include "config/config_parse.h"
#include "config/config_source.h"
#include "config/config_text.h"
#include "config/defaults_table.h"
#include "config/lookup_state.h"
#include "host/printable.h"
#include "korvel_config/failure.h"
#include "korvel_config/forms.h"
#include "korvel_config/records.h"
#include "korvel_config/search.h"
#include "korvel_config/skipping_host.h"
#include "korvel_config/spelling.h"

namespace korvel_config {

namespace {

constexpr std::string_view NAME_OF_NO_LINE = "=";  // matches no line, so that every source is read to its end

// The words of a line before its "=", as a lookup tells lines apart: the
// qualifiers, and the variable (the full name of a name of the table).
using LineKey = std::tuple<std::string, std::string, std::string>;

LineKey key_of(const config::ConfigEntry& entry) {
  const std::string_view name = config::text_of(entry.name);
  return {folded(config::text_of(entry.qualifier1)), folded(config::text_of(entry.qualifier2)),
          is_table_name(name) ? full_name(name) : folded(name)};
}

// The words of a line before its "=", as the line wrote them.
std::string written_words(const config::ConfigEntry& entry) {
  std::string words;
  for (const std::string_view qualifier : {config::text_of(entry.qualifier1), config::text_of(entry.qualifier2)}) {
    if (!qualifier.empty()) words.append(qualifier).append(" ");
  }
  return words + std::string(config::text_of(entry.name));
}

std::string_view slip_words(Slip slip) {
  switch (slip) {
    case Slip::EXCHANGED:
      return "two letters exchanged";
    case Slip::MISSING:
      return "a letter left out";
    case Slip::EXTRA:
      return "a letter too many";
    case Slip::CHANGED:
      return "one letter for another";
    case Slip::TOO_SHORT:
      break;
  }
  return {};
}

std::string misspelling_text(std::string_view name, const Misspelling& misspelling) {
  if (misspelling.slip == Slip::TOO_SHORT) {
    return std::string(name) + " is shorter than " + misspelling.spelling + ", the shortest abbreviation of " +
           misspelling.meant + ": no lookup of " + misspelling.meant + " finds this line";
  }
  std::string text = std::string(name) + " looks like a misspelling of " + misspelling.meant;
  if (misspelling.spelling != misspelling.meant) text += " (abbreviated " + misspelling.spelling + ")";
  return text + ", " + std::string(slip_words(misspelling.slip));
}

struct Finding {
  std::size_t line;  // the place of the line in the sweep, from 1; 0 for an item of CONFIG_FILES
  std::string where;
  std::string text;
};

// A value to expand once the sweep is over (a lookup starts none while
// another runs), and the line it belongs to.
struct PendingValue {
  std::size_t line;
  std::string where;
  std::string words;
  std::string value;
};

// Checks every line that the sources deliver as the sweep reads it, keeping
// only what a later line or the expansions need: the lines that set each
// variable first, and the values with references. Also keeps the trail of
// the configuration files.
class LineChecker final : public config::LookupObserver {
 public:
  void file_tried(const config::FileAttempt& attempt) override { search_.file_tried(attempt); }
  void check(const char* line, config::LineOrigin origin);

  const std::vector<config::FileAttempt>& trail() const { return search_.facts().trail; }
  std::vector<Finding>& findings() { return findings_; }
  const std::vector<PendingValue>& values() const { return values_; }

 private:
  void add(std::string text) { findings_.push_back({count_, where_, std::move(text)}); }

  Search search_;
  std::vector<Finding> findings_;
  std::vector<PendingValue> values_;
  std::map<LineKey, config::LineOrigin> first_setters_;
  std::size_t count_ = 0;
  std::string where_;  // of the line being checked
};

// A source of the table that hands every line it delivers to the checker of
// the sweep as well.
template <config::ConfigSource READ>
std::uint16_t collected(config::SourceContext& context, config::ConfigStatus& status, char* line, std::uint16_t length,
                        std::int16_t close) {
  const std::uint16_t delivered = READ(context, status, line, length, close);
  if (close == 0 && delivered == 1) {
    if (auto* const checker = dynamic_cast<LineChecker*>(context.observer)) {
      checker->check(line, config::origin_of_last_line(context));
    }
  }
  return delivered;
}

// The defaults set nothing that could be wrong.
constexpr std::array<config::ConfigSource, 2> COLLECTED_SOURCES{collected<config::environment_source>,
                                                                collected<config::config_file_source>};

bool is_nothing_expanded(const config::ConfigStatus& status) {
  return status.code == config::CONFIG_EXPANSION_ERROR && status.detail == config::NOTHING_EXPANDED;
}

// The error of the expansion of a value, when its references do not expand.
std::optional<std::string> expansion_error(const std::string& text) {
  std::string expanded(config::EXPANSION_TEXT_SIZE, '\0');
  std::uint16_t length = 0;
  config::ConfigStatus status{};
  config::ExpansionRecorder expansion;
  config::config_expand(status, text.c_str(), static_cast<std::uint16_t>(text.size() + 1), expanded.data(),
                        config::EXPANSION_TEXT_SIZE, length, expansion);
  if (status.code == 0 || is_nothing_expanded(status)) return std::nullopt;
  return describe_expansion_failure(status, expansion, Request{"", "", text});
}

// What the items of CONFIG_FILES became. `service` is the trail of a sweep
// as the service reads the configuration: it may stop at an item, which
// `read` (the sweep that skips missing items) goes past.
void check_items(const std::vector<config::FileAttempt>& read, const std::vector<config::FileAttempt>& service,
                 const std::string& where, std::vector<Finding>& findings) {
  for (std::size_t i = 0; i < read.size(); ++i) {
    const config::FileAttempt& attempt = read[i];
    const std::string item = "CONFIG_FILES item " + shown_item(attempt.item);
    if (attempt.outcome == config::FileOutcome::UNREADABLE) {
      findings.push_back({0, where,
                          item + ": " + attempt.host_path + " was opened but could not be read" +
                              (attempt.reason.empty() ? "" : ": " + attempt.reason)});
      continue;
    }
    if (attempt.outcome == config::FileOutcome::READ) continue;
    std::string text = item + " " + config::describe_unopened_item(attempt);
    if (i < service.size() && service[i].item == attempt.item) {
      text += service[i].stops_lookup ? "; an error: every lookup that reaches it fails" : "; skipped";
    } else {
      text += "; not reached: an item before it ends every lookup";
    }
    findings.push_back({0, where, text});
  }
}

void LineChecker::check(const char* line, config::LineOrigin origin) {
  if (origin.source == config::SourceKind::ENVIRONMENT) {
    if (origin.number == 0) return;  // the string that SkippingHost adds
    origin.number = SkippingHost::own_position(origin.number);
  }
  ++count_;
  const bool from_file = origin.source == config::SourceKind::CONFIG_FILE;
  where_ = origin_field(origin);
  config::ConfigStatus status{};
  config::ConfigEntry entry{};
  if (config::parse_config_line(status, line, entry) == 0) {
    // Lines without an equals sign are how comments are written.
    const std::string_view text(line, std::strcspn(line, "\n"));
    if (from_file && text.find('=') != text.npos) {
      add("sets nothing: not a configuration line ([QUALIFIER [QUALIFIER]] NAME = VALUE)");
    }
    return;
  }
  const std::string_view name = config::text_of(entry.name);
  if (from_file) {
    if (const std::optional<Misspelling> misspelling = misspelling_of(name)) add(misspelling_text(name, *misspelling));
  }
  const auto [earlier, first] = first_setters_.emplace(key_of(entry), origin);
  if (!first) {
    add("can never be the answer: " + written_words(entry) + " is set before it " + origin_phrase(earlier->second));
    return;
  }
  // In the environment only the variables of the table are the family's.
  if (!from_file && !is_table_name(name)) return;
  if (status.code != 0) {
    add("the value of " + written_words(entry) + " has " + std::to_string(config::config_value_length(line)) +
        " characters, more than " + std::to_string(config::MAX_VALUE_LENGTH) + ": every lookup of it fails with " +
        config::config_error_heading(status));
    return;
  }
  const std::string_view value = config::text_of(entry.value);
  if (value.find('%') != value.npos) values_.push_back({count_, where_, written_words(entry), std::string(value)});
}

// Where CONFIG_FILES came from, as the sweep of the configuration files
// expanded it.
std::string list_origin_of(const SearchFacts& facts) {
  if (facts.list_expansion != nullptr) {
    for (const config::ExpandedReference& reference : facts.list_expansion->references()) {
      if (reference.found) return origin_field(reference.origin);
    }
  }
  return "CONFIG_FILES";
}

std::string count_line(std::size_t count) {
  if (count == 0) return "no findings";
  return std::to_string(count) + (count == 1 ? " finding" : " findings");
}

}  // namespace

Outcome show_check() {
  Search service;
  search_everything(service);
  const std::string list_origin = list_origin_of(service.facts());

  // Every file that opens is read, past the items that stop the service's
  // lookups, so that their lines are checked too; so are the values.
  LineChecker checker;
  std::vector<Finding>& findings = checker.findings();
  {
    SkippingHost skipping(config::lookup_host());
    const config::ConfigHostScope scope(skipping);
    config::ConfigStatus status{};
    config::ConfigEntry entry{};
    config::config_lookup_in(COLLECTED_SOURCES, status, "", "", NAME_OF_NO_LINE, entry, nullptr, nullptr,
                             config::LOOKUP_FIRST, &checker);
    for (const PendingValue& value : checker.values()) {
      if (const std::optional<std::string> error = expansion_error(value.value)) {
        findings.push_back({value.line, value.where, "the value of " + value.words + " does not expand: " + *error});
      }
    }
  }
  check_items(checker.trail(), service.facts().trail, list_origin, findings);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  Outcome outcome;
  for (const Finding& finding : findings) {
    outcome.output += host::printable(finding.where + ": " + finding.text) + "\n";
  }
  outcome.output += count_line(findings.size()) + "\n";
  if (service.status().code != 0) {
    outcome.status = STATUS_CONFIG_ERROR;
    outcome.errors = configuration_error(describe_failure(service.facts(), Request{})).errors;
  } else if (!findings.empty()) {
    outcome.status = STATUS_NOT_FOUND;
  }
  return outcome;
}

}  // namespace korvel_config

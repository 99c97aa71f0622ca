/*
 * Turns the facts of a failed lookup or expansion into one sentence for the administrator.
 * describe_failure first looks for an error in expanding CONFIG_FILES, then for one in the lookup
 * itself, and falls back to the general text for the status when the recorded facts name nothing
 * more precise. describe_expansion_failure handles a text being expanded and passes a failed
 * reference on to describe_failure, as a search of its own. The advice about a missing file may
 * run a further lookup, so a description is to be asked for once the failed search is over.
 */
#include "korvel_config/failure.h"

#include <algorithm>
#include <optional>

#include "config/config_error_text.h"
#include "config/config_files.h"
#include "config/config_limits.h"
#include "config/config_lookup.h"
#include "config/config_text.h"
#include "config/lookup_state.h"
#include "korvel_config/quoting.h"
#include "korvel_config/records.h"
#include "korvel_config/skipping_host.h"

namespace korvel_config {

namespace {

// Compared with names that full_name has already returned, so it has to be the full spelling.
constexpr std::string_view LIST_NAME = "CONFIG_FILES";
constexpr std::string_view LIST_NOT_MADE = "the list of configuration files could not be made";

std::string with_heading(const config::ConfigStatus& status, std::string_view text) {
  return config::config_error_heading(status) + ": " + std::string(text);
}

// With a length of 300 and a limit of 255 this gives "300 characters, more than 255"; callers with
// no known length word the limit themselves.
std::string more_than(std::size_t length, std::size_t limit) {
  return std::to_string(length) + " characters, more than " + std::to_string(limit);
}

// The words of an entry before its "=": its qualifiers and its full name.
std::string entry_words(const config::ConfigEntry& entry) {
  std::string words;
  for (const std::string_view qualifier : {config::text_of(entry.qualifier1), config::text_of(entry.qualifier2)}) {
    if (!qualifier.empty()) words.append(qualifier).append(" ");
  }
  return words + full_name(config::text_of(entry.name));
}

// The matching line that was too long, and by how much.
std::string too_long_line(const FailedLine& line, const config::ConfigStatus& status) {
  // The status detail decides which limit applies: the environment error measures the whole string
  // against MAX_LINE_LENGTH, the other error only the value against MAX_VALUE_LENGTH.
  const std::string words = entry_words(line.entry);
  if (status.detail == config::ENVIRONMENT_LINE_TOO_LONG) {
    // A length of 0 means that the length was not recorded, so the text gives only the limit.
    const std::string length = line.length != 0
                                   ? more_than(line.length, config::MAX_LINE_LENGTH)
                                   : "more than " + std::to_string(config::MAX_LINE_LENGTH) + " characters";
    return "the environment string that sets " + words + " has " + length;
  }
  const std::string length = line.length != 0 ? more_than(line.length, config::MAX_VALUE_LENGTH)
                                              : "more than " + std::to_string(config::MAX_VALUE_LENGTH) + " characters";
  return "the value of " + words + " " + origin_phrase(line.origin) + " has " + length;
}

// A variable of a chain of references as it was set: "NAME, set in the
// environment to VALUE,".
std::string link_of(const config::ExpandedReference& reference) {
  const std::string name = full_name(reference.name);
  switch (reference.origin.source) {
    case config::SourceKind::DEFAULTS:
      return name + ", the built-in default " + reference.value + ",";
    case config::SourceKind::ENVIRONMENT:
    case config::SourceKind::CONFIG_FILE:
      return name + ", set " + origin_phrase(reference.origin) + " to " + reference.value + ",";
    // Without a known source there is no origin or value to show, and the link is just the name.
    case config::SourceKind::OTHER:
      break;
  }
  return name + ",";
}

// The references of an expansion that never ended, as the chain that comes
// back to a variable already replaced: "A, ..., refers to B, ..., which
// refers to itself". Nothing when no variable comes back (a chain nested
// too deep).
std::optional<std::string> loop_of(const std::vector<config::ExpandedReference>& references) {
  std::vector<const config::ExpandedReference*> chain;
  for (const config::ExpandedReference& reference : references) {
    // A reference that was not found has no setting to show, so it cannot be a link of the chain.
    if (!reference.found) continue;
    // Full names are compared, so that an abbreviation and the full spelling count as the same
    // variable.
    const std::string name = full_name(reference.name);
    const auto earlier = std::find_if(chain.begin(), chain.end(), [&](const config::ExpandedReference* link) {
      return full_name(link->name) == name;
    });
    if (earlier == chain.end()) {
      chain.push_back(&reference);
      continue;
    }
    // For references A, B, C, B the chain holds A, B, C and the text ends "which refers back to
    // B". For A, A the chain holds only A, its last link, and the text ends "which refers to
    // itself".
    std::string text;
    for (const config::ExpandedReference* link : chain) text += (text.empty() ? "" : " refers to ") + link_of(*link);
    return text + (earlier + 1 == chain.end() ? " which refers to itself" : " which refers back to " + name);
  }
  return std::nullopt;
}

// An error met while the configuration-file source expanded CONFIG_FILES.
std::optional<std::string> list_failure(const config::ExpansionRecorder& list, const config::ConfigStatus& status) {
  // An empty result means that nothing more precise is known; describe_failure then goes on to its
  // more general texts.
  switch (list.failure()) {
    case config::ExpansionFailure::REFERENCE: {
      if (list.references().empty()) return std::nullopt;
      // The last reference recorded is the one whose lookup failed, so the last search holds the
      // facts about it.
      const SearchFacts reference = facts_of(list.last_search());
      const std::string name = full_name(list.references().back().name);
      std::string text;
      if (reference.failed_line) {
        text = too_long_line(*reference.failed_line, status);
      } else if (status.code == config::CONFIG_LOOKUP_ERROR && status.detail == config::NAME_TOO_LONG) {
        // Returns at once, because this text names CONFIG_FILES itself and needs no link from the
        // first reference.
        return with_heading(status, "a name between two % in the value of CONFIG_FILES has more than " +
                                        std::to_string(config::MAX_REQUEST_NAME_LENGTH) +
                                        " characters: " + std::string(LIST_NOT_MADE));
      } else {
        return std::nullopt;
      }
      const config::ExpandedReference& first = list.references().front();
      // Left out when the variable that failed is CONFIG_FILES, which would otherwise be said to
      // refer to itself.
      if (name != LIST_NAME && first.found) text += "; " + link_of(first) + " refers to it";
      return with_heading(status, text + ": " + std::string(LIST_NOT_MADE));
    }
    case config::ExpansionFailure::PASSES: {
      const std::optional<std::string> loop = loop_of(list.references());
      if (!loop) return std::nullopt;
      return with_heading(status, *loop + ": the list of configuration files still held a reference after " +
                                      std::to_string(config::MAX_EXPANSION_PASSES) + " passes");
    }
    case config::ExpansionFailure::TEXT_TOO_LONG:
    case config::ExpansionFailure::OUTPUT_TOO_LONG:
    case config::ExpansionFailure::NONE:
      break;
  }
  return std::nullopt;
}

// A line after `item` in CONFIG_FILES that sets MISSING_CONFIG_ERROR to a
// value that skips missing items: it exists, but a lookup that stops at
// `item` never reads it. Found by a lookup in which missing items are
// skipped, so that it reads on past the item.
class LaterSetting final : public config::LookupObserver {
 public:
  explicit LaterSetting(std::string_view item) : item_(item) {}
  void file_tried(const config::FileAttempt& attempt) override {
    // Stays true once set, so that lines of all later files count. The outcome is checked as well
    // as the text, so an item with the same text that was read does not count.
    past_item_ = past_item_ || (attempt.item == item_ && attempt.outcome != config::FileOutcome::READ);
  }
  void line_matched(const config::ConfigEntry& entry, const config::LineOrigin& origin, config::MatchUse) override {
    // Keeps the first suitable line only. Settings in the environment, in the defaults or in files
    // before the item are passed over, since they do not come too late.
    if (found_ || !past_item_ || origin.source != config::SourceKind::CONFIG_FILE) return;
    if (config::missing_config_is_error(config::text_of(entry.value))) return;
    found_ = std::pair(std::string(config::text_of(entry.value)), origin);
  }
  const std::optional<std::pair<std::string, config::LineOrigin>>& found() const { return found_; }

 private:
  std::string item_;
  bool past_item_ = false;
  std::optional<std::pair<std::string, config::LineOrigin>> found_;
};

// Asks for all matches, because a lookup that ended at its first match might never get past the
// item. The answer is gathered by the observer; the status is not looked at, and the result nodes
// serve only to be released.
std::optional<std::pair<std::string, config::LineOrigin>> later_setting(std::string_view item) {
  SkippingHost skipping(config::lookup_host());
  LaterSetting later(item);
  config::ConfigStatus status{};
  config::ConfigEntry entry{};
  // The two callbacks belong together: nodes obtained with malloc have to go back through free,
  // and the same release is handed to config_release_results.
  const config::AllocateCallback allocate = [](std::size_t size) { return std::malloc(size); };
  const config::ReleaseCallback release = [](config::ResultNode* node) { std::free(node); };
  config::config_lookup_observed(skipping, status, "", "", config::MISSING_CONFIG_ERROR_NAME, entry, allocate, release,
                                 config::LOOKUP_ALL, later);
  config::config_release_results(release);
  return later.found();
}

// What follows the item that stopped the lookups: the advice to skip
// missing files, unless a line that would skip them comes too late.
std::string missing_advice(const config::FileAttempt& attempt) {
  // Only when the built-in default decided is a later line worth looking for; a setting that was
  // already in force would have been the reason instead.
  if (attempt.missing_config_error_origin.source == config::SourceKind::DEFAULTS) {
    if (const auto later = later_setting(attempt.item)) {
      return "MISSING_CONFIG_ERROR=" + later->first + " " + origin_phrase(later->second) +
             " does not count for it: that line comes after it in CONFIG_FILES, and an item that does not open is "
             "judged by what is set before it (here " +
             attempt.missing_config_error + ", the built-in default)";
    }
  }
  return std::string(config::SKIP_MISSING_ADVICE);
}

// The first attempt that ended the lookup, or null when none did. The pointer leads into
// facts.trail and is valid only as long as that is.
const config::FileAttempt* stopping_attempt(const SearchFacts& facts) {
  for (const config::FileAttempt& attempt : facts.trail) {
    if (attempt.stops_lookup) return &attempt;
  }
  return nullptr;
}

}  // namespace

// Quotes an item whose limits could not be seen in running text: an empty one, one with a blank or
// tab at either end, or one longer than MAX_PATH_LENGTH. So "a b.cfg" stays as it is, while "
// a.cfg" is quoted.
std::string shown_item(std::string_view item) {
  const bool plain = !item.empty() && item.size() <= config::MAX_PATH_LENGTH && item.front() != ' ' &&
                     item.back() != ' ' && item.front() != '\t' && item.back() != '\t';
  return plain ? std::string(item) : quoted_argument(item);
}

std::string describe_failure(const SearchFacts& facts, const Request& request) {
  const config::ConfigStatus& status = facts.status;
  // Comes before the general cases, because the status alone does not tell that the error arose
  // while CONFIG_FILES was being expanded.
  if (facts.list_expansion != nullptr && facts.list_expansion->failure() != config::ExpansionFailure::NONE) {
    if (const std::optional<std::string> text = list_failure(*facts.list_expansion, status)) return *text;
    if (status.code == config::CONFIG_EXPANSION_ERROR) {
      return config::describe_config_error(status, "the list of configuration files, CONFIG_FILES,");
    }
  }
  if (status.code != config::CONFIG_LOOKUP_ERROR) return config::describe_config_error(status);
  const config::FileAttempt* const stopping = stopping_attempt(facts);
  switch (status.detail) {
    case config::CONFIG_FILE_MISSING:
      if (stopping == nullptr) break;
      return with_heading(status, shown_item(stopping->item) + " " + config::describe_unopened_item(*stopping) + "; " +
                                      missing_advice(*stopping));
    // The only case that reads the request, so a caller with no particular variable in mind can
    // pass an empty one.
    case config::NAME_TOO_LONG:
      return config::describe_config_error(status, "the name " + quoted_argument(request.name));
    case config::ENVIRONMENT_LINE_TOO_LONG:
    case config::VALUE_TOO_LONG:
      if (facts.failed_line) return with_heading(status, too_long_line(*facts.failed_line, status));
      // Without a line of its own, the error came from the lookup of
      // MISSING_CONFIG_ERROR that an item that did not open asked for.
      if (stopping != nullptr) {
        return config::describe_config_error(
            status, "MISSING_CONFIG_ERROR, asked because " + shown_item(stopping->item) + " was not found,");
      }
      break;
    default:
      break;
  }
  return config::describe_config_error(status);
}

std::string describe_expansion_failure(const config::ConfigStatus& status, const config::ExpansionRecorder& expansion,
                                       const Request& request) {
  // Without a failed reference to blame, the error concerns the whole text, which the caller
  // passes as request.name.
  if (expansion.failure() != config::ExpansionFailure::REFERENCE || expansion.references().empty()) {
    return config::describe_config_error(status, "the text " + quoted_argument(request.name));
  }
  if (status.code == config::CONFIG_LOOKUP_ERROR && status.detail == config::NAME_TOO_LONG) {
    return config::describe_config_error(status, "a name between two % in the text");
  }
  // From here the subject is the variable referred to, no longer the text, so the request is built
  // anew from the last reference, without qualifiers.
  const Request reference{"", "", expansion.references().back().name};
  return describe_failure(facts_of(expansion.last_search()), reference);
}

}  // namespace korvel_config

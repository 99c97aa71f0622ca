/*
 * Answers a request by reading the configuration sources one after another, parsing each line and
 * comparing it with the request. A first-match lookup stops at the first matching line, so earlier
 * sources win; a list lookup gathers the matching lines, without repeats, in a linked list that
 * config_next_result reads and config_release_results gives back. The lookup forms all end in
 * config_lookup_in, which drives one Lookup over the sources. The parsed line, the list and the
 * cursor are shared through lookup_state, and a source may itself start a first-match lookup, so
 * the parsed line must be used before the source is asked for another.
 */
#include "config/config_lookup.h"

#include <array>
#include <new>
#include <vector>

#include "config/config_parse.h"
#include "config/config_text.h"
#include "config/defaults_table.h"

namespace config {

namespace {

constexpr std::string_view WILDCARD = "*";

// The request of a lookup made ready for matching lines: its wildcards
// recognised and its name completed.
struct Matcher {
  std::string_view qualifier1;
  std::string_view qualifier2;
  bool any_qualifier1;
  bool any_qualifier2;
  bool any_name;
  std::array<char, MAX_REQUEST_NAME_LENGTH + 1> name;  // completed in place
  std::uint16_t completion_length;                     // m: the completed row's min_length, or 0
};

// The name may hold at most 25 characters, which config_lookup_in checks first, because the array
// has room for that and a terminator. "*" is not completed, so its completion_length stays 0.
Matcher make_matcher(std::string_view qualifier1, std::string_view qualifier2, std::string_view name) {
  Matcher matcher{qualifier1, qualifier2, qualifier1 == WILDCARD, qualifier2 == WILDCARD, name == WILDCARD, {}, 0};
  set_text(matcher.name, name);
  if (!matcher.any_name) matcher.completion_length = complete_config_name(matcher.name.data(), WORD_SIZE);
  return matcher;
}

// If a name completed to "MISSING_CONFIG_ERROR" with a minimum of 7, a line named "MISSING" would
// match; "MISS" would be too short, and "MISSING_FILE" is no beginning of the full name.
bool name_matches(const Matcher& matcher, std::string_view line_name) {
  if (matcher.any_name) return true;
  const std::string_view wanted = text_of(matcher.name);
  if (matcher.completion_length == 0) return equal_ignoring_ascii_case(line_name, wanted);
  // A completed name also matches its abbreviations down to the row's minimum.
  return line_name.size() >= matcher.completion_length && begins_with_ignoring_ascii_case(wanted, line_name);
}

// An empty qualifier in the request matches only a line without one; "*" alone accepts any.
bool matches(const Matcher& matcher, const ConfigEntry& parsed) {
  return (matcher.any_qualifier1 || equal_ignoring_ascii_case(text_of(parsed.qualifier1), matcher.qualifier1)) &&
         (matcher.any_qualifier2 || equal_ignoring_ascii_case(text_of(parsed.qualifier2), matcher.qualifier2)) &&
         name_matches(matcher, text_of(parsed.name));
}

// Whether a stored entry already stands for the line: same qualifiers, and the
// same name in its first m characters (whole names when m is 0).
bool repeats(const Matcher& matcher, const ConfigEntry& stored, const ConfigEntry& parsed) {
  // Both entries have matched the same request, so unless the name asked for was "*" their names
  // agree here already and the qualifiers decide.
  std::string_view stored_name = text_of(stored.name);
  std::string_view parsed_name = text_of(parsed.name);
  if (matcher.completion_length > 0) {
    stored_name = stored_name.substr(0, std::min<std::size_t>(stored_name.size(), matcher.completion_length));
    parsed_name = parsed_name.substr(0, std::min<std::size_t>(parsed_name.size(), matcher.completion_length));
  }
  return equal_ignoring_ascii_case(text_of(stored.qualifier1), text_of(parsed.qualifier1)) &&
         equal_ignoring_ascii_case(text_of(stored.qualifier2), text_of(parsed.qualifier2)) &&
         equal_ignoring_ascii_case(stored_name, parsed_name);
}

// The head node is part of the state rather than allocated, and its empty name marks an empty
// list.
bool list_empty(const LookupState& state) { return state.head.entry.name[0] == '\0'; }

// Forgets the nodes of an earlier list without releasing them; a caller that still holds one has
// to call config_release_results before asking for another.
void start_list(LookupState& state) {
  state.cursor = nullptr;
  state.head.next = nullptr;
  state.head.entry.name[0] = '\0';
}

// NEXT from treat_line asks for another line, from sweep for another source.
enum class Outcome { NEXT, FOUND, FAILED };

// One lookup call: the request as a matcher, the caller's records and the line buffer.
class Lookup {
 public:
  Lookup(const Matcher& matcher, ConfigStatus& status, ConfigEntry& result, const AllocateCallback& allocate,
         const ReleaseCallback& release, LookupMode mode, LookupObserver* observer)
      : matcher_(matcher),
        status_(status),
        result_(result),
        allocate_(allocate),
        release_(release),
        mode_(mode),
        observer_(observer) {}

  Outcome sweep(ConfigSource source);
  std::uint16_t count() const { return count_; }

 private:
  Outcome treat_line(ConfigSource source, SourceContext& context);
  Outcome store(const ConfigEntry& parsed, MatchUse& use);
  void report_match(const SourceContext& context, MatchUse use) const;
  void report_length(const SourceContext& context) const;
  Outcome fail_after_line(ConfigSource source, SourceContext& context);
  void close_keeping_status(ConfigSource source, SourceContext& context);
  // An error that a source reports together with a line belongs to that
  // line. A line that did not end the lookup takes its error with it: it is
  // cleared before the next line is asked for.
  void drop_error_of_unmatched_line() { status_.code = 0; }

  // These refer to the caller's objects, so a Lookup must not outlive the call that made it.
  const Matcher& matcher_;
  ConfigStatus& status_;
  ConfigEntry& result_;
  const AllocateCallback& allocate_;
  const ReleaseCallback& release_;
  LookupMode mode_;
  LookupObserver* observer_;
  // Each lookup has its own line buffer, so a nested lookup cannot overwrite the line, unlike the
  // parsed record in lookup_state.
  std::array<char, LINE_SIZE> line_{};
  std::uint16_t count_ = 0;
};

SourceKind kind_of(ConfigSource source) {
  if (source == environment_source) return SourceKind::ENVIRONMENT;
  if (source == config_file_source) return SourceKind::CONFIG_FILE;
  if (source == defaults_source) return SourceKind::DEFAULTS;
  return SourceKind::OTHER;
}

// The context keeps what the source needs between calls, such as its open file, and is made anew
// for each sweep.
Outcome Lookup::sweep(ConfigSource source) {
  SourceContext context{};
  context.observer = observer_;
  if (observer_ != nullptr) observer_->source_started(kind_of(source));
  for (;;) {
    if (source(context, status_, line_.data(), LINE_SIZE, 0) == 0) break;
    const Outcome outcome = treat_line(source, context);
    // By now treat_line has made the close call itself.
    if (outcome != Outcome::NEXT) return outcome;
    drop_error_of_unmatched_line();
  }
  // An error that came with the end of the lines: the source holds nothing
  // by now, so no close call follows.
  if (status_.code != 0) return Outcome::FAILED;
  // Comes after the check of status because a source may clear the code on this call.
  source(context, status_, nullptr, 0, 1);
  return Outcome::NEXT;
}

// An error from the source or the parser ends the lookup only if the line matches, so an overlong
// value under a name not asked for does not stop it.
Outcome Lookup::treat_line(ConfigSource source, SourceContext& context) {
  LookupState& state = lookup_state();
  ConfigStatus parse_status{};
  if (parse_config_line(parse_status, line_.data(), state.parsed) == 0) return Outcome::NEXT;
  if (!matches(matcher_, state.parsed)) return Outcome::NEXT;
  if (status_.code != 0 || parse_status.code != 0) {
    if (status_.code == 0) status_ = parse_status;  // a source's error belongs to this line and goes first
    report_match(context, MatchUse::FAILED);
    report_length(context);
    return fail_after_line(source, context);
  }
  if (mode_ == LOOKUP_FIRST) {
    status_.code = 0;
    result_ = state.parsed;
    report_match(context, MatchUse::ANSWER);
    // The remaining lines go unread, so a file may still be open; this call closes it.
    source(context, status_, nullptr, 0, 1);
    return Outcome::FOUND;
  }
  MatchUse use = MatchUse::STORED;
  const Outcome outcome = store(state.parsed, use);
  report_match(context, use);
  // The entries stored so far stay in the list when memory runs out, whereas fail_after_line
  // releases them.
  if (outcome == Outcome::FAILED) close_keeping_status(source, context);
  return outcome;
}

// What was too long about a line that failed the lookup.
void Lookup::report_length(const SourceContext& context) const {
  if (observer_ == nullptr || status_.code != CONFIG_LOOKUP_ERROR) return;
  // The length is measured in the line itself, which is still intact because the source has not
  // been called since.
  if (status_.detail == VALUE_TOO_LONG) observer_->line_too_long(config_value_length(line_.data()));
  if (status_.detail == ENVIRONMENT_LINE_TOO_LONG) observer_->line_too_long(context.delivered_length);
}

// The parsed record is read here before the next source call can reuse it.
void Lookup::report_match(const SourceContext& context, MatchUse use) const {
  if (observer_ != nullptr) observer_->line_matched(lookup_state().parsed, origin_of_last_line(context), use);
}

Outcome Lookup::store(const ConfigEntry& parsed, MatchUse& use) {
  LookupState& state = lookup_state();
  // The first entry goes into the head node and needs no memory, so a list of 3 entries calls
  // allocate twice.
  if (list_empty(state)) {
    state.head.entry = parsed;
    ++count_;
    return Outcome::NEXT;
  }
  ResultNode* last = nullptr;
  // One walk both looks for a repeat and finds the last node to link to, so the list keeps the
  // order in which the lines were found.
  for (ResultNode* node = &state.head; node != nullptr; node = node->next) {
    if (repeats(matcher_, node->entry, parsed)) {
      use = MatchUse::REPEATED;  // the entry found first stays
      return Outcome::NEXT;
    }
    last = node;
  }
  // Without a callback the second distinct match fails as out of memory.
  void* const memory = allocate_ ? allocate_(sizeof(ResultNode)) : nullptr;
  if (memory == nullptr) {
    report_error(status_, CONFIG_LOOKUP_ERROR, OUT_OF_MEMORY);
    use = MatchUse::FAILED;
    return Outcome::FAILED;  // the list stays linked as built; the caller releases it
  }
  // The node is built in the callback's memory and config_release_results runs no destructor, so
  // ResultNode must hold nothing that needs one.
  last->next = new (memory) ResultNode{parsed, nullptr};
  ++count_;
  return Outcome::NEXT;
}

Outcome Lookup::fail_after_line(ConfigSource source, SourceContext& context) {
  // Leaves the list empty, so a later release by the caller finds nothing more to give back.
  if (mode_ == LOOKUP_ALL) config_release_results(release_);
  close_keeping_status(source, context);
  return Outcome::FAILED;
}

// The source may still hold an open file after it delivered a line; the close
// call releases it, but the sources clear status.code, so the error is kept
// aside.
void Lookup::close_keeping_status(ConfigSource source, SourceContext& context) {
  const ConfigStatus error = status_;
  source(context, status_, nullptr, 0, 1);
  status_ = error;
}

}  // namespace

std::uint16_t config_lookup_in(std::span<const ConfigSource> sources, ConfigStatus& status, std::string_view qualifier1,
                               std::string_view qualifier2, std::string_view name, ConfigEntry& result,
                               const AllocateCallback& allocate, const ReleaseCallback& release, LookupMode mode,
                               LookupObserver* observer) {
  LookupState& state = lookup_state();
  status.code = 0;
  // Cleared before the request is read, so the request's texts must not point into result. A
  // lookup that finds nothing or fails leaves it empty.
  result = ConfigEntry{};
  // A first-match lookup leaves the list alone; otherwise one started by a source in the middle of
  // a list lookup would wipe what was gathered.
  if (mode == LOOKUP_ALL) start_list(state);
  // 25 characters pass, 26 fail. In list mode the list is already emptied, so config_next_result
  // gives nothing afterwards.
  if (name.size() > MAX_REQUEST_NAME_LENGTH) {
    report_error(status, CONFIG_LOOKUP_ERROR, NAME_TOO_LONG);
    if (observer != nullptr) observer->lookup_failed(status);
    return 0;
  }
  const Matcher matcher = make_matcher(qualifier1, qualifier2, name);
  Lookup lookup(matcher, status, result, allocate, release, mode, observer);
  for (const ConfigSource source : sources) {
    const Outcome outcome = lookup.sweep(source);
    if (outcome == Outcome::FOUND) return 1;
    if (outcome == Outcome::FAILED) {
      // A nested first-match lookup may have moved the cursor meanwhile; a
      // failed list delivers none of its entries.
      if (mode == LOOKUP_ALL) state.cursor = nullptr;
      if (observer != nullptr) observer->lookup_failed(status);
      return 0;
    }
  }
  state.cursor = &state.head;
  // Delivers the head entry at once: with a count of 3, two more calls of config_next_result give
  // the rest and a third returns 0. An empty list leaves result cleared.
  if (mode == LOOKUP_ALL) config_next_result(result);
  status.code = 0;
  return lookup.count();
}

std::uint16_t config_lookup_observed(ConfigStatus& status, std::string_view qualifier1, std::string_view qualifier2,
                                     std::string_view name, ConfigEntry& result, const AllocateCallback& allocate,
                                     const ReleaseCallback& release, LookupMode mode, LookupObserver* observer) {
  return config_lookup_in(SOURCE_TABLE, status, qualifier1, qualifier2, name, result, allocate, release, mode,
                          observer);
}

std::uint16_t config_lookup(ConfigStatus& status, std::string_view qualifier1, std::string_view qualifier2,
                            std::string_view name, ConfigEntry& result, const AllocateCallback& allocate,
                            const ReleaseCallback& release, LookupMode mode) {
  return config_lookup_observed(status, qualifier1, qualifier2, name, result, allocate, release, mode, nullptr);
}

std::uint16_t config_lookup_first(ConfigStatus& status, std::string_view qualifier1, std::string_view qualifier2,
                                  std::string_view name, ConfigEntry& result) {
  // The callbacks can be empty because LOOKUP_FIRST never stores a node.
  return config_lookup(status, qualifier1, qualifier2, name, result, nullptr, nullptr, LOOKUP_FIRST);
}

std::uint16_t config_lookup_all(ConfigStatus& status, std::string_view qualifier1, std::string_view qualifier2,
                                std::string_view name, ConfigEntry& result, const AllocateCallback& allocate,
                                const ReleaseCallback& release) {
  return config_lookup(status, qualifier1, qualifier2, name, result, allocate, release, LOOKUP_ALL);
}

std::uint16_t config_lookup_first(host::Host& host, ConfigStatus& status, std::string_view qualifier1,
                                  std::string_view qualifier2, std::string_view name, ConfigEntry& result) {
  const ConfigHostScope scope(host);
  return config_lookup_first(status, qualifier1, qualifier2, name, result);
}

std::uint16_t config_lookup_all(host::Host& host, ConfigStatus& status, std::string_view qualifier1,
                                std::string_view qualifier2, std::string_view name, ConfigEntry& result,
                                const AllocateCallback& allocate, const ReleaseCallback& release) {
  // The host is needed only while the list is built; config_next_result reads the stored entries.
  const ConfigHostScope scope(host);
  return config_lookup_all(status, qualifier1, qualifier2, name, result, allocate, release);
}

std::uint16_t config_lookup_observed(host::Host& host, ConfigStatus& status, std::string_view qualifier1,
                                     std::string_view qualifier2, std::string_view name, ConfigEntry& result,
                                     const AllocateCallback& allocate, const ReleaseCallback& release, LookupMode mode,
                                     LookupObserver& observer) {
  const ConfigHostScope scope(host);
  return config_lookup_observed(status, qualifier1, qualifier2, name, result, allocate, release, mode, &observer);
}

std::uint16_t config_next_result(ConfigEntry& result) {
  LookupState& state = lookup_state();
  // The cursor is null after the last entry but stands on the head when a lookup found nothing,
  // hence the second test. Without an entry to give, result is left as it was.
  if (state.cursor == nullptr || list_empty(state)) return 0;
  result = state.cursor->entry;
  state.cursor = state.cursor->next;
  return 1;
}

void config_release_results(const ReleaseCallback& release) {
  LookupState& state = lookup_state();
  // Starts behind the head, which was never allocated. The link is read before the callback may
  // free the node; without a callback the nodes are merely unlinked.
  for (ResultNode* node = state.head.next; node != nullptr;) {
    ResultNode* const next = node->next;
    if (release) release(node);
    node = next;
  }
  state.cursor = nullptr;
  state.head.next = nullptr;
  state.head.entry.name[0] = '\0';
}

}  // namespace config

/*
 * Runs lookups with a Search as their observer and keeps what the steps tell: the files tried, the
 * failing line, the answer and the origins of stored entries. The lookup calls the observer while
 * it runs, so the facts are complete only once search_first(), search_all() or search_everything()
 * has returned. facts_of() reaches the same facts by replaying recorded steps into a temporary
 * Search.
 */
#include "korvel_config/search.h"

#include <cstdlib>

#include "config/config_lookup.h"

namespace korvel_config {

namespace {

// A name never holds "=" (it ends a word), so no line matches this one.
constexpr std::string_view NAME_OF_NO_LINE = "=";

// The trail keeps each file once: a file that fails after delivering lines
// is reported a second time, and that report replaces the first.
void add_to_trail(std::vector<config::FileAttempt>& trail, const config::FileAttempt& attempt) {
  // A file that delivered 12 lines and then failed comes here twice, the second time UNREADABLE
  // with lines_read at 12; one that failed before its first line has 0 and is simply added.
  const bool again = attempt.outcome == config::FileOutcome::UNREADABLE && attempt.lines_read > 0;
  if (again && !trail.empty()) {
    trail.back() = attempt;
  } else {
    trail.push_back(attempt);
  }
}

bool same_file(const config::LineOrigin& a, const config::LineOrigin& b) {
  return a.item == b.item && a.dos_path == b.dos_path && a.host_path == b.host_path;
}

}  // namespace

SearchFacts facts_of(const config::SearchRecorder& recorder) {
  Search search;
  for (const config::SearchStep& step : recorder.steps()) {
    switch (step.kind) {
      case config::SearchStep::Kind::SOURCE:
        search.source_started(step.source);
        break;
      case config::SearchStep::Kind::FILE_LIST:
        search.file_list(step.list);
        break;
      case config::SearchStep::Kind::FILE:
        search.file_tried(step.file);
        break;
      case config::SearchStep::Kind::MATCH:
        search.line_matched(step.entry, step.origin, step.use);
        // The length must follow line_matched(), which creates the failed line that
        // line_too_long() fills in.
        if (step.length != 0) search.line_too_long(step.length);
        break;
      case config::SearchStep::Kind::FAILURE:
        search.lookup_failed(step.status);
        break;
    }
  }
  SearchFacts facts = search.facts();
  // The replay never calls list_expansion(), so the pointer is taken from the recorder, which must
  // outlive the returned facts.
  facts.list_expansion = recorder.list_expansion_record();
  return facts;
}

config::ExpansionObserver* Search::list_expansion() {
  // A second call destroys the earlier recorder, so the pointer in the facts is renewed along with
  // it.
  list_expansion_ = std::make_unique<config::ExpansionRecorder>();
  facts_.list_expansion = list_expansion_.get();
  return list_expansion_.get();
}

void Search::source_started(config::SourceKind source) {
  facts_.last_source = source;
  if (also_ != nullptr) also_->source_started(source);
}

void Search::file_list(std::string_view list) {
  facts_.list_made = true;
  if (also_ != nullptr) also_->file_list(list);
}

void Search::file_tried(const config::FileAttempt& attempt) {
  add_to_trail(facts_.trail, attempt);
  if (also_ != nullptr) also_->file_tried(attempt);
}

void Search::line_matched(const config::ConfigEntry& entry, const config::LineOrigin& origin, config::MatchUse use) {
  switch (use) {
    case config::MatchUse::ANSWER:
      answer_ = entry;
      answer_origin_ = origin;
      break;
    case config::MatchUse::STORED: {
      std::uint32_t file = 0;
      if (origin.source == config::SourceKind::CONFIG_FILE) {
        // Only the last file is compared, which is enough while the lines of one file arrive
        // together: three lines from one file make one element here and three in stored_. A file
        // met again later would just be listed twice.
        if (files_.empty() || !same_file(files_.back(), origin)) files_.push_back(origin);
        file = static_cast<std::uint32_t>(files_.size() - 1);
      }
      stored_.push_back(KeptOrigin{origin.source, file, origin.number});
      break;
    }
    // Nothing is kept, so that the positions in stored_ count stored entries alone.
    case config::MatchUse::REPEATED:
      break;
    case config::MatchUse::FAILED:
      facts_.failed_line = FailedLine{entry, origin, 0};
      break;
  }
  if (also_ != nullptr) also_->line_matched(entry, origin, use);
}

void Search::line_too_long(std::size_t length) {
  if (facts_.failed_line) facts_.failed_line->length = length;
  if (also_ != nullptr) also_->line_too_long(length);
}

void Search::lookup_failed(const config::ConfigStatus& status) {
  facts_.status = status;
  if (also_ != nullptr) also_->lookup_failed(status);
}

config::LineOrigin Search::stored_origin(std::size_t index) const {
  // at() throws std::out_of_range when the index is not below stored().
  const KeptOrigin& kept = stored_.at(index);
  config::LineOrigin origin;
  if (kept.source == config::SourceKind::CONFIG_FILE) origin = files_.at(kept.file);
  // The element of files_ carries the number of the first line stored from that file, so the
  // number must be replaced as well as the source.
  origin.source = kept.source;
  origin.number = kept.number;
  return origin;
}

void search_first(Search& search, const Request& request) {
  config::ConfigStatus status{};
  config::ConfigEntry entry{};
  // The local status and entry are dropped; callers read the result from the Search, through
  // answer() and status().
  config::config_lookup_observed(status, request.qualifier1, request.qualifier2, request.name, entry, nullptr, nullptr,
                                 config::LOOKUP_FIRST, &search);
}

void search_all(Search& search, const Request& request,
                const std::function<void(std::size_t, const config::ConfigEntry&)>& each) {
  const config::AllocateCallback allocate = [](std::size_t size) { return std::malloc(size); };
  const config::ReleaseCallback release = [](config::ResultNode* node) { std::free(node); };
  config::ConfigStatus status{};
  config::ConfigEntry entry{};
  if (config::config_lookup_observed(status, request.qualifier1, request.qualifier2, request.name, entry, allocate,
                                     release, config::LOOKUP_ALL, &search) != 0) {
    std::size_t index = 0;
    // The first result arrives in entry itself and config_next_result() overwrites it with each
    // later one, so `each` must copy what it wants to keep. The index is the one that
    // stored_origin() takes.
    each(index++, entry);
    while (config::config_next_result(entry)) each(index++, entry);
  }
  // Outside the condition, so the list is also given back when the lookup returned 0.
  config::config_release_results(release);
}

void search_everything(Search& search) { search_first(search, Request{"", "", std::string(NAME_OF_NO_LINE)}); }

}  // namespace korvel_config

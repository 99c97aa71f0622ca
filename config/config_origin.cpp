/*
 * Records a lookup, or the expansion of a text, as it runs. The callbacks of SearchRecorder append
 * steps in call order, and trail() later condenses the file steps. The two recorders nest: a
 * search holds the record of its CONFIG_FILES expansion, and an expansion holds the search of its
 * latest reference.
 */
#include "config/config_origin.h"

#include "config/config_text.h"

namespace config {

// These four are defaulted here because the header declares SearchRecorder while ExpansionRecorder
// is still incomplete, and destroying the unique_ptr needs the complete type.
SearchRecorder::SearchRecorder() = default;
SearchRecorder::~SearchRecorder() = default;
SearchRecorder::SearchRecorder(SearchRecorder&&) noexcept = default;
SearchRecorder& SearchRecorder::operator=(SearchRecorder&&) noexcept = default;

ExpansionObserver* SearchRecorder::list_expansion() {
  list_expansion_ = std::make_unique<ExpansionRecorder>();
  return list_expansion_.get();
}

void SearchRecorder::line_too_long(std::size_t length) {
  // The length belongs to the match just reported; after any other step it is dropped.
  if (!steps_.empty() && steps_.back().kind == SearchStep::Kind::MATCH) steps_.back().length = length;
}

SearchStep& SearchRecorder::add(SearchStep::Kind kind) {
  SearchStep& step = steps_.emplace_back();
  step.kind = kind;
  // Valid only until the next add, which may reallocate steps_.
  return step;
}

void SearchRecorder::source_started(SourceKind source) { add(SearchStep::Kind::SOURCE).source = source; }

void SearchRecorder::file_list(std::string_view list) { add(SearchStep::Kind::FILE_LIST).list = list; }

void SearchRecorder::file_tried(const FileAttempt& attempt) { add(SearchStep::Kind::FILE).file = attempt; }

void SearchRecorder::line_matched(const ConfigEntry& entry, const LineOrigin& origin, MatchUse use) {
  SearchStep& step = add(SearchStep::Kind::MATCH);
  step.entry = entry;
  step.origin = origin;
  step.use = use;
}

void SearchRecorder::lookup_failed(const ConfigStatus& status) { add(SearchStep::Kind::FAILURE).status = status; }

std::vector<FileAttempt> SearchRecorder::trail() const {
  std::vector<FileAttempt> trail;
  for (const SearchStep& step : steps_) {
    if (step.kind != SearchStep::Kind::FILE) continue;
    // A file that fails after delivering lines is reported a second time.
    const bool again = step.file.outcome == FileOutcome::UNREADABLE && step.file.lines_read > 0;
    // A file reported as READ, then as UNREADABLE with lines_read 12, keeps one entry, the later
    // one; with lines_read 0 it is appended.
    if (again && !trail.empty()) {
      trail.back() = step.file;
    } else {
      trail.push_back(step.file);
    }
  }
  return trail;
}

LookupObserver* ExpansionRecorder::reference_started(std::string_view name, int pass) {
  ExpandedReference& reference = references_.emplace_back();
  reference.pass = pass;
  reference.name = name;
  // Drops the previous reference's steps, so only the latest search is kept.
  last_search_ = SearchRecorder();
  return &last_search_;
}

void ExpansionRecorder::reference_found(const ConfigEntry& entry, const LineOrigin& origin) {
  if (references_.empty()) return;
  ExpandedReference& reference = references_.back();
  reference.found = true;
  reference.value = text_of(entry.value);
  reference.origin = origin;
}

// Nothing to store: found is still false from reference_started.
void ExpansionRecorder::reference_not_found() {}

void ExpansionRecorder::expansion_failed(ExpansionFailure failure, const ConfigStatus& status) {
  failure_ = failure;
  status_ = status;
}

}  // namespace config

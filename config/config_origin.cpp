#include "config/config_origin.h"

namespace config {

SearchStep& SearchRecorder::add(SearchStep::Kind kind) {
  SearchStep& step = steps_.emplace_back();
  step.kind = kind;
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
    if (again && !trail.empty()) {
      trail.back() = step.file;
    } else {
      trail.push_back(step.file);
    }
  }
  return trail;
}

}  // namespace config

#include "config/config_origin.h"

namespace config {

void SearchRecorder::source_started(SourceKind source) {
  SearchStep step;
  step.source = source;
  steps_.push_back(std::move(step));
}

void SearchRecorder::file_list(std::string_view list) {
  SearchStep step;
  step.kind = SearchStep::Kind::FILE_LIST;
  step.list = list;
  steps_.push_back(std::move(step));
}

void SearchRecorder::file_tried(const FileAttempt& attempt) {
  SearchStep step;
  step.kind = SearchStep::Kind::FILE;
  step.file = attempt;
  steps_.push_back(std::move(step));
}

void SearchRecorder::line_matched(const ConfigEntry& entry, const LineOrigin& origin, MatchUse use) {
  SearchStep step;
  step.kind = SearchStep::Kind::MATCH;
  step.entry = entry;
  step.origin = origin;
  step.use = use;
  steps_.push_back(std::move(step));
}

void SearchRecorder::lookup_failed(const ConfigStatus& status) {
  SearchStep step;
  step.kind = SearchStep::Kind::FAILURE;
  step.status = status;
  steps_.push_back(std::move(step));
}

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

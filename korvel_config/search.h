// The lookups that korvel-config makes, each followed step by step, so that
// every form can tell where a value came from and what an error is about.
// They run inside the run's ConfigHostScope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_entry.h"
#include "config/config_origin.h"
#include "config/config_status.h"
#include "korvel_config/request.h"

namespace korvel_config {

// The matching line that came with the error that ended a search.
struct FailedLine {
  config::ConfigEntry entry{};
  config::LineOrigin origin;
  std::size_t length = 0;  // what was too long about it (see LookupObserver::line_too_long), or 0
};

// What a search found out about how it ended, as the messages need it.
struct SearchFacts {
  config::ConfigStatus status{};
  std::optional<FailedLine> failed_line;
  std::vector<config::FileAttempt> trail;                      // every configuration file tried, in order, each once
  bool list_made = false;                                      // the configuration-file source expanded CONFIG_FILES
  config::SourceKind last_source = config::SourceKind::OTHER;  // the source read when the search ended
  // The expansion of CONFIG_FILES by the sweep of the configuration files,
  // when the search reached it; owned by the Search or the recorder that
  // the facts come from.
  const config::ExpansionRecorder* list_expansion = nullptr;
};

// The facts of a search that a config::SearchRecorder kept (the lookup of a
// reference, as an expansion recorded it); they point into the recorder.
SearchFacts facts_of(const config::SearchRecorder& recorder);

// A search: its facts, the answer of a first-match lookup, and the origins
// of the entries of an all-matches lookup, kept compactly (a file's names
// once, not with every line). It can pass every step on to another
// observer, which sees them as the search runs.
class Search final : public config::LookupObserver {
 public:
  explicit Search(config::LookupObserver* also = nullptr) : also_(also) {}
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  config::ExpansionObserver* list_expansion() override;
  void source_started(config::SourceKind source) override;
  void file_list(std::string_view list) override;
  void file_tried(const config::FileAttempt& attempt) override;
  void line_matched(const config::ConfigEntry& entry, const config::LineOrigin& origin, config::MatchUse use) override;
  void line_too_long(std::size_t length) override;
  void lookup_failed(const config::ConfigStatus& status) override;

  const SearchFacts& facts() const { return facts_; }
  const config::ConfigStatus& status() const { return facts_.status; }
  // The line that a first-match lookup found, and where it came from.
  const std::optional<config::ConfigEntry>& answer() const { return answer_; }
  const config::LineOrigin& answer_origin() const { return answer_origin_; }
  // The entries that an all-matches lookup stored, in list order: how many,
  // and the origin of each.
  std::size_t stored() const { return stored_.size(); }
  config::LineOrigin stored_origin(std::size_t index) const;

 private:
  struct KeptOrigin {
    config::SourceKind source;
    std::uint32_t file;  // CONFIG_FILE: the index of its names in files_
    std::size_t number;
  };

  config::LookupObserver* also_;
  SearchFacts facts_;
  std::unique_ptr<config::ExpansionRecorder> list_expansion_;
  std::optional<config::ConfigEntry> answer_;
  config::LineOrigin answer_origin_;
  std::vector<KeptOrigin> stored_;
  std::vector<config::LineOrigin> files_;  // the names of each file that stored lines came from (number unused)
};

// The first line that matches the request (a first-match lookup).
void search_first(Search& search, const Request& request);
// Every line that the all-matches lookup keeps; the entries are handed to
// `each` in list order, with their index, before the list is given back.
void search_all(Search& search, const Request& request,
                const std::function<void(std::size_t, const config::ConfigEntry&)>& each);
// A search that no line can answer, so that it reads every source to its end
// (or to the error that stops it): the trail of all configuration files.
void search_everything(Search& search);

}  // namespace korvel_config

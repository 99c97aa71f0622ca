// The lookups that korvel-config makes, each followed step by step, so that
// every form can tell where a value came from and what an error is about.
// They run inside the run's ConfigHostScope.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/config_entry.h"
#include "config/config_origin.h"
#include "config/config_status.h"
#include "korvel_config/request.h"

namespace korvel_config {

struct Search {
  config::ConfigStatus status{};
  std::vector<config::ConfigEntry> entries;  // the answer, or the result list in its order
  std::vector<config::LineOrigin> origins;   // the origin of each entry
  config::SearchRecorder recorder;           // every step of the search
};

// The first line that matches the request.
Search search_first(const Request& request);
// Every line that the all-matches lookup keeps.
Search search_all(const Request& request);
// A search that no line can answer, so that it reads every source to its end
// (or to the error that stops it): the trail of all configuration files.
Search search_everything();

// What an error of the search is about, for the service's description of it:
// the file that was not found, the name, the line whose value is too long,
// or CONFIG_FILES; empty when the search does not tell.
std::string error_subject(const Search& search, const Request& request);

}  // namespace korvel_config

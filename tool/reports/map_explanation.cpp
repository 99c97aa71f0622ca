#include "tool/reports/map_explanation.h"

#include <string_view>

#include "config/config_error_text.h"
#include "config/config_origin.h"
#include "host/printable.h"
#include "tool/reports/diagnostics.h"

namespace tool {

namespace {

constexpr std::string_view BIN_SUFFIX = "\\BIN\\";
constexpr std::string_view HOME_VARIABLE = "KORVEL_HOME";

// The home as the search used it: the expanded text without its \BIN\.
std::string expanded_home(const HomeMapSearch& search) {
  std::string_view home = search.home_bin;
  if (home.ends_with(BIN_SUFFIX)) home.remove_suffix(BIN_SUFFIX.size());
  return std::string(home);
}

std::string origin_text(const config::LineOrigin& origin) {
  switch (origin.source) {
    case config::SourceKind::ENVIRONMENT:
      return "from the environment";
    case config::SourceKind::CONFIG_FILE:
      return "from " + host::printable(origin.host_path) + ":" + std::to_string(origin.number);
    case config::SourceKind::DEFAULTS:
      return "the built-in default";
    case config::SourceKind::OTHER:
      break;
  }
  return "of unknown origin";
}

// Where the line that gave KORVEL_HOME its value came from, as the
// expansion found it.
config::LineOrigin home_line_origin(const HomeMapSearch& search) {
  for (const config::ExpandedReference& reference : search.expansion.references()) {
    if (reference.found && reference.name == HOME_VARIABLE) return reference.origin;
  }
  return {};
}

// What the failed expansion was about: the configuration file that stopped
// the lookup of KORVEL_HOME, when one did, else the text expanded.
std::string failure_subject(const HomeMapSearch& search) {
  if (search.expansion.failure() == config::ExpansionFailure::REFERENCE) {
    for (const config::FileAttempt& attempt : search.expansion.last_search().trail()) {
      if (attempt.stops_lookup) return quoted(attempt.item) + ", listed in CONFIG_FILES,";
    }
  }
  return quoted("%KORVEL_HOME%\\BIN\\");
}

std::string home_origin(const HomeMapSearch& search) {
  return "KORVEL_HOME is " + quoted(expanded_home(search)) + ", " + origin_text(home_line_origin(search));
}

// The line that tells why the search in the home directory found no map.
std::string explain_home_failure(const HomeMapSearch& search) {
  const std::string not_looked = "no map looked for in the home directory: ";
  if (search.status.code != 0) {
    return diagnostic(not_looked + "%KORVEL_HOME%\\BIN\\ does not expand: " +
                      config::describe_config_error(search.status, failure_subject(search)));
  }
  if (search.dos_path.empty()) {
    return diagnostic(not_looked + "%KORVEL_HOME%\\BIN\\ expands to " + quoted(search.home_bin) + ", " +
                      std::to_string(search.home_bin.size()) + " characters, over the limit of " +
                      std::to_string(HOME_BIN_LIMIT) + " (" + home_origin(search) + ")");
  }
  return cannot("open map file", quoted(search.host_path) + " in the home directory (" + home_origin(search) + ")",
                search.error);
}

// What KORVEL_HOME is now, for the ways out of a search that found nothing.
std::string home_now(const MapSearch& search) {
  if (!search.home || search.home->status.code != 0) return "now its lookup fails, as said above";
  return "it is now " + quoted(expanded_home(*search.home)) + ", " + origin_text(home_line_origin(*search.home));
}

// The last line when the map was found nowhere: every way to give the run a
// map. On a machine without the product's configuration the error about it
// is not the advice to follow.
std::string ways_out(const MapSearch& search) {
  return diagnostic(
      "to use a map, put KORVEL.MAP in the current directory, set KORVEL_HOME in the environment to "
      "the directory that holds BIN\\KORVEL.MAP (" +
      home_now(search) + "), or name the map with -m PATH");
}

std::string place_of(const MapSearch& search) {
  if (search.place == MapPlace::CURRENT_DIRECTORY) return "(in the current directory)";
  return "(in the home directory; " + home_origin(*search.home) + ")";
}

std::string publics_held(const SymbolTable& table) {
  const std::size_t stored = table.slots().empty() ? 0 : table.slots().size() - 1;
  return std::to_string(stored) + (stored == 1 ? " public" : " publics");
}

// Why the map that was found did not load.
std::string explain_load_failure(const MapSearch& search) {
  const std::string name = "map file " + quoted(search.host_path) + " " + place_of(search);
  switch (search.load.status) {
    case MapLoadStatus::READ_FAILED:
      return cannot("read", name, search.load.error);
    case MapLoadStatus::OUT_OF_MEMORY:
      return diagnostic(name + ": its listing does not fit in memory");
    case MapLoadStatus::NO_LISTING:
    case MapLoadStatus::LOADED:
      break;
  }
  return diagnostic(name + " has no \"Publics by Value\" listing");
}

}  // namespace

std::string describe_found_map(const MapSearch& search, const SymbolTable& table) {
  return diagnostic("map file " + quoted(search.host_path) + " " + place_of(search) + ": " + publics_held(table));
}

std::vector<std::string> explain_map_failure(const MapSearch& search) {
  std::vector<std::string> tried;
  if (search.place != MapPlace::CURRENT_DIRECTORY) {
    tried.push_back(
        cannot("open map file", quoted(search.current_host_path) + " in the current directory", search.current_error));
  }
  if (search.home && !search.place) tried.push_back(explain_home_failure(*search.home));
  if (search.place) {
    tried.push_back(explain_load_failure(search));
  } else {
    tried.push_back(ways_out(search));
  }
  return tried;
}

}  // namespace tool

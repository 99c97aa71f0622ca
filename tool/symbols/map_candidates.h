// The maps named with -m: a path that names a file is a candidate as it is;
// one that names a directory gives every regular file in it whose name ends
// in .MAP, in any letter case, in byte order of the names. The candidates of
// several paths add up in the order the paths were given.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

struct MapCandidate {
  std::string host_path;                 // as it is opened on this host
  std::optional<std::string> directory;  // the directory named with -m that holds it; none when -m named it
};

// What one path named with -m gave.
enum class MapPathProblem {
  NONE,
  NOT_FOUND,   // it names nothing
  NOT_LISTED,  // a directory that could not be read
  NO_MAP_IN_DIRECTORY,
};
struct MapPath {
  std::string given;  // as given
  bool is_directory = false;
  MapPathProblem problem = MapPathProblem::NONE;
  int error = 0;  // the host's error number of NOT_FOUND and NOT_LISTED
};

struct MapCandidates {
  std::vector<MapCandidate> candidates;
  std::vector<MapPath> paths;  // one for each path, in order
  // Whether every path gave what it should; otherwise the run has no map.
  bool usable() const;
};

// Whether a file name ends in .MAP in any letter case.
bool has_map_extension(std::string_view name);

MapCandidates find_map_candidates(host::Host& host, std::span<const std::string> map_paths);

// What loading a candidate came to: it did not open, or the load's result.
struct CandidateLoad {
  int open_error = 0;  // the host's error number when it did not open
  MapLoad load;
  bool loaded() const { return open_error == 0 && load.loaded(); }
};

// Opens the candidate and loads its listing into the table, which is empty
// unless it loaded; its names are as long as `names` says.
CandidateLoad load_candidate(SymbolTable& table, host::Host& host, const MapCandidate& candidate,
                             SymbolNames names = SymbolNames::CUT);

}  // namespace tool

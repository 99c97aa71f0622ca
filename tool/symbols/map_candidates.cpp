/*
 * Turns map paths into one flat list of candidate files, and loads a chosen candidate into a
 * symbol table. find_map_candidates lets each path append to the shared list and keeps a MapPath
 * for it; a path that fails records its problem there and does not stop the later ones.
 * load_candidate opens a candidate by its host path and hands the file to the loader.
 */
#include "tool/symbols/map_candidates.h"

#include <algorithm>

#include "host/ascii_case.h"

namespace tool {

namespace {

constexpr std::string_view MAP_EXTENSION = ".MAP";

// The candidates of one path, or what keeps it from giving any.
MapPath add_candidates(host::Host& host, const std::string& given, std::vector<MapCandidate>& candidates) {
  MapPath path{given};
  const host::PathStatus status = host.path_status(given);
  if (status.kind == host::PathKind::NOTHING) {
    path.problem = MapPathProblem::NOT_FOUND;
    path.error = status.error;
    return path;
  }
  if (status.kind == host::PathKind::FILE) {
    candidates.push_back({given, std::nullopt});
    return path;
  }
  path.is_directory = true;
  const host::DirectoryListing listing = host.list_regular_files(given);
  if (listing.error != 0) {
    path.problem = MapPathProblem::NOT_LISTED;
    path.error = listing.error;
    return path;
  }
  const std::size_t before = candidates.size();
  for (const std::string& name : listing.names) {
    if (has_map_extension(name)) candidates.push_back({host.path_in_directory(given, name), given});
  }
  // The list may already hold candidates of earlier paths, so only its growth counts: 2 before and
  // 2 after means this directory gave none.
  if (candidates.size() == before) path.problem = MapPathProblem::NO_MAP_IN_DIRECTORY;
  return path;
}

}  // namespace

bool MapCandidates::usable() const {
  // True also when no path was given.
  return std::all_of(paths.begin(), paths.end(),
                     [](const MapPath& path) { return path.problem == MapPathProblem::NONE; });
}

bool has_map_extension(std::string_view name) {
  // The length is tested first, since the subtraction below would wrap round for a shorter name.
  return name.size() >= MAP_EXTENSION.size() &&
         host::equal_ignoring_ascii_case(name.substr(name.size() - MAP_EXTENSION.size()), MAP_EXTENSION);
}

MapCandidates find_map_candidates(host::Host& host, std::span<const std::string> map_paths) {
  MapCandidates found;
  for (const std::string& given : map_paths) found.paths.push_back(add_candidates(host, given, found.candidates));
  return found;
}

CandidateLoad load_candidate(SymbolTable& table, host::Host& host, const MapCandidate& candidate, SymbolNames names) {
  std::unique_ptr<host::File> file;
  CandidateLoad result;
  result.open_error = host.open_file(file, candidate.host_path, host::Creation::MUST_EXIST, host::Access::READ_ONLY);
  if (result.open_error != 0) {
    // The loader is not reached on this path, so entries of an earlier load are dropped here.
    free_symbols(table);
    return result;
  }
  result.load = load_map_from(table, std::move(file), names);
  return result;
}

}  // namespace tool

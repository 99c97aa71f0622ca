// Where the map file is looked for and loaded from: under its own name
// (KORVEL.MAP in the current directory), then in the BIN directory under
// the product's home directory, KORVEL_HOME. What the search did is kept,
// step by step, so that a report can say where it looked and why it found
// nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_origin.h"
#include "config/config_status.h"
#include "host/host.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// The expanded home text may have at most this many characters: of the
// 128-character area it is expanded into, 15 stay free for the file name.
inline constexpr std::size_t HOME_BIN_LIMIT = 113;

// The search in the home directory.
struct HomeMapSearch {
  std::unique_ptr<host::File> file;     // null when the search failed (or the file was handed on)
  config::ConfigStatus status{};        // of the expansion of %KORVEL_HOME%\BIN\; code 0 when it expanded
  config::ExpansionRecorder expansion;  // what that expansion looked up, found and failed on
  std::string home_bin;                 // the expanded text, when it expanded
  std::string dos_path;                 // the map's MS-DOS path; empty when the home is not usable
  std::string host_path;                // that path as the host tried it
  int error = 0;                        // the host's error number when it did not open
};

// Looks for the file named like `path` (its directory and drive play no
// part) in %KORVEL_HOME%\BIN\.
HomeMapSearch open_home_map(host::Host& host, std::string_view path);

enum class MapPlace { CURRENT_DIRECTORY, HOME_DIRECTORY };

// The whole search, and what loading the map found came to.
struct MapSearch {
  std::string current_host_path;      // the map's name as tried in the current directory
  int current_error = 0;              // why it did not open there; 0 when it opened
  std::optional<HomeMapSearch> home;  // the search in the home directory, when it was made
  std::optional<MapPlace> place;      // where the map was found; none when found nowhere
  std::string host_path;              // the map found, as opened on this host
  MapLoad load;                       // what loading it came to
  bool loaded() const { return load.loaded(); }
};

// Loads the "Publics by Value" listing of the map file named by the MS-DOS
// path; when that does not open, the map is looked for in the home
// directory. The table is empty unless the map loaded; its names are as
// long as `names` says.
MapSearch load_map(SymbolTable& table, host::Host& host, std::string_view path, SymbolNames names = SymbolNames::CUT);

}  // namespace tool

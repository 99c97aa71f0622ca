// The search for the map file in the BIN directory under the product's home
// directory, KORVEL_HOME, for when it is not in the current directory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "config/config_status.h"
#include "host/host.h"

namespace tool {

// The expanded home text may have at most this many characters: of the
// 128-character area it is expanded into, 15 stay free for the file name.
inline constexpr std::size_t HOME_BIN_LIMIT = 113;

// What the search did, step by step, for a run to tell where it looked.
struct HomeMapSearch {
  std::unique_ptr<host::File> file;  // null when the search failed
  config::ConfigStatus status{};     // of the expansion of %KORVEL_HOME%\BIN\; code 0 when it expanded
  std::string home_bin;              // the expanded text, when it expanded
  std::string dos_path;              // the map's MS-DOS path; empty when the home is not usable
  std::string host_path;             // that path as the host tried it
  int error = 0;                     // the host's error number when it did not open
};

// Looks for the file named like `path` (its directory and drive play no
// part) in %KORVEL_HOME%\BIN\.
HomeMapSearch search_home_map(host::Host& host, std::string_view path);

// The file alone: null when the home is not known or the file does not open
// there.
std::unique_ptr<host::File> open_home_map(host::Host& host, std::string_view path);

}  // namespace tool

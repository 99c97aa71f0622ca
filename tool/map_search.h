// Where the map file is looked for: under its own name (KORVEL.MAP in the
// current directory), then in the BIN directory under the home directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool/symbol_table.h"

namespace tool {

// What the search came to, in lines for standard error.
struct MapSearch {
  bool loaded = false;
  // When it did not load: every place tried, in order, and why it was not
  // used.
  std::vector<std::string> explanation;
  // When it loaded and the caller asked for it: which file, from where, and
  // how many publics it holds.
  std::string found;
};

// Loads the "Publics by Value" listing of the map file named by the MS-DOS
// path; when that does not open, the map is looked for in the home
// directory. The table is empty when the map is found nowhere, has no
// listing or cannot be read. `describe_found` asks for the line that tells
// where a loaded map was found (for a map in the home directory it costs a
// second lookup of KORVEL_HOME).
MapSearch search_map(SymbolTable& table, host::Host& host, std::string_view path, bool describe_found = false);

// The same, with only whether it loaded.
bool load_map(SymbolTable& table, host::Host& host, std::string_view path);

}  // namespace tool

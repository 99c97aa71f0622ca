// The map search in words: where the map was found, or every place tried
// and why it was not used.
#pragma once

#include <string>
#include <vector>

#include "tool/symbols/map_search.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// "map file 'KORVEL.MAP' (in the current directory): 36 publics", for -v.
// For a map in the home directory the words name where KORVEL_HOME came
// from, as the search's expansion found it.
std::string describe_found_map(const MapSearch& search, const SymbolTable& table);

// Why no map loaded: one line for each place tried, in order.
std::vector<std::string> explain_map_failure(const MapSearch& search);

}  // namespace tool

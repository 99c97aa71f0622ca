// Where the map file is looked for: under its own name (KORVEL.MAP in the
// current directory), then in the BIN directory under the home directory.
#pragma once

#include <string_view>

#include "host/host.h"
#include "tool/symbol_table.h"

namespace tool {

// Loads the "Publics by Value" listing of the map file named by the MS-DOS
// path; when that does not open, the map is looked for in the home
// directory. False when the map is found nowhere, has no listing or cannot
// be read; the table is then empty.
bool load_map(SymbolTable& table, host::Host& host, std::string_view path);

}  // namespace tool

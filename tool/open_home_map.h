// The search for the map file in the BIN directory under the product's home
// directory, KORVEL_HOME, for when it is not in the current directory.
#pragma once

#include <memory>
#include <string_view>

#include "host/host.h"

namespace tool {

// Opens the file named like `path` (its directory and drive play no part) in
// %KORVEL_HOME%\BIN\. Null when the home is not known or the file does not
// open there.
std::unique_ptr<host::File> open_home_map(host::Host& host, std::string_view path);

}  // namespace tool

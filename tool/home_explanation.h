// The home directory in words: what KORVEL_HOME is and where its value comes
// from, and why the map was not found under it.
#pragma once

#include <string>

#include "host/host.h"
#include "tool/open_home_map.h"

namespace tool {

// "KORVEL_HOME is 'C:\SRV', from the environment": the value as expanded
// into the search and its origin.
std::string home_origin(host::Host& host, const HomeMapSearch& search);

// The line that tells why the search in the home directory found no map.
std::string explain_home_failure(host::Host& host, const HomeMapSearch& search);

}  // namespace tool

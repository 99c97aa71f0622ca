#include "tool/open_home_map.h"

namespace tool {

// The home-directory search needs the configuration service; until it is
// built, the map is looked for in the current directory only.
std::unique_ptr<host::File> open_home_map(host::Host&, std::string_view) { return nullptr; }

}  // namespace tool

#include "tool/map_search.h"

#include "tool/open_home_map.h"

namespace tool {

bool load_map(SymbolTable& table, host::Host& host, std::string_view path) {
  std::unique_ptr<host::File> file = host.open_dos_path(path).file;
  if (file == nullptr) file = open_home_map(host, path);
  if (file == nullptr) return false;
  return load_map_from(table, std::move(file));
}

}  // namespace tool

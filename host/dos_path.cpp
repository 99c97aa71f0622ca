/*
 * Strips the drive before swapping separators in an owned copy: C:A\B gives A/B.
 */
#include "host/dos_path.h"

#include <algorithm>

namespace host {

std::string map_dos_path_to_posix(std::string_view dos_path) {
  std::string mapped(without_drive(dos_path));
  std::replace(mapped.begin(), mapped.end(), '\\', '/');
  return mapped;
}

}  // namespace host

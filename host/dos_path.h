// MS-DOS paths that the program builds (KORVEL.MAP, the home directory's BIN,
// configuration items) carried over to a POSIX file system.
#pragma once

#include <string>
#include <string_view>

#include "host/ascii_case.h"

namespace host {

// Drops a leading drive letter and colon (every drive is the root of the file
// system) and turns every backslash into a slash: C:\KORVEL6 gives /KORVEL6,
// C:KORVEL6 the relative KORVEL6.
std::string map_dos_path_to_posix(std::string_view dos_path);

// The path without its leading drive letter and colon, if it has one.
constexpr std::string_view without_drive(std::string_view dos_path) {
  const bool has_drive = dos_path.size() >= 2 && dos_path[1] == ':' && is_ascii_letter(dos_path[0]);
  return has_drive ? dos_path.substr(2) : dos_path;
}

}  // namespace host

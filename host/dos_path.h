// MS-DOS paths that the program builds (KORVEL.MAP, the home directory's BIN,
// configuration items) carried over to a POSIX file system.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Drops a leading drive letter and colon (every drive is the root of the file
// system) and turns every backslash into a slash: C:\KORVEL6 gives /KORVEL6,
// C:KORVEL6 the relative KORVEL6.
std::string map_dos_path_to_posix(std::string_view dos_path);

// Whether two names are equal when the ASCII letters A-Z and a-z are folded;
// every other byte compares exactly.
bool equal_ignoring_ascii_case(std::string_view left, std::string_view right);

}  // namespace host

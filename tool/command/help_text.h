// What `tracesym --help` and `tracesym --version` print.
#pragma once

#include <string>
#include <string_view>

namespace tool {

// The usage line, the options, where the map is looked for and the exit
// statuses.
std::string_view help_text();

// "tracesym VERSION" and a line break.
std::string version_text();

}  // namespace tool

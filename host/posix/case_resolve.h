// Resolves the letter case of a POSIX path component by component, for
// paths built from MS-DOS names on a case-sensitive file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The existing path that matches `path` when each component that does not
// exist as written is matched against the directory's entries with the ASCII
// letters folded (among several such entries the first in byte order).
// Nothing when a component matches no entry.
std::optional<std::string> resolve_path_case(std::string_view path);

}  // namespace host

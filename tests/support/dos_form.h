// MS-DOS forms of host paths, for tests that hand tracesym the paths it
// builds itself (a home directory, configuration files).
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// Backslashes for slashes, and drive C in front of an absolute path that has
// no drive of its own (a POSIX one). A relative path stays relative.
std::string dos_form(const std::filesystem::path& path);

}  // namespace testing_support

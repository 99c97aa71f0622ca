// The fixture files under tests/fixtures, for the in-process and the
// end-to-end tests alike.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

std::filesystem::path fixtures_directory();

// The bytes of a fixture, by its path under tests/fixtures.
std::string fixture(std::string_view relative);

}  // namespace testing_support

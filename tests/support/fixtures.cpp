/*
 * Locates test data under a directory given by a macro and reads it through read_file.
 */
#include "tests/support/fixtures.h"

#include "tests/support/temp_dir.h"

namespace testing_support {

std::filesystem::path fixtures_directory() { return TRACESYM_FIXTURES; }

std::string fixture(std::string_view relative) { return read_file(fixtures_directory() / relative); }

}  // namespace testing_support

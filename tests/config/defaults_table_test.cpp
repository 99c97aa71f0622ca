/*
 * Compares the built-in defaults table row by row with an expected copy, then checks how
 * config::complete_config_name turns a shortened name into the full one inside the caller's
 * buffer. The result is the least number of characters that identifies the row, not a row number:
 * KORVEL_H and korvel_home both give 8. A result of 0 means that no row fits.
 */
#include "config/defaults_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/config/built_in_defaults.h"

namespace {

TEST(DefaultsTable, HoldsTheRowsOfTheFamilyInOrder) {
  const auto& expected = config_testing::BUILT_IN_DEFAULTS;
  const auto table = config::defaults_table();
  // Has to be an ASSERT: with a table longer than expected, the loop would index past the end of
  // expected.
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, expected[i].name) << "row " << i + 1;
    EXPECT_EQ(table[i].min_length, expected[i].min_length) << "row " << i + 1;
    EXPECT_EQ(table[i].default_value, expected[i].value) << "row " << i + 1;
  }
}

struct CompletionCase {
  std::string name;
  std::uint16_t result;
  std::string completed;  // what the buffer holds afterwards
  friend void PrintTo(const CompletionCase& c, std::ostream* out) { *out << "\"" << c.name << "\""; }
};

class CompleteConfigName : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompleteConfigName, TakesTheFirstRowThatFits) {
  const CompletionCase& c = GetParam();
  std::array<char, 26> buffer{};
  buffer.fill('#');
  // Copies the terminator too. A name of 25 characters puts it at index 25, outside the size
  // passed, and a longer name would overrun the buffer.
  std::memcpy(buffer.data(), c.name.c_str(), c.name.size() + 1);
  const std::array<char, 26> before = buffer;
  EXPECT_EQ(config::complete_config_name(buffer.data(), 25), c.result);
  EXPECT_STREQ(buffer.data(), c.completed.c_str());
  if (c.result == 0) {
    EXPECT_EQ(buffer, before);
  } else {
    // The rest of the buffer is filled with NULs; the place past size is not touched.
    for (std::size_t i = c.completed.size(); i < 25; ++i) EXPECT_EQ(buffer[i], '\0') << i;
    EXPECT_EQ(buffer[25], before[25]);
  }
}

// KORVEL_E is enough for KORVEL_ERROR, but KORVEL_EX fits neither that nor KORVEL_EXECUTABLE,
// which needs 10 characters. Letter case is ignored in the comparison, and a completed name comes
// out in capitals.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteConfigName,
    ::testing::Values(
        CompletionCase{"KORVEL_H", 8, "KORVEL_HOME"}, CompletionCase{"KORVEL_", 0, "KORVEL_"},
        CompletionCase{"korvel_home", 8, "KORVEL_HOME"}, CompletionCase{"KORVEL_D", 8, "KORVEL_DBS"},
        CompletionCase{"KORVEL_DE", 9, "KORVEL_DEBUG"}, CompletionCase{"I", 1, "IOR"}, CompletionCase{"IN", 0, "IN"},
        CompletionCase{"INT", 3, "INTERRUPT"}, CompletionCase{"KORVEL_E", 8, "KORVEL_ERROR"},
        CompletionCase{"KORVEL_EX", 0, "KORVEL_EX"}, CompletionCase{"KORVEL_EXE", 10, "KORVEL_EXECUTABLE"},
        CompletionCase{"KORVEL_OPENFIL", 0, "KORVEL_OPENFIL"}, CompletionCase{"KORVEL_OPENFILE", 15, "KORVEL_OPENFILE"},
        CompletionCase{"MISSING_CONFIG_ERROR", 9, "MISSING_CONFIG_ERROR"},
        CompletionCase{"missing_c", 9, "MISSING_CONFIG_ERROR"}, CompletionCase{"KORVEL_HOMEX", 0, "KORVEL_HOMEX"},
        CompletionCase{std::string(25, 'K'), 0, std::string(25, 'K')}, CompletionCase{"PATH", 0, "PATH"},
        CompletionCase{"", 0, ""}));

// The terminator counts towards the size: INTERRUPT in 6 places becomes INTER and a NUL, yet the
// result is still 3.
TEST(CompleteConfigName, CutsTheFullNameToTheBufferSize) {
  std::array<char, 8> buffer{};
  std::memcpy(buffer.data(), "KORVEL_H", 8);  // fills the buffer: no terminator within size
  std::array<char, 6> small{'I', 'N', 'T', '\0', 'x', 'x'};
  EXPECT_EQ(config::complete_config_name(small.data(), 6), 3);
  EXPECT_EQ(std::string(small.data(), 6), std::string("INTER\0", 6));
  EXPECT_EQ(config::complete_config_name(buffer.data(), 8), 8);  // text of 8 read without a terminator
  // The cut text no longer works as a short form: KORVEL_ alone gives 0 in the table above.
  EXPECT_EQ(std::string(buffer.data(), 8), std::string("KORVEL_\0", 8));
}

}  // namespace

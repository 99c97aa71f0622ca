/*
 * Feeds single configuration lines to config::parse_config_line and compares the result of 0 or 1,
 * the status, and the entry with its two qualifiers, name and value. A table of cases runs through
 * one parameterized test, and two plain tests cover what the status holds after a value that is
 * too long and after a success. The last tests step config::next_config_token through a line to
 * pin where tokens begin and end.
 */
#include "config/config_parse.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "config/config_text.h"

namespace {

using config::ConfigEntry;
using config::ConfigStatus;

// The four expected texts are compared only where result is not 0, so rows with result 0 leave
// them empty. GoogleTest finds PrintTo through the type and shows the label instead of raw bytes.
struct ParseCase {
  const char* label;
  std::string line;
  int result;
  std::string qualifier1;
  std::string qualifier2;
  std::string name;
  std::string value;
  friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.label; }
};

class ParseConfigLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseConfigLine, SplitsWordsAndValue) {
  const ParseCase& c = GetParam();
  // Starting from 7 proves that the call itself writes the 0 checked below, also for a line that
  // defines nothing: result 0 is no error.
  ConfigStatus status{7, 7, 7};
  ConfigEntry entry{};
  EXPECT_EQ(config::parse_config_line(status, c.line.c_str(), entry), c.result);
  EXPECT_EQ(status.code, 0);
  if (c.result == 0) return;
  EXPECT_EQ(config::text_of(entry.qualifier1), c.qualifier1);
  EXPECT_EQ(config::text_of(entry.qualifier2), c.qualifier2);
  EXPECT_EQ(config::text_of(entry.name), c.name);
  EXPECT_EQ(config::text_of(entry.value), c.value);
}

// A name may have 24 characters; a 25th makes the line give 0, in a qualifier as well. A value may
// have 255.
const std::string WORD_24(24, 'W');
const std::string WORD_25(25, 'W');
const std::string VALUE_255(255, 'v');

// The last word before the first equals sign is the name and those ahead of it are the qualifiers,
// so Q1 NAME = v leaves qualifier2 empty and a fourth word gives 0. Spaces and tabs are trimmed
// around a value but kept inside it, while CR, backspace and vertical tab count as ordinary
// characters. The labels become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseConfigLine,
    ::testing::Values(ParseCase{"empty", "", 0, "", "", "", ""}, ParseCase{"blanks_only", "  \t ", 0, "", "", "", ""},
                      ParseCase{"tab_space_lf", "\t \n", 0, "", "", "", ""},
                      ParseCase{"lf_only", "\n", 0, "", "", "", ""},
                      ParseCase{"plain", "NAME=value", 1, "", "", "NAME", "value"},
                      ParseCase{"blanks_everywhere", "  NAME \t=  two  words \t\n", 1, "", "", "NAME", "two  words"},
                      ParseCase{"one_qualifier", "Q1 NAME = v", 1, "Q1", "", "NAME", "v"},
                      ParseCase{"two_qualifiers", "Q1 Q2 NAME = v", 1, "Q1", "Q2", "NAME", "v"},
                      ParseCase{"four_words", "Q1 Q2 NAME EXTRA = v", 0, "", "", "", ""},
                      ParseCase{"empty_value_one_word", "NAME =", 0, "", "", "", ""},
                      ParseCase{"empty_value_two_words", "Q1 NAME=", 0, "", "", "", ""},
                      ParseCase{"empty_value_three_words", "Q1 Q2 NAME = \n", 0, "", "", "", ""},
                      ParseCase{"starts_with_equals", "= value", 0, "", "", "", ""},
                      ParseCase{"no_equals", "NAME value", 0, "", "", "", ""},
                      ParseCase{"word_ends_line", "NAME", 0, "", "", "", ""},
                      ParseCase{"equals_inside_value", "NAME = a = b", 1, "", "", "NAME", "a = b"},
                      ParseCase{"tab_inside_value", "NAME = a\tb", 1, "", "", "NAME", "a\tb"},
                      ParseCase{"equals_touching_words", "A=B", 1, "", "", "A", "B"},
                      ParseCase{"name_of_24", WORD_24 + "=x", 1, "", "", WORD_24, "x"},
                      ParseCase{"name_of_25", WORD_25 + "=x", 0, "", "", "", ""},
                      ParseCase{"qualifier_of_25", WORD_25 + " NAME=x", 0, "", "", "", ""},
                      ParseCase{"value_of_255", "N=" + VALUE_255, 1, "", "", "N", VALUE_255},
                      ParseCase{"number_sign_is_a_word", "# A = B", 1, "#", "", "A", "B"},
                      ParseCase{"words_without_equals", "# a comment line", 0, "", "", "", ""},
                      ParseCase{"cr_and_backspace_in_words", "N\rA\bME = x\r", 1, "", "", "N\rA\bME", "x\r"},
                      ParseCase{"vertical_tab_is_no_blank", "\vNAME = x", 1, "", "", "\vNAME", "x"},
                      ParseCase{"text_after_lf_ignored", "NAME = x\ny = z", 1, "", "", "NAME", "x"},
                      ParseCase{"case_kept", "Node1 korvel_Home = C:\\K6", 1, "Node1", "", "korvel_Home", "C:\\K6"},
                      ParseCase{"high_bytes_are_word_characters", "N\xe9=\xff", 1, "", "", "N\xe9", "\xff"}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

// Result 1 comes together with a non-zero code here, so a caller has to look at both. The
// qualifiers and the name still tell which setting the error belongs to.
TEST(ParseConfigLine, ValueOf256IsReportedWithEverythingButTheValue) {
  const std::string line = "Q1 Q2 NAME = " + std::string(256, 'v') + "\n";
  ConfigStatus status{0, 7, 7};
  ConfigEntry entry{};
  EXPECT_EQ(config::parse_config_line(status, line.c_str(), entry), 1);
  EXPECT_EQ(status.code, config::CONFIG_LOOKUP_ERROR);
  EXPECT_EQ(status.secondary, 0);
  EXPECT_EQ(status.detail, config::VALUE_TOO_LONG);
  EXPECT_EQ(config::text_of(entry.qualifier1), "Q1");
  EXPECT_EQ(config::text_of(entry.qualifier2), "Q2");
  EXPECT_EQ(config::text_of(entry.name), "NAME");
  EXPECT_EQ(config::text_of(entry.value), "");
}

// Only code is reset, from 9 to 0; the other two fields can be left from an earlier call and mean
// nothing while code is 0.
TEST(ParseConfigLine, SuccessLeavesSecondaryAndDetailAlone) {
  ConfigStatus status{9, 8, 7};
  ConfigEntry entry{};
  EXPECT_EQ(config::parse_config_line(status, "A=B", entry), 1);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(status.secondary, 8);
  EXPECT_EQ(status.detail, 7);
}

TEST(NextConfigToken, EqualsStandsAloneAndBlanksArePassedOver) {
  const char* const line = "  ab=c \t d\n";
  const char* rest = line;
  const char* start = nullptr;
  const char* end = nullptr;
  std::vector<std::string> tokens;
  while (*rest != '\n') {
    config::next_config_token(start, end, rest);
    tokens.emplace_back(start, end);
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"ab", "=", "c", "d"}));
  // Index 10 is the line feed: two blanks, ab=c at 2 to 5, three blanks, d at 9.
  EXPECT_EQ(rest, line + 10);
}

// Start equal to end is the sign that the line is used up, and rest stays on the NUL instead of
// passing it.
TEST(NextConfigToken, AtTheTerminatorGivesAnEmptyToken) {
  const char* const line = "  ";
  const char* rest = line;
  const char* start = nullptr;
  const char* end = nullptr;
  config::next_config_token(start, end, rest);
  EXPECT_EQ(start, line + 2);
  EXPECT_EQ(end, line + 2);
  EXPECT_EQ(rest, line + 2);
}

}  // namespace

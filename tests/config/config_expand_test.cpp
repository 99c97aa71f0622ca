/*
 * Tests config_expand, which replaces %NAME% references in a text pass after pass until a pass
 * replaces nothing. A table of cases drives one parameterized test that runs each expansion twice,
 * plain and observed, and wants the same status, length and bytes from both. The later tests look
 * at what the observers record: each reference with its pass and origin, whose error ended an
 * expansion, and the expansion of CONFIG_FILES inside a lookup. The environment is set before each
 * expansion, and a recorder is replaced before it serves a second one.
 */
#include "config/config_expand.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tests/config/config_fixture.h"

namespace {

using config::ConfigStatus;
using config_testing::ConfigTest;
using config_testing::expansion_error;
using config_testing::lookup_error;
using config_testing::setting;

constexpr int LITERAL = -1;  // text_length: the text's characters and its terminator

// One row of the table. A text_length other than LITERAL is passed on unchanged, so a case can cut
// its text short or claim more bytes than the characters take.
struct ExpandCase {
  const char* label;
  std::vector<std::string> environment;
  std::string text;
  int text_length;
  std::uint16_t maximum;
  ConfigStatus expected_status;
  std::string expected;  // the delivered text; ignored when the expansion fails
  // GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
  // bytes of the struct.
  friend void PrintTo(const ExpandCase& c, std::ostream* out) { *out << c.label; }
};

class ConfigExpand : public ConfigTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(ConfigExpand, ReplacesReferencesPassAfterPass) {
  const ExpandCase& c = GetParam();
  set_environment(c.environment);
  const auto text_length = static_cast<std::uint16_t>(c.text_length == LITERAL ? c.text.size() + 1 : c.text_length);
  // One byte more than the expansion is told of. It must still be '#' at the end, which shows a
  // write past maximum.
  std::vector<char> output(c.maximum + 1, '#');
  ConfigStatus status{};
  // Starts at a value that no case expects, so a length of 0 after a failure proves that the call
  // set it.
  std::uint16_t output_length = 99;
  config::config_expand(status, c.text.c_str(), text_length, output.data(), c.maximum, output_length);
  EXPECT_EQ(status, c.expected_status);
  // NOTHING_EXPANDED is an error status, yet the text is still delivered unchanged, so both
  // outcomes are checked as a delivery.
  const bool delivered = status.code == 0 || status == expansion_error(config::NOTHING_EXPANDED);
  if (delivered) {
    // Read as a C string, so this also depends on the terminator; the length checked next does not
    // count it.
    EXPECT_EQ(std::string(output.data()), c.expected);
    EXPECT_EQ(output_length, c.expected.size());
  } else {
    EXPECT_EQ(output_length, 0);
    // The whole buffer is compared, so even a partial result left behind by a failed expansion is
    // noticed.
    EXPECT_EQ(std::string(output.begin(), output.end()), std::string(c.maximum + 1, '#')) << "output touched";
  }
  EXPECT_EQ(output.back(), '#') << "written past maximum";

  // Observed, the expansion gives the same.
  std::vector<char> observed_output(c.maximum + 1, '#');
  ConfigStatus observed_status{};
  std::uint16_t observed_length = 99;
  config::ExpansionRecorder recorder;
  config::config_expand(observed_status, c.text.c_str(), text_length, observed_output.data(), c.maximum,
                        observed_length, recorder);
  EXPECT_EQ(observed_status, status);
  EXPECT_EQ(observed_length, output_length);
  EXPECT_EQ(observed_output, output);
  // For the recorder, a text without anything to replace is no failure, although its status is not
  // OK.
  EXPECT_EQ(recorder.failure() == config::ExpansionFailure::NONE, delivered);
}

// Variables V1 .. Vn, each referring to the next, the last one plain.
std::vector<std::string> chain(int count) {
  // chain(3) gives V1=%V2%, V2=%V3% and V3=end, so %V1% takes three replacing passes to become
  // "end".
  std::vector<std::string> strings;
  for (int i = 1; i <= count; ++i) {
    std::string string = "V";
    string += std::to_string(i);
    if (i < count) {
      string += "=%V";
      string += std::to_string(i + 1);
      string += '%';
    } else {
      string += "=end";
    }
    strings.push_back(string);
  }
  return strings;
}

const ConfigStatus OK{};
const ConfigStatus NOTHING = expansion_error(config::NOTHING_EXPANDED);
// The limit lies between two cases: chain_of_19 ends after 19 replacing passes, while chain_of_20
// would need a twentieth and is refused.
const ConfigStatus PASSES = expansion_error(config::TOO_MANY_PASSES);
// Stands for two limits. The result and its terminator must fit maximum: with 6, "12345" fits and
// "123456" does not. The text itself may hold at most 255 characters whatever the maximum: 250
// from a value and 5 more pass, 250 and 10 fail even with 512.
const ConfigStatus OVERFLOW = expansion_error(config::EXPANSION_OVERFLOW);

// Some cases rest on how percent signs pair up. In "%X%Y%" the second sign closes X and cannot
// also open Y, so one pass leaves "1Y%". In "%P%B%" the value %Q meets the rest, B%, and the next
// pass finds %QB%, which gives Z. Where a text_length is written out it may count the terminator:
// "%KORVEL_HOME%\BIN\" has 18 characters and is passed as 19. A length of 3 cuts "%X%abc" to its
// reference, and 0 makes the text empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigExpand,
    ::testing::Values(
        ExpandCase{"home_bin", {"KORVEL_HOME=C:\\SRV"}, "%KORVEL_HOME%\\BIN\\", 19, 128, OK, "C:\\SRV\\BIN\\"},
        ExpandCase{"home_from_default", {}, "%KORVEL_HOME%\\BIN\\", 19, 128, OK, "C:\\KORVEL6\\BIN\\"},
        ExpandCase{"nested_values", {"MYDIR=%MYROOT%\\X", "MYROOT=C:\\Y"}, "%MYDIR%", LITERAL, 256, OK, "C:\\Y\\X"},
        ExpandCase{"abbreviation", {"KORVEL_HOME=C:\\SRV"}, "%korvel_h%", LITERAL, 256, OK, "C:\\SRV"},
        ExpandCase{"defaults_refer_to_defaults", {}, "%KORVEL_ERROR%", LITERAL, 256, OK, "C:\\KORVEL6\\DBS"},
        ExpandCase{"self_reference", {"LOOP=%LOOP%"}, "%LOOP%", LITERAL, 256, PASSES, ""},
        ExpandCase{"chain_of_19", chain(19), "%V1%", LITERAL, 256, OK, "end"},
        ExpandCase{"chain_of_20", chain(20), "%V1%", LITERAL, 256, PASSES, ""},
        ExpandCase{"no_reference", {}, "50%", LITERAL, 256, NOTHING, "50%"},
        ExpandCase{"unknown_reference", {}, "%NOSUCHVAR%\\X", LITERAL, 256, NOTHING, "%NOSUCHVAR%\\X"},
        ExpandCase{"empty_name", {}, "%%", LITERAL, 256, NOTHING, "%%"},
        ExpandCase{"unknown_kept_beside_known", {"X=1"}, "%X%%NOSUCH%", LITERAL, 256, OK, "1%NOSUCH%"},
        ExpandCase{"adjacent_references", {"X=1", "Y=2"}, "%X%%Y%", LITERAL, 256, OK, "12"},
        ExpandCase{"closing_percent_opens_nothing", {"X=1", "Y=2"}, "%X%Y%", LITERAL, 256, OK, "1Y%"},
        ExpandCase{"reference_formed_across_a_value", {"P=%Q", "QB=Z"}, "%P%B%", LITERAL, 256, OK, "Z"},
        ExpandCase{"name_of_26_between_percents",
                   {},
                   "50% of the work, which was hard, 30% of it",
                   LITERAL,
                   256,
                   lookup_error(config::NAME_TOO_LONG),
                   ""},
        ExpandCase{"empty_text", {}, "", LITERAL, 256, NOTHING, ""},
        ExpandCase{"text_length_zero", {"X=1"}, "%X%", 0, 256, NOTHING, ""},
        ExpandCase{"text_length_cuts", {"X=1"}, "%X%abc", 3, 256, OK, "1"},
        ExpandCase{"fills_maximum", {"X=12345"}, "%X%", LITERAL, 6, OK, "12345"},
        ExpandCase{"one_past_maximum", {"X=123456"}, "%X%", LITERAL, 6, OVERFLOW, ""},
        ExpandCase{"maximum_zero", {}, "", LITERAL, 0, OVERFLOW, ""},
        ExpandCase{"text_of_255", {}, std::string(255, 't'), 255, 256, NOTHING, std::string(255, 't')},
        ExpandCase{"text_of_256_refused", {}, std::string(256, 't'), 300, 512, OVERFLOW, ""},
        ExpandCase{"value_builds_255",
                   {setting("X", 250, 'v')},
                   "%X%12345",
                   LITERAL,
                   256,
                   OK,
                   std::string(250, 'v').append("12345")},
        ExpandCase{"value_builds_past_255", {setting("X", 250, 'v')}, "%X%1234567890", LITERAL, 512, OVERFLOW, ""},
        ExpandCase{
            "unknown_reference_kept_past_255", {}, std::string("%NOSUCH%").append(248, 'x'), 300, 512, OVERFLOW, ""}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

TEST_F(ConfigTest, ExpansionKeepsTheLookupErrorAndLeavesOutputAlone) {
  set_environment({setting("BAD", 300, 'x')});
  // Seven marks and a terminator fill the 8 bytes. The "a" before the reference must not show up
  // here either, since a failed expansion delivers nothing.
  char output[8] = "#######";
  ConfigStatus status{};
  std::uint16_t length = 5;
  config::config_expand(status, "a%BAD%b", 8, output, 8, length);
  EXPECT_EQ(status, lookup_error(config::VALUE_TOO_LONG));
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(output, "#######");
}

// A reference as text: "PASS NAME=VALUE @ ORIGIN", or "PASS NAME not found".
std::string describe(const config::ExpandedReference& reference) {
  std::string text = std::to_string(reference.pass) + " " + reference.name;
  // Returns before the value and the origin are used, as a reference that was not found has
  // neither to show.
  if (!reference.found) return text + " not found";
  // Indexed by the value of SourceKind, so the order must follow that enumeration; a new source
  // there needs its word here.
  static const char* const SOURCES[] = {"other", "env", "file", "default"};
  return text + "=" + reference.value + " @ " + SOURCES[static_cast<int>(reference.origin.source)] + " " +
         std::to_string(reference.origin.number);
}

class ObservedExpansion : public ConfigTest {
 protected:
  // Gives back the status alone and drops the text, since these tests look at the recorder. The
  // recorder is not cleared here.
  ConfigStatus expand(const std::string& text) {
    std::array<char, 256> output{};
    std::uint16_t length = 0;
    ConfigStatus status{};
    config::config_expand(host_, status, text.c_str(), static_cast<std::uint16_t>(text.size() + 1), output.data(), 256,
                          length, recorder_);
    return status;
  }
  std::vector<std::string> references() const {
    std::vector<std::string> lines;
    for (const config::ExpandedReference& reference : recorder_.references()) lines.push_back(describe(reference));
    return lines;
  }

  config::ExpansionRecorder recorder_;
};

TEST_F(ObservedExpansion, EachReferenceWithItsPassValueAndOrigin) {
  set_environment({"MYDIR=%MYROOT%\\X", "MYROOT=C:\\Y"});
  host_.add_file(config_testing::DEFAULT_CONFIG_FILE, "FROMFILE = f\n");
  // Pass 1 leaves "%MYROOT%\X%NOSUCH%fS:" and pass 2 "C:\Y\X%NOSUCH%fS:". Pass 3 meets only the
  // unknown name, replaces nothing and ends the expansion, so NOSUCH is recorded three times.
  EXPECT_EQ(expand("%MYDIR%%NOSUCH%%FROMFILE%%LOCAL%"), OK);
  // Origin numbers count differently by source: from 0 for environment strings and rows of the
  // defaults table, where LOCAL is the fifth row and so 4, but from 1 for the lines of a file.
  EXPECT_EQ(references(),
            (std::vector<std::string>{"1 MYDIR=%MYROOT%\\X @ env 0", "1 NOSUCH not found", "1 FROMFILE=f @ file 1",
                                      "1 LOCAL=S: @ default 4", "2 MYROOT=C:\\Y @ env 1", "2 NOSUCH not found",
                                      "3 NOSUCH not found"}));
  EXPECT_EQ(recorder_.failure(), config::ExpansionFailure::NONE);
}

TEST_F(ObservedExpansion, WhoseErrorItWas) {
  set_environment({"LOOP=%LOOP%", setting("BIG", 200, 'b'), setting("BAD", 300, 'x')});
  EXPECT_EQ(expand("%LOOP%"), PASSES);
  EXPECT_EQ(recorder_.failure(), config::ExpansionFailure::PASSES);
  // LOOP yields itself each time, so there is one reference for each of the 20 passes made before
  // the expansion gives up.
  EXPECT_EQ(recorder_.references().size(), 20u);

  // A fresh recorder, so that the references and the failure of the expansion before do not mix
  // with the next.
  recorder_ = config::ExpansionRecorder();
  // Both lookups succeed, but 200 and 200 characters exceed the 255 that a text may hold, so the
  // text is at fault and not a reference.
  EXPECT_EQ(expand("%BIG%%BIG%"), OVERFLOW);
  EXPECT_EQ(recorder_.failure(), config::ExpansionFailure::TEXT_TOO_LONG);

  recorder_ = config::ExpansionRecorder();
  EXPECT_EQ(expand("a%BAD%b"), lookup_error(config::VALUE_TOO_LONG));
  EXPECT_EQ(recorder_.failure(), config::ExpansionFailure::REFERENCE);
  EXPECT_EQ(references(), (std::vector<std::string>{"1 BAD not found"}));
  // The lookup of the reference that failed, as its own observer saw it:
  // the line, and the length of its value.
  const auto& steps = recorder_.last_search().steps();
  // Stops the test here if there are fewer steps, because the subtraction in the index below would
  // wrap around.
  ASSERT_GE(steps.size(), 2u);
  const config::SearchStep& failed = steps[steps.size() - 2];
  EXPECT_EQ(failed.kind, config::SearchStep::Kind::MATCH);
  EXPECT_EQ(failed.use, config::MatchUse::FAILED);
  EXPECT_EQ(failed.length, 300u);
  EXPECT_EQ(failed.origin.source, config::SourceKind::ENVIRONMENT);
  // BAD is the third string of the environment, counted from 0.
  EXPECT_EQ(failed.origin.number, 2u);
}

// The expansion of CONFIG_FILES that the configuration-file source makes is
// observed through the observer of the lookup that reads the source.
TEST_F(ObservedExpansion, TheListOfFilesThroughTheLookupsObserver) {
  // LOCAL is not in this environment, so the lookup goes on to the configuration files and must
  // expand CONFIG_FILES first. HOME2 fails there, and that error ends the lookup of LOCAL before
  // its built-in default is reached.
  set_environment({"CONFIG_FILES=%HOME2%\\CONFIG.KOR", setting("HOME2", 335, 'h')});
  config::SearchRecorder search;
  ConfigStatus status{};
  config::ConfigEntry entry{};
  config::config_lookup_observed(host_, status, "", "", "LOCAL", entry, nullptr, nullptr, config::LOOKUP_FIRST, search);
  EXPECT_EQ(status, lookup_error(config::ENVIRONMENT_LINE_TOO_LONG));
  // Belongs to the search recorder, so it is valid only as long as that is.
  const config::ExpansionRecorder* const list = search.list_expansion_record();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->failure(), config::ExpansionFailure::REFERENCE);
  // CONFIG_FILES is itself recorded as the first reference, ahead of the HOME2 inside its value.
  ASSERT_EQ(list->references().size(), 2u);
  EXPECT_EQ(describe(list->references()[0]), "1 CONFIG_FILES=%HOME2%\\CONFIG.KOR @ env 0");
  EXPECT_EQ(list->references()[1].name, "HOME2");
  const auto& steps = list->last_search().steps();
  ASSERT_GE(steps.size(), 2u);
  // "HOME2=" takes 6 characters and the value 335, which makes 341; for a value that is too long,
  // as with BAD above, the length leaves out the name.
  EXPECT_EQ(steps[steps.size() - 2].length, 341u) << "the whole environment string";
}

}  // namespace

// The command line of korvel-config: which form, qualifiers and operand each
// command line gives, and the reason each unsound one is refused.
#include "korvel_config/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using korvel_config::Form;
using korvel_config::parse_options;

// The views borrow the characters of `arguments`, which at each call here outlives the comparison
// of the result; the vector of views itself is gone on return.
korvel_config::ParsedOptions parse(const std::vector<std::string>& arguments) {
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return parse_options(views);
}

// One accepted command line and what it must give. The rows below are brace-initialised, so they
// depend on the order of these members.
struct SoundCase {
  std::vector<std::string> arguments;
  Form form;
  std::vector<std::string> qualifiers;
  std::string operand;
};

// The rows pair the spellings of an option, so that the separate argument, the = form and the
// joined -qNODE1 must agree. Qualifiers are kept in the order given: -qNODE1 -q * --all X gives
// NODE1 and then *. An empty operand comes from --list as well as from --expand=, so only the form
// tells these apart.
TEST(Options, SoundCommandLines) {
  const std::vector<SoundCase> cases{
      {{"KORVEL_H"}, Form::VALUE, {}, "KORVEL_H"},
      {{"--origin", "KORVEL_H"}, Form::ORIGIN, {}, "KORVEL_H"},
      {{"--origin=KORVEL_H"}, Form::ORIGIN, {}, "KORVEL_H"},
      {{"--explain", "X"}, Form::EXPLAIN, {}, "X"},
      {{"--all", "*"}, Form::ALL, {}, "*"},
      {{"--expand", "%X%\\BIN"}, Form::EXPAND, {}, "%X%\\BIN"},
      // The option's argument is taken whatever it looks like.
      {{"--expand", "-q"}, Form::EXPAND, {}, "-q"},
      {{"--expand="}, Form::EXPAND, {}, ""},
      {{"--list"}, Form::LIST, {}, ""},
      {{"--files"}, Form::FILES, {}, ""},
      {{"--check"}, Form::CHECK, {}, ""},
      {{"-q", "NODE1", "X"}, Form::VALUE, {"NODE1"}, "X"},
      {{"-qNODE1", "-q", "*", "--all", "X"}, Form::ALL, {"NODE1", "*"}, "X"},
      {{"--qualifier=A", "--qualifier", "B", "--origin", "X"}, Form::ORIGIN, {"A", "B"}, "X"},
      {{"-q", "", "X"}, Form::VALUE, {""}, "X"},
      {{"--origin", "X", "-q", "A"}, Form::ORIGIN, {"A"}, "X"},
      {{"-q", "A", "--list"}, Form::LIST, {"A"}, ""},
      // "--" ends the options; a lone "-" is a name.
      {{"--", "-X"}, Form::VALUE, {}, "-X"},
      {{"-q", "A", "--", "--list"}, Form::VALUE, {"A"}, "--list"},
      {{"-"}, Form::VALUE, {}, "-"},
      // --help and --version answer whatever follows them.
      {{"--help", "--bogus"}, Form::HELP, {}, ""},
      {{"--list", "--version", "a", "b"}, Form::VERSION, {}, ""},
  };
  // Rows are checked with EXPECT, so a mismatch does not stop the later ones, and the arguments
  // are printed because the failing source line is the same for each row.
  for (const SoundCase& c : cases) {
    const auto parsed = parse(c.arguments);
    const std::string where = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.error, "") << where;
    EXPECT_EQ(parsed.options.form, c.form) << where;
    EXPECT_EQ(parsed.options.qualifiers, c.qualifiers) << where;
    EXPECT_EQ(parsed.options.operand, c.operand) << where;
  }
}

// The texts are compared whole, so a change of wording in the parser needs the same change here.
// Position decides some refusals: after the bare name X, -q and --help are unexpected arguments,
// whereas after --origin X the parser still accepts -q A, as the sound rows show. --bogus=1 is
// reported without its value.
TEST(Options, UnsoundCommandLinesSayWhy) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{}, "a NAME or an option is needed"},
      {{"-q", "A"}, "a NAME or an option is needed"},
      {{"-x"}, "unknown option '-x'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"--ORIGIN", "X"}, "unknown option '--ORIGIN'"},
      {{"--origin"}, "option --origin needs a NAME"},
      {{"--expand"}, "option --expand needs a TEXT"},
      {{"-q"}, "option -q needs a WORD"},
      {{"--qualifier"}, "option --qualifier needs a WORD"},
      {{"--list=x"}, "option --list takes no argument"},
      {{"--origin", "X", "--all", "Y"}, "--origin and --all cannot be used together"},
      {{"--list", "--files"}, "--list and --files cannot be used together"},
      {{"--origin", "X", "--origin", "Y"}, "--origin is given twice"},
      {{"X", "Y"}, "unexpected argument 'Y'"},
      {{"X", "-q", "A"}, "unexpected argument '-q'"},
      {{"--list", "X"}, "unexpected argument 'X'"},
      {{"X", "--help"}, "unexpected argument '--help'"},
      {{"--origin", "X", "Y"}, "unexpected argument 'Y'"},
      {{"-q", "A", "-q", "B", "-q", "C", "X"}, "at most two qualifiers (-q) can be given"},
      {{"-q", "A", "--expand", "%X%"}, "--expand takes no qualifiers: references are looked up without them"},
      {{"--files", "-q", "A"}, "--files takes no qualifiers: references are looked up without them"},
      {{"--check", "-q", "A"}, "--check takes no qualifiers: it checks every line"},
      {{"--check", "X"}, "unexpected argument 'X'"},
      {{"--source", "files", "X"}, "--source goes only with --all or --list"},
      {{"--source", "files", "--origin", "X"}, "--source goes only with --all or --list"},
      {{"--list", "--source", "file"}, "unknown source 'file': --source takes environment, files or defaults"},
      {{"--list", "--source"}, "option --source needs environment, files or defaults"},
      {{"--list", "--source=files", "--source=defaults"}, "--source is given twice"},
  };
  // Only the error is compared; what the options hold after a refusal is not pinned down here.
  for (const auto& [arguments, error] : cases) {
    EXPECT_EQ(parse(arguments).error, error) << ::testing::PrintToString(arguments);
  }
}

// Without --source the filter is EVERY. The option may stand before or after --all, and its value
// may be a separate argument or follow the =.
TEST(Options, SourceLimitsAllAndList) {
  using korvel_config::SourceFilter;
  const std::vector<std::pair<std::vector<std::string>, SourceFilter>> cases{
      {{"--all", "X"}, SourceFilter::EVERY},
      {{"--source", "environment", "--all", "X"}, SourceFilter::ENVIRONMENT},
      {{"--all", "X", "--source=files"}, SourceFilter::FILES},
      {{"--list", "--source", "defaults"}, SourceFilter::DEFAULTS},
  };
  for (const auto& [arguments, source] : cases) {
    const auto parsed = parse(arguments);
    // The line must be accepted as well, since the filter alone would not show a refusal.
    EXPECT_EQ(parsed.error, "") << ::testing::PrintToString(arguments);
    EXPECT_EQ(parsed.options.source, source) << ::testing::PrintToString(arguments);
  }
}

// The cut counts the dashes: 2 dashes and 38 of the x characters make the 40 that are shown, and
// the total is 2 + 10000 = 10002.
TEST(Options, AVeryLongArgumentIsCutInTheMessage) {
  const std::string long_option = "--" + std::string(10000, 'x');
  EXPECT_EQ(parse({long_option}).error, "unknown option '--" + std::string(38, 'x') + "...' (10002 characters)");
}

}  // namespace

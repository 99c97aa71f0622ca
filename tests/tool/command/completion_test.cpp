// The bash completion of tracesym offers only what the command line takes,
// and every option beyond the design's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/completion_script.h"
#include "tool/command/command_line.h"

namespace {

std::vector<std::string> offered_options() {
  return testing_support::words_after(testing_support::read_script(TRACESYM_COMPLETION), "local options='");
}

TEST(Completion, EveryOptionOfferedIsAccepted) {
  const std::vector<std::string> options = offered_options();
  ASSERT_FALSE(options.empty());
  for (const std::string& option : options) {
    if (option == "--help" || option == "--version") {
      // Asked for alone.
      const std::vector<std::string_view> alone{option};
      EXPECT_NE(tool::scan_command_line(alone).request, tool::LoneRequest::NONE) << option;
      continue;
    }
    // Each with what it takes after it, before a trace, as a person would
    // complete it.
    std::vector<std::string_view> arguments{option};
    if (option == "-o" || option == "-m" || option == "--map" || option == "-d" || option == "--output-dir") {
      arguments.push_back("PATH");
    }
    arguments.push_back("t.trc");
    const tool::CommandLine command = tool::scan_command_line(arguments);
    EXPECT_TRUE(command.ignored_options.empty()) << option;
    EXPECT_TRUE(command.ignored_words.empty()) << option;
    EXPECT_FALSE(command.usage_error) << option << ": " << command.usage_error.value_or("");
  }
  for (const std::string expected : {"-d", "--strict", "--lf", "--full-names", "--map", "--which-map"}) {
    EXPECT_NE(std::find(options.begin(), options.end(), expected), options.end()) << expected;
  }
}

}  // namespace

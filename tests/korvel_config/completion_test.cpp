// The bash completion of korvel-config offers what the command takes: every
// option it names is one that the command line accepts, and its names are
// those of the built-in table, in the table's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/defaults_table.h"
#include "korvel_config/options.h"
#include "tests/support/completion_script.h"

namespace {

using testing_support::words_after;

std::string completion_script() { return testing_support::read_script(KORVEL_CONFIG_COMPLETION); }

TEST(Completion, NamesAreThoseOfTheTable) {
  std::vector<std::string> table;
  for (const config::DefaultRow& row : config::defaults_table()) table.emplace_back(row.name);
  EXPECT_EQ(words_after(completion_script(), "local names='"), table);
}

TEST(Completion, EveryOptionOfferedIsAccepted) {
  const std::vector<std::string> options = words_after(completion_script(), "local options='");
  ASSERT_FALSE(options.empty());
  for (const std::string& option : options) {
    // Each with what it takes after it, as a person would complete it.
    std::vector<std::string_view> arguments{option};
    if (option == "-q" || option == "--qualifier") arguments.push_back("WORD");
    if (option == "--source") arguments.insert(arguments.end(), {"files", "--list"});
    if (option == "--origin" || option == "--explain" || option == "--all" || option == "--expand") {
      arguments.push_back("X");
    }
    if (option == "-q" || option == "--qualifier" || option == "--") arguments.push_back("NAME");
    EXPECT_EQ(korvel_config::parse_options(arguments).error, "") << option;
  }
  for (const std::string expected : {"--check", "--source", "--files", "--list"}) {
    EXPECT_NE(std::find(options.begin(), options.end(), expected), options.end()) << expected;
  }
}

}  // namespace

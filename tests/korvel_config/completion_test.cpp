// The bash completion of korvel-config offers what the command takes: every
// option it names is one that the command line accepts, and its names are
// those of the built-in table, in the table's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/defaults_table.h"
#include "korvel_config/options.h"

namespace {

std::string completion_script() {
  std::ifstream file(KORVEL_CONFIG_COMPLETION);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The words of the quoted list that follows `assignment` in the script.
std::vector<std::string> words_after(const std::string& script, const std::string& assignment) {
  const std::size_t start = script.find(assignment);
  if (start == std::string::npos) return {};
  const std::size_t end = script.find('\'', start + assignment.size());
  std::istringstream list(script.substr(start + assignment.size(), end - start - assignment.size()));
  std::vector<std::string> words;
  for (std::string word; list >> word;) words.push_back(word);
  return words;
}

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

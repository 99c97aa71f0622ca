// Reading a bash completion script in the tests of what it offers.
#pragma once

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::string read_script(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The words of the single-quoted list that follows `assignment` (such as
// "local options='") in the script; none when the script has no such line.
inline std::vector<std::string> words_after(const std::string& script, const std::string& assignment) {
  const std::size_t start = script.find(assignment);
  if (start == std::string::npos) return {};
  const std::size_t end = script.find('\'', start + assignment.size());
  std::istringstream list(script.substr(start + assignment.size(), end - start - assignment.size()));
  std::vector<std::string> words;
  for (std::string word; list >> word;) words.push_back(word);
  return words;
}

}  // namespace testing_support

// The environment as the C library holds it: an array of NAME=value strings
// ended by a null pointer.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace host {

// A sweep asks for the strings one after the other, so the count of strings
// is kept and only taken again when the index reaches it or the array has
// moved; walking the array from its start for every string would make a sweep
// quadratic in the size of the environment.
class CountedEnvironment {
 public:
  std::optional<std::string_view> string_at(char** strings, std::size_t index) {
    if (strings != counted_ || index >= count_) count(strings);
    if (index >= count_ || strings[index] == nullptr) return std::nullopt;
    return std::string_view(strings[index]);
  }

 private:
  void count(char** strings) {
    counted_ = strings;
    count_ = 0;
    while (strings != nullptr && strings[count_] != nullptr) ++count_;
  }

  char** counted_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace host

// Letter case as the MS-DOS names and the configuration service know it:
// only the ASCII letters A-Z and a-z are folded; every other byte compares
// exactly.
#pragma once

#include <algorithm>
#include <string_view>

namespace host {

constexpr bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char fold_ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool equal_ignoring_ascii_case(std::string_view left, std::string_view right) {
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
           return fold_ascii_upper(a) == fold_ascii_upper(b);
         });
}

constexpr bool begins_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() && equal_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace host

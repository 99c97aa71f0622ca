#include "host/dos_path.h"

#include <algorithm>

namespace host {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string map_dos_path_to_posix(std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':' && is_ascii_letter(dos_path[0])) dos_path.remove_prefix(2);
  std::string mapped(dos_path);
  std::replace(mapped.begin(), mapped.end(), '\\', '/');
  return mapped;
}

bool equal_ignoring_ascii_case(std::string_view left, std::string_view right) {
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) { return fold(a) == fold(b); });
}

}  // namespace host

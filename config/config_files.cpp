/*
 * Cuts a file list at its semicolons, builds the path tried inside a directory and judges the
 * missing-file setting, keeping no state between calls.
 */
#include "config/config_files.h"

#include "config/config_text.h"

namespace config {

namespace {

constexpr std::string_view DIRECTORY_FILE = "\\CONFIG.KOR";

}  // namespace

std::size_t item_end(std::string_view list) { return std::min(list.find(ITEM_SEPARATOR), list.size()); }

// The items are views into the caller's text, which must outlive them.
std::vector<std::string_view> config_file_items(std::string_view list) {
  std::vector<std::string_view> items;
  while (!list.empty()) {
    const std::size_t end = item_end(list);
    items.push_back(list.substr(0, end));
    // Skipping the separator as well makes "A;" one item, while "A;;B" gives "A", an empty item
    // and "B".
    list.remove_prefix(end == list.size() ? end : end + 1);
  }
  return items;
}

std::string directory_file_path(std::string_view item) {
  if (!item.empty() && item.back() == '\\') item.remove_suffix(1);
  return std::string(item) + std::string(DIRECTORY_FILE);
}

bool missing_config_is_error(std::string_view value) { return !value.empty() && fold_ascii_upper(value[0]) == 'T'; }

}  // namespace config

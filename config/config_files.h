// The rules of the list of configuration files, CONFIG_FILES: how it is cut
// into items, the name tried for an item that is a directory, and what
// MISSING_CONFIG_ERROR makes of an item that does not open. The
// configuration-file source follows them, and so does every program that
// shows what the source did.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace config {

inline constexpr char ITEM_SEPARATOR = ';';
inline constexpr std::string_view MISSING_CONFIG_ERROR_NAME = "MISSING_CONFIG_ERROR";

// Where the first item of the list ends: at its first ";", or at the end.
std::size_t item_end(std::string_view list);

// The items of a list, each exactly as written; a ";" at the end makes no
// empty last item, two in a row make an empty one.
std::vector<std::string_view> config_file_items(std::string_view list);

// The name tried for an item that does not open as a file: the CONFIG.KOR
// in it (one trailing backslash of the item is not doubled).
std::string directory_file_path(std::string_view item);

// Whether this value of MISSING_CONFIG_ERROR makes an item that does not
// open an error: it begins with T or t.
bool missing_config_is_error(std::string_view value);

}  // namespace config

/*
 * Finds a map file and loads it into the symbol table, recording each step in the returned
 * MapSearch. load_map tries the path as given and turns to open_home_map only when that does not
 * open; the file from either place then goes to the same loader. A failed step leaves the later
 * fields at their defaults, so the filled ones show how far the search came.
 */
#include "tool/symbols/map_search.h"

#include <array>
#include <string>

#include "config/config_expand.h"
#include "host/dos_path.h"

namespace tool {

namespace {

constexpr std::string_view HOME_BIN = "%KORVEL_HOME%\\BIN\\";
// The expansion takes the length of a literal with its terminator.
constexpr auto HOME_BIN_LENGTH = static_cast<std::uint16_t>(HOME_BIN.size() + 1);
constexpr std::size_t EXPANDED_CAPACITY = 128;
static_assert(HOME_BIN_LIMIT < EXPANDED_CAPACITY);
constexpr std::size_t NAME_LIMIT = 8;
constexpr std::size_t EXTENSION_LIMIT = 4;  // the dot and three letters

// The file name of an MS-DOS path cut to 8.3: the drive and the directory
// play no part.
std::string short_file_name(std::string_view path) {
  // The extension starts at the last dot of the file name: C:\MAPS\LONGFILENAME.LISTING becomes
  // LONGFILE.LIS. Without a dot the whole name is cut to eight characters.
  path = host::without_drive(path);
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string_view::npos) path.remove_prefix(separator + 1);
  const std::size_t dot = path.rfind('.');
  const std::string_view name = path.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : path.substr(dot);
  return std::string(name.substr(0, NAME_LIMIT)) + std::string(extension.substr(0, EXTENSION_LIMIT));
}

}  // namespace

HomeMapSearch open_home_map(host::Host& host, std::string_view path) {
  HomeMapSearch search;
  std::array<char, EXPANDED_CAPACITY> expanded{};
  std::uint16_t length = 0;
  config::config_expand(host, search.status, HOME_BIN.data(), HOME_BIN_LENGTH, expanded.data(), EXPANDED_CAPACITY,
                        length, search.expansion);
  if (search.status.code != 0) return search;
  search.home_bin.assign(expanded.data(), length);
  // home_bin stays filled for the caller, but dos_path stays empty and nothing is opened. At the
  // limit, 113 characters and a 12-character file name make 125, which fits in 128.
  if (length > HOME_BIN_LIMIT) return search;
  search.dos_path = search.home_bin + short_file_name(path);
  host::DosPathOpen opened = host.open_dos_path(search.dos_path);
  search.file = std::move(opened.file);
  search.host_path = std::move(opened.host_path);
  search.error = opened.error;
  return search;
}

MapSearch load_map(SymbolTable& table, host::Host& host, std::string_view path, SymbolNames names) {
  MapSearch search;
  host::DosPathOpen here = host.open_dos_path(path);
  search.current_host_path = here.host_path;
  search.current_error = here.error;
  std::unique_ptr<host::File> found = std::move(here.file);
  if (found != nullptr) {
    search.place = MapPlace::CURRENT_DIRECTORY;
    search.host_path = search.current_host_path;
  } else {
    search.home = open_home_map(host, path);
    // Ownership of the open file moves out, so home->file is null even after a successful search;
    // place tells the two cases apart.
    found = std::move(search.home->file);
    if (found != nullptr) {
      search.place = MapPlace::HOME_DIRECTORY;
      search.host_path = search.home->host_path;
    }
  }
  if (found == nullptr) {
    // Without a file the loader never runs, so the old entries are cleared here.
    free_symbols(table);
    return search;
  }
  search.load = load_map_from(table, std::move(found), names);
  return search;
}

}  // namespace tool

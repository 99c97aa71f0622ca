/*
 * Turns the result of a home-directory search into text for the user. The failure line is chosen
 * by testing the search's fields in the order its steps fill them: the expansion, the path made
 * from it, then the opening of the file.
 */
#include "tool/home_explanation.h"

#include "tool/diagnostics.h"

namespace tool {

namespace {

constexpr std::string_view BIN_SUFFIX = "\\BIN\\";

// The home as the search used it: the expanded text without its \BIN\.
std::string expanded_home(const HomeMapSearch& search) {
  std::string_view home = search.home_bin;
  if (home.ends_with(BIN_SUFFIX)) home.remove_suffix(BIN_SUFFIX.size());
  return std::string(home);
}

std::string expansion_failure(const HomeMapSearch& search) {
  return "configuration error " + std::to_string(search.status.code) + "/" + std::to_string(search.status.detail);
}

}  // namespace

std::string home_origin(host::Host&, const HomeMapSearch& search) {
  return "KORVEL_HOME is " + quoted(expanded_home(search));
}

std::string explain_home_failure(host::Host& host, const HomeMapSearch& search) {
  // This comes first because home_bin holds a text only after a successful expansion, and both
  // later lines quote it.
  if (search.status.code != 0) {
    return diagnostic("no map looked for in the home directory: %KORVEL_HOME%\\BIN\\ does not expand: " +
                      expansion_failure(search));
  }
  if (search.dos_path.empty()) {
    return diagnostic("no map looked for in the home directory: %KORVEL_HOME%\\BIN\\ expands to " +
                      quoted(search.home_bin) + ", " + std::to_string(search.home_bin.size()) +
                      " characters, over the limit of " + std::to_string(HOME_BIN_LIMIT) + " (" +
                      home_origin(host, search) + ")");
  }
  return cannot("open map file",
                quoted(search.host_path) + " in the home directory (" + home_origin(host, search) + ")", search.error);
}

}  // namespace tool

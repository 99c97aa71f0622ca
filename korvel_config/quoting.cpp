/*
 * Shows an argument of up to 40 bytes whole; from 41 on, the full length follows the cut.
 */
#include "korvel_config/quoting.h"

namespace korvel_config {

std::string quoted_argument(std::string_view argument) {
  constexpr std::size_t SHOWN = 40;
  if (argument.size() <= SHOWN) return "'" + std::string(argument) + "'";
  return "'" + std::string(argument.substr(0, SHOWN)) + "...' (" + std::to_string(argument.size()) + " characters)";
}

}  // namespace korvel_config

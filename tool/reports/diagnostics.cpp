/*
 * Builds diagnostic lines as strings and writes none; cannot() gets its prefix from diagnostic().
 */
#include "tool/reports/diagnostics.h"

#include "host/host.h"
#include "host/printable.h"

namespace tool {

std::string diagnostic(std::string_view text) { return "tracesym: " + std::string(text); }

std::string quoted(std::string_view text) { return "'" + host::printable(text) + "'"; }

std::string cannot(std::string_view action, std::string_view name, int error) {
  // The name goes in unchanged, so a caller quotes an outside path first.
  std::string line = diagnostic("cannot " + std::string(action) + " " + std::string(name));
  if (error != 0) line += ": " + host::error_text(error);
  return line;
}

}  // namespace tool

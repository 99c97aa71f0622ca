// The interface of a source of configuration lines, the state a source keeps
// during one sweep, and the fixed order in which lookups read the sources.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "config/config_entry.h"
#include "config/config_status.h"
#include "host/text_reader.h"

namespace config {

// Capacity of the line buffer that the lookup engine passes, terminator
// included.
inline constexpr std::uint16_t LINE_SIZE = 331;

// Capacity of the expanded CONFIG_FILES list, terminator included.
inline constexpr std::size_t FILE_LIST_SIZE = 256;

struct EnvironmentSourceState {
  std::size_t next_string;  // index of the next environment string
};

struct ConfigFileSourceState {
  std::unique_ptr<host::TextReader> file;  // the file being read, or none
  bool list_made;                          // false until CONFIG_FILES has been expanded
  std::uint16_t item;                      // start of the current item in list
  std::uint16_t scan;                      // where the search for the next item goes on
  std::array<char, FILE_LIST_SIZE> list;   // the expanded list, cut into items in place
  ConfigEntry missing_entry;               // the answer for MISSING_CONFIG_ERROR
};

struct DefaultsSourceState {
  std::uint16_t rows_delivered;
};

// The state of one sweep of one source. The lookup call owns it and
// value-initialises it (all zero: the source has not started) before the
// sweep's first call, so nested sweeps never share a reading position.
struct SourceContext {
  EnvironmentSourceState environment;
  ConfigFileSourceState config_file;
  DefaultsSourceState defaults;
};

// A source of configuration lines. With close 0 it writes the next line, at
// most length - 1 characters and a NUL, into line and returns 1, or returns 0
// when it has no more lines. With close 1 (line null, length 0) it releases
// what it holds; the result is of no use. An error in status that comes with
// result 1 belongs to that line; one that comes with result 0 fails the
// lookup.
using ConfigSource = std::uint16_t (*)(SourceContext& context, ConfigStatus& status, char* line, std::uint16_t length,
                                       std::int16_t close);

// The process environment, one string NAME=value per line, in its order.
std::uint16_t environment_source(SourceContext& context, ConfigStatus& status, char* line, std::uint16_t length,
                                 std::int16_t close);

// The lines of the configuration files that CONFIG_FILES lists.
std::uint16_t config_file_source(SourceContext& context, ConfigStatus& status, char* line, std::uint16_t length,
                                 std::int16_t close);

// The built-in defaults, one row of the defaults table per line.
std::uint16_t defaults_source(SourceContext& context, ConfigStatus& status, char* line, std::uint16_t length,
                              std::int16_t close);

// The precedence of the service: environment, configuration files, defaults.
inline constexpr std::array<ConfigSource, 3> SOURCE_TABLE{environment_source, config_file_source, defaults_source};

}  // namespace config

// The interface of a source of configuration lines, the state of one sweep,
// and the fixed order in which lookups read the sources.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "config/config_entry.h"
#include "config/config_limits.h"
#include "config/config_origin.h"
#include "config/config_status.h"

namespace config {

struct ConfigFileSweep;  // the configuration-file source's state, kept with the source
struct ConfigFileSweepDeleter {
  void operator()(ConfigFileSweep* sweep) const;
};

// The state of one sweep of one source. The lookup call owns it and
// value-initialises it (all zero: the source has not started) before the
// sweep's first call, so nested sweeps never share a reading position. Each
// source keeps its own part; the engine reads only what tells the origin of
// the line just delivered.
struct SourceContext {
  std::size_t next_string;                                               // environment: index of the next string
  std::uint16_t rows_delivered;                                          // defaults: rows delivered so far
  std::unique_ptr<ConfigFileSweep, ConfigFileSweepDeleter> config_file;  // made at the source's first call
  SourceKind delivered_from;                                             // the source of the line just delivered,
  std::size_t delivered_number;                                          // and its number (see LineOrigin::number)
  std::size_t delivered_length;  // environment: the length of the string delivered, before it was cut
  LookupObserver* observer;      // the observer of the lookup that runs the sweep, or null
};

// The origin of the line that the sweep's source delivered last (defined
// with the configuration-file source, whose state it reads for a file line).
LineOrigin origin_of_last_line(const SourceContext& context);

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

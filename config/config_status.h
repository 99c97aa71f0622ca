// The status record through which every operation of the configuration
// service reports failure, and the complete table of its error codes.
#pragma once

#include <cstdint>

namespace config {

// Filled by the callee, owned by the caller. code 0 means success; an error
// writes all three fields (secondary is always 0). After a success,
// secondary and detail may still hold an earlier failure.
struct ConfigStatus {
  std::uint16_t code;
  std::uint16_t secondary;
  std::uint16_t detail;
};

// Classes of failure (code).
inline constexpr std::uint16_t CONFIG_EXPANSION_ERROR = 9202;
inline constexpr std::uint16_t CONFIG_LOOKUP_ERROR = 9241;

// Conditions (detail).
inline constexpr std::uint16_t TOO_MANY_PASSES = 1000;
inline constexpr std::uint16_t EXPANSION_OVERFLOW = 1002;
inline constexpr std::uint16_t NAME_TOO_LONG = 1003;
inline constexpr std::uint16_t ENVIRONMENT_LINE_TOO_LONG = 1004;
inline constexpr std::uint16_t VALUE_TOO_LONG = 1005;
inline constexpr std::uint16_t NOTHING_EXPANDED = 1006;
inline constexpr std::uint16_t CONFIG_FILE_MISSING = 1008;
inline constexpr std::uint16_t OUT_OF_MEMORY = 1048;
inline constexpr std::uint16_t DEFAULT_LINE_TOO_LONG = 1049;

// Writes an error: the class, secondary 0 and the condition.
inline void report_error(ConfigStatus& status, std::uint16_t code, std::uint16_t detail) {
  status = ConfigStatus{code, 0, detail};
}

}  // namespace config

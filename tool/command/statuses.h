// The exit statuses of tracesym: the design's 0, 4 and 8, and those of the
// options beyond its command line.
#pragma once

namespace tool {

inline constexpr int STATUS_SUCCESS = 0;
// --strict: the output was written, but its names cannot be trusted.
inline constexpr int STATUS_STRICT = 1;
// A usage error of an option beyond the design's command line.
inline constexpr int STATUS_USAGE = 2;
inline constexpr int STATUS_NO_TRACE_FILE = 4;
inline constexpr int STATUS_FAILED = 8;

}  // namespace tool

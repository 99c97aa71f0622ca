// The types that every part of korvel-config shares: what a form is asked
// (the request) and what it gives back (the outcome, with its exit status).
#pragma once

#include <string>

namespace korvel_config {

// Exit statuses.
inline constexpr int STATUS_FOUND = 0;
inline constexpr int STATUS_NOT_FOUND = 1;
inline constexpr int STATUS_USAGE = 2;
inline constexpr int STATUS_CONFIG_ERROR = 3;
inline constexpr int STATUS_WRITE_FAILED = 4;

// What the person asked about: the qualifiers and the name (or text) as
// typed.
struct Request {
  std::string qualifier1;
  std::string qualifier2;
  std::string name;
};

// The lines of which source --all and --list show (--source).
enum class SourceFilter {
  EVERY,
  ENVIRONMENT,
  FILES,
  DEFAULTS,
};

struct Outcome {
  int status = STATUS_FOUND;
  std::string output;  // for standard output, one record a line
  std::string errors;  // for standard error: lines beginning "korvel-config: "
};

}  // namespace korvel_config

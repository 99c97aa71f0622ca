// What a run of tracesym comes to, for the entry to print and return.
#pragma once

#include <string>
#include <vector>

namespace tool {

struct RunOutcome {
  int status = 0;
  std::string message;             // empty when there is nothing to say
  bool to_standard_error = false;  // for the failures that standard output may share
  // Why the run failed, for standard error after the message: whole lines
  // without their line breaks.
  std::vector<std::string> explanation;
};

}  // namespace tool

// The forms of korvel-config, each a function from the request to the
// outcome. The configuration service reads the host of the run.
#pragma once

#include <string>

#include "korvel_config/korvel_config_run.h"

namespace korvel_config {

// What the person asked about: the qualifiers and the name (or text) as
// typed.
struct Request {
  std::string qualifier1;
  std::string qualifier2;
  std::string name;
};

Outcome show_value(const Request& request);
Outcome show_origin(const Request& request);
Outcome show_explanation(const Request& request);
Outcome show_all(const Request& request);
Outcome show_expansion(const Request& request);
Outcome show_list(const Request& request);
Outcome show_files();

}  // namespace korvel_config

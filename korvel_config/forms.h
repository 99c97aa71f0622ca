// The forms of korvel-config, each a function from the request to the
// outcome. The configuration service reads the host of the run.
#pragma once

#include "korvel_config/request.h"

namespace korvel_config {

Outcome show_value(const Request& request);
Outcome show_origin(const Request& request);
Outcome show_explanation(const Request& request);
Outcome show_all(const Request& request, SourceFilter source);
Outcome show_expansion(const Request& request);
Outcome show_list(const Request& request, SourceFilter source);
Outcome show_files();
Outcome show_check();

}  // namespace korvel_config

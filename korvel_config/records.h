// The lines that korvel-config prints: records on standard output, messages
// on standard error.
#pragma once

#include <string>
#include <string_view>

#include "config/config_entry.h"
#include "config/config_status.h"
#include "korvel_config/forms.h"
#include "korvel_config/korvel_config_run.h"

namespace korvel_config {

// The name that the service makes of a name as typed: the full name of the
// row of the defaults table that it abbreviates, else the name itself.
std::string full_name(std::string_view name);

// An entry as a configuration line that would set it: the qualifiers, the
// full name, "=", the value.
std::string entry_record(const config::ConfigEntry& entry);
// A variable of the table that nothing sets.
std::string unset_record(std::string_view name);
// A variable whose lookup failed.
std::string error_record(std::string_view name, const config::ConfigStatus& status);

// Outcomes that end a form with a message.
Outcome configuration_error(const config::ConfigStatus& status);
Outcome not_found(const Request& request);
Outcome usage_error(std::string_view text);

}  // namespace korvel_config

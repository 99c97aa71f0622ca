// What an error of the configuration service means, said for a person: the
// service's name and numbers of the error, then what it is about and why,
// from what the search or the expansion saw.
#pragma once

#include <string>

#include "config/config_origin.h"
#include "config/config_status.h"
#include "korvel_config/request.h"
#include "korvel_config/search.h"

namespace korvel_config {

// The error that ended a search for the request.
std::string describe_failure(const SearchFacts& facts, const Request& request);

// The error that ended the expansion of the request's text.
std::string describe_expansion_failure(const config::ConfigStatus& status, const config::ExpansionRecorder& expansion,
                                       const Request& request);

// An item as written; in quotes when blanks around it or its length would
// not show plainly.
std::string shown_item(std::string_view item);

}  // namespace korvel_config

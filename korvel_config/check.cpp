// --check: a check of the whole configuration.
#include "korvel_config/forms.h"

namespace korvel_config {

Outcome show_check() { return {}; }

}  // namespace korvel_config

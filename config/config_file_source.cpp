#include "config/config_source.h"

namespace config {

// Configuration files are not read yet: the source has no lines.
std::uint16_t config_file_source(SourceContext&, ConfigStatus& status, char*, std::uint16_t, std::int16_t) {
  status.code = 0;
  return 0;
}

}  // namespace config

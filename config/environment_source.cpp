#include <algorithm>
#include <optional>
#include <string_view>

#include "config/config_source.h"
#include "config/lookup_state.h"

namespace config {

std::uint16_t environment_source(SourceContext& context, ConfigStatus& status, char* line, std::uint16_t length,
                                 std::int16_t close) {
  status.code = 0;
  if (close == 1) return 0;
  auto& position = context.environment.next_string;
  // An empty string ends the environment as it ends the block on MS-DOS; the
  // position stays, so every later call of the sweep returns 0 too.
  const std::optional<std::string_view> string = config_host().environment_string(position);
  if (!string || string->empty()) return 0;
  if (string->size() >= length) report_error(status, CONFIG_LOOKUP_ERROR, ENVIRONMENT_LINE_TOO_LONG);
  if (length > 0) {
    const std::size_t count = std::min<std::size_t>(string->size(), length - 1);
    std::copy_n(string->begin(), count, line);
    line[count] = '\0';
  }
  ++position;
  return 1;
}

}  // namespace config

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
  auto& position = context.next_string;
  // The host's list ends the environment; the position stays, so every later
  // call of the sweep returns 0 too. An empty string, which a POSIX
  // environment may hold anywhere, is delivered as an empty line that no
  // lookup matches, so that it hides none of the strings after it.
  const std::optional<std::string_view> string = lookup_host().environment_string(position);
  if (!string) return 0;
  if (string->size() >= length) report_error(status, CONFIG_LOOKUP_ERROR, ENVIRONMENT_LINE_TOO_LONG);
  if (length > 0) {
    const std::size_t count = std::min<std::size_t>(string->size(), length - 1);
    std::copy_n(string->begin(), count, line);
    line[count] = '\0';
  }
  context.delivered_from = SourceKind::ENVIRONMENT;
  context.delivered_number = position++;
  context.delivered_length = string->size();
  return 1;
}

}  // namespace config

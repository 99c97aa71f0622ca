#include <algorithm>
#include <optional>
#include <string_view>

#include "config/config_source.h"
#include "config/defaults_table.h"
#include "config/lookup_state.h"

namespace config {

namespace {

constexpr int LAST_DRIVE = 26;  // Z

// The letter of the current drive; nothing when the host names no drive
// from A to Z (on Windows a current directory on a network path has none).
std::optional<char> current_drive_letter() {
  const int drive = lookup_host().current_drive();
  if (drive < 1 || drive > LAST_DRIVE) return std::nullopt;
  return static_cast<char>('A' + (drive - 1));
}

bool is_drive_form(std::string_view value) { return value.size() >= 2 && value[0] == 'd' && value[1] == ':'; }

}  // namespace

// Unlike the other sources this one leaves status alone unless it reports
// an error.
std::uint16_t defaults_source(SourceContext& context, ConfigStatus& status, char* line, std::uint16_t length,
                              std::int16_t close) {
  if (close == 1) return 0;
  auto& count = context.rows_delivered;
  const auto table = defaults_table();
  if (count >= table.size()) return 0;
  const DefaultRow& row = table[count];
  if (row.name.size() + row.default_value.size() + 3 > length) {
    report_error(status, CONFIG_LOOKUP_ERROR, DEFAULT_LINE_TOO_LONG);
    return 0;
  }
  // Plain form "NAME= value"; in the drive form the drive letter takes the
  // place of the space and replaces the d of "d:". Without a letter the
  // value keeps no drive at all: \KORVEL6 is the root of the current drive,
  // whichever it is.
  char* end = std::copy(row.name.begin(), row.name.end(), line);
  *end++ = '=';
  if (is_drive_form(row.default_value)) {
    const std::optional<char> letter = current_drive_letter();
    if (letter) *end++ = *letter;
    end = std::copy(row.default_value.begin() + (letter ? 1 : 2), row.default_value.end(), end);
  } else {
    *end++ = ' ';
    end = std::copy(row.default_value.begin(), row.default_value.end(), end);
  }
  *end = '\0';
  context.delivered_from = SourceKind::DEFAULTS;
  context.delivered_number = count++;
  return 1;
}

}  // namespace config

/*
 * Supplies the built-in configuration rows and expands abbreviated names against them. Both
 * operations read one constant table, so the span handed out stays valid for the whole run. Row
 * order counts: completion takes the first row that fits.
 */
#include "config/defaults_table.h"

#include <algorithm>
#include <array>

#include "config/config_text.h"

namespace config {

namespace {

// The minimum lengths keep names with a common start apart: KORVEL_D (8 characters) gives
// KORVEL_DBS, because KORVEL_DEBUG needs 9.
constexpr std::array<DefaultRow, 24> DEFAULTS_TABLE{{
    {"KORVEL_HOME", 8, "d:\\KORVEL6"},
    {"CONFIG_FILES", 4, "%KORVEL_HOME%\\CONFIG.KOR"},
    {"UTILITY_MSG", 4, "%KORVEL_HOME%\\%KORVEL_DBS%"},
    {"USERNAME", 4, ""},
    {"LOCAL", 3, "S:"},
    {"REMOTE", 3, "A:"},
    {"KORVEL_TIO", 8, "VIDEO"},
    {"KORVEL_SPOOLER", 8, "PRINT "},
    {"KORVEL_DEBUG", 9, ""},
    {"INTERRUPT", 3, "99"},
    {"DYNAMIC_MEMORY", 3, "-1"},
    {"ASYNC_MEMORY", 3, "12"},
    {"SOC_MEMORY", 3, "12"},
    {"3270_MEMORY", 3, "12"},
    {"KORVEL_DBS", 8, "DBS"},
    {"KORVEL_ERROR", 8, "%KORVEL_HOME%\\%KORVEL_DBS%"},
    {"NOIOR", 3, ""},
    {"IOR", 1, "WARMSTART"},
    {"XMMITR", 3, "100"},
    {"KORVEL_EXECUTABLE", 10, "KORVEL6.EXE"},
    {"KORVEL_PRIORITY", 10, "DEF:0"},
    {"KORVEL_ARCH_COMMAND", 10, "CMD.EXE /C KOR_ARCH.CMD"},
    {"MISSING_CONFIG_ERROR", 9, "TRUE"},
    {"KORVEL_OPENFILE", 15, "64"},
}};

bool row_fits(const DefaultRow& row, std::string_view text) {
  return begins_with_ignoring_ascii_case(row.name, text) && text.size() >= row.min_length;
}

}  // namespace

std::span<const DefaultRow> defaults_table() { return DEFAULTS_TABLE; }

std::uint16_t complete_config_name(char* name, std::uint16_t size) {
  const std::string_view text(name, static_cast<std::size_t>(std::find(name, name + size, '\0') - name));
  const auto row = std::find_if(DEFAULTS_TABLE.begin(), DEFAULTS_TABLE.end(),
                                [&](const DefaultRow& candidate) { return row_fits(candidate, text); });
  // An empty name, or a size of 0, always ends here, since every min_length is at least 1; the
  // size - 1 below therefore cannot wrap.
  if (row == DEFAULTS_TABLE.end()) return 0;
  // The full name, the rest of the buffer filled with NULs, the last place
  // always a NUL.
  std::fill_n(name, size, '\0');
  // A full name of size characters or more fills the buffer, so the last character copied gives
  // way to the NUL.
  std::copy_n(row->name.begin(), std::min<std::size_t>(row->name.size(), size), name);
  name[size - 1] = '\0';
  return row->min_length;
}

}  // namespace config

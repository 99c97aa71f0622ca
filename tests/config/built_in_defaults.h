// The built-in defaults of the product family, row by row, written out once
// for the tests: the table itself and the source that delivers it are both
// checked against these rows.
#pragma once

#include <cstdint>

namespace config_testing {

struct DefaultRow {
  const char* name;
  std::uint16_t min_length;  // the shortest abbreviation that names the row
  const char* value;
};

inline constexpr DefaultRow BUILT_IN_DEFAULTS[] = {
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
};

}  // namespace config_testing

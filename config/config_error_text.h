// The names and meanings of the service's errors, for the programs that
// explain a failure to a person.
#pragma once

#include <string>
#include <string_view>

#include "config/config_origin.h"
#include "config/config_status.h"

namespace config {

// The error's name, such as "CONFIG_FILE_MISSING"; empty for success and for
// numbers that are none of the service's errors.
std::string_view config_error_name(const ConfigStatus& status);

// The name and the numbers, such as "CONFIG_FILE_MISSING (9241/1008)";
// "UNKNOWN_ERROR (...)" for numbers that are none of the service's errors.
std::string config_error_heading(const ConfigStatus& status);

// The advice that follows a missing configuration file.
inline constexpr std::string_view SKIP_MISSING_ADVICE = "set MISSING_CONFIG_ERROR=FALSE to skip missing files";

// One line: the name, the numbers and what the error means, such as
// "CONFIG_FILE_MISSING (9241/1008): C:\KORVEL6\CONFIG.KOR was not found; set
// MISSING_CONFIG_ERROR=FALSE to skip missing files". `subject` is what the
// error is about when the caller knows it (the file, the variable name or the
// text expanded); without it the line names it in general terms.
std::string describe_config_error(const ConfigStatus& status, std::string_view subject = {});

// Why an item of CONFIG_FILES that did not open was not used, as a record
// says it: the system's reason ("Permission denied", "not a regular
// file"), or what is there ("a directory without CONFIG.KOR").
std::string unopened_item_reason(const FileAttempt& attempt);

// The same as the rest of a sentence about the item: "was not found", "could
// not be opened: Permission denied", "is a directory without CONFIG.KOR",
// "is longer than 143 characters, ..."; an item not found that holds a ":"
// other than a drive letter's adds that CONFIG_FILES separates its items
// with ";".
std::string describe_unopened_item(const FileAttempt& attempt);

}  // namespace config

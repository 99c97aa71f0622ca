// The lines that korvel-config prints: records on standard output, messages
// on standard error.
#pragma once

#include <string>
#include <string_view>

#include "config/config_entry.h"
#include "config/config_origin.h"
#include "korvel_config/request.h"

namespace korvel_config {

// The name that the service makes of a name as typed: the full name of the
// row of the defaults table that it abbreviates, else the name itself.
std::string full_name(std::string_view name);
// Whether the table knows the name, as written or abbreviated.
bool is_table_name(std::string_view name);
// A word as the service compares words: the letters a to z in upper case.
std::string folded(std::string_view word);

// An origin as the records show it in their first field: "environment",
// "FILE:LINE" with the host path, or "built-in default".
std::string origin_field(const config::LineOrigin& origin);
// An origin in a sentence: "in the environment", "at FILE:LINE", "in the
// built-in defaults".
std::string origin_phrase(const config::LineOrigin& origin);

// How an entry's name is written in its record.
enum class NameShown {
  FULL,             // the full name alone
  FULL_AND_WRITTEN  // the full name, and beside it in parentheses the name as the line wrote it when that differs
};

// An entry as a configuration line that would set it: the qualifiers, the
// full name, "=", the value.
std::string entry_record(const config::ConfigEntry& entry, NameShown shown = NameShown::FULL);
// Where an entry came from, a tab, the entry: the value comes last, so that
// a tab in it does no harm.
std::string origin_record(const config::LineOrigin& origin, const config::ConfigEntry& entry,
                          NameShown shown = NameShown::FULL);
// A configuration file tried: the item as written, the path tried on this
// host, what became of it ("read", "missing: REASON; skipped", ...).
std::string attempt_record(const config::FileAttempt& attempt);
// A variable of the table that nothing sets.
std::string unset_record(std::string_view name);
// A variable whose lookup failed, with the description of the error.
std::string error_record(std::string_view name, std::string_view description);

// A line for standard error: "korvel-config: ", the text made printable.
std::string message(std::string_view text);

// Outcomes that end a form with a message.
Outcome configuration_error(std::string_view description);
Outcome not_found(const Request& request);
// The request as a person reads it: its qualifiers before the full name.
// A word that a line could not hold as one word (empty, with a blank, too
// long) is shown in quotes.
std::string describe_request(const Request& request);
Outcome usage_error(std::string_view text);

}  // namespace korvel_config

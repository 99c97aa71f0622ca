// Expansion of %NAME% references in a text by the values of configuration
// variables, pass after pass, until a pass replaces nothing.
#pragma once

#include <cstdint>

#include "config/config_origin.h"
#include "config/config_status.h"
#include "host/host.h"

namespace config {

// Expands the text (its characters up to its first NUL, at most text_length
// of them) into output, a buffer of maximum characters, terminator included,
// and stores the expanded length in output_length. A reference whose variable
// is not found stays as written. On failure output is not touched and
// output_length is 0; NOTHING_EXPANDED still delivers the text.
void config_expand(ConfigStatus& status, const char* text, std::uint16_t text_length, char* output,
                   std::uint16_t maximum, std::uint16_t& output_length);

// The same, with the lookups reading `host`: the form for a caller that is
// not itself inside a lookup (see ConfigHostScope).
void config_expand(host::Host& host, ConfigStatus& status, const char* text, std::uint16_t text_length, char* output,
                   std::uint16_t maximum, std::uint16_t& output_length);

// The two forms that report the expansion to an observer: every reference
// as it is looked up (its lookup followed by the observer that
// reference_started gives), its value and origin, and how a failure came
// about. Results and statuses are those of the forms above.
void config_expand(ConfigStatus& status, const char* text, std::uint16_t text_length, char* output,
                   std::uint16_t maximum, std::uint16_t& output_length, ExpansionObserver& observer);
void config_expand(host::Host& host, ConfigStatus& status, const char* text, std::uint16_t text_length, char* output,
                   std::uint16_t maximum, std::uint16_t& output_length, ExpansionObserver& observer);

}  // namespace config

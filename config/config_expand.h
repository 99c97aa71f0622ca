// Expansion of %NAME% references in a text by the values of configuration
// variables, pass after pass, until a pass replaces nothing.
#pragma once

#include <cstdint>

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

}  // namespace config

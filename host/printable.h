// Texts from the command line, the environment and configuration files shown
// in messages: bytes that are not text are written as \xHH, so that a message
// never sends a terminal a control sequence.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Keeps printable ASCII, tabs and well-formed UTF-8; every other byte (other
// control characters, DEL, a byte that does not belong to a well-formed UTF-8
// sequence) becomes \xHH, and a backslash stays a backslash.
std::string printable(std::string_view text);

}  // namespace host

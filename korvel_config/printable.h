// Texts from the command line, the environment and configuration files shown
// in messages: bytes that are not text are written as \xHH.
#pragma once

#include <string>
#include <string_view>

namespace korvel_config {

// Keeps printable ASCII, tabs and well-formed UTF-8; every other byte (other
// control characters, DEL, a byte that does not belong to a well-formed UTF-8
// sequence) becomes \xHH, and a backslash stays a backslash.
std::string printable(std::string_view text);

// An argument echoed in a message: in quotes, cut after 40 bytes with its
// length told, so that a very long one still gives a readable line. The
// bytes are left as they are; the message as a whole is made printable.
std::string quoted(std::string_view argument);

}  // namespace korvel_config

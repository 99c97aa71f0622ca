// Arguments that korvel-config echoes in its messages.
#pragma once

#include <string>
#include <string_view>

namespace korvel_config {

// An argument in quotes, cut after 40 bytes with its length told, so that a
// very long one still gives a readable line. The bytes are left as they
// are; the message as a whole is made printable.
std::string quoted_argument(std::string_view argument);

}  // namespace korvel_config

// <windows.h> for the host layer. It defines OPEN_EXISTING and
// TRUNCATE_EXISTING as macros, which would replace host.h's creation flags of
// the same names; the Win32 values are kept under other names and the macros
// removed.
#pragma once

// clang-format off
#include "host/host.h"  // first, so that its flags are declared before the macros exist
#include <windows.h>
// clang-format on

namespace host::win32 {
constexpr DWORD DISPOSITION_OPEN_EXISTING = OPEN_EXISTING;
constexpr DWORD DISPOSITION_TRUNCATE_EXISTING = TRUNCATE_EXISTING;
}  // namespace host::win32

#undef OPEN_EXISTING
#undef TRUNCATE_EXISTING

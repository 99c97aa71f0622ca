// A small map and trace, what tracesym makes of them, and its messages,
// exactly: shared by the in-process and the end-to-end tests of a run.
#pragma once

#include <string>

namespace testing_support {

// START and NEXT in segment 1, _sdtcs in segment 5, END in 9.
inline constexpr const char* SMALL_MAP =
    " Start  Stop   Length Name  Class\r\n"
    " 00000H 0FFFFH 10000H _TEXT CODE\r\n"
    "\r\n"
    "  Address         Publics by Value\r\n"
    "\r\n"
    " 0001:0010  START\r\n"
    " 0001:0040  NEXT\r\n"
    " 0005:0120  _sdtcs\r\n"
    " 0009:0000  END\r\n"
    "\r\n"
    "Program entry point at 0001:0010\r\n";

// A trace with one section, and what tracesym makes of it with SMALL_MAP.
inline const std::string SMALL_TRACE = "dump\nCall Stack Trace\nFrame Address\n#0 002F:0130 A\n#1 000F:002A B\n\nend\n";
inline const std::string SMALL_TRACE_REWRITTEN =
    "dump\r\nCall Stack Trace\r\nFrame Address\r\n    #0 _sdtcs+10 A\r\n    #1 START+1a B\r\n\r\nend\r\n";

inline constexpr const char* USAGE = "usage:  tracesym [-o outfile] trcfile\n";
inline constexpr const char* NO_TRACE = "No trace file specified.\n";
inline constexpr const char* NO_OUTPUT = "Could not open output file.\n";
inline constexpr const char* NO_TRACE_FILE = "Could not open trace file.\n";
inline constexpr const char* NO_MAP = "Could not read map file into memory.\n";
inline constexpr const char* CANNOT_WRITE = "Could not write output file.\n";
inline constexpr const char* CANNOT_READ = "Could not read trace file.\n";

}  // namespace testing_support

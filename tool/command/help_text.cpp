#include "tool/command/help_text.h"

#include <tracesym/version.h>

namespace tool {

std::string_view help_text() {
  return "usage:  tracesym [-o outfile] trcfile\n"
         "Copies a KORVEL server trace with CR LF line ends and writes each frame of its\n"
         "\"Call Stack Trace\" sections as SYMBOL+offset from the linker map KORVEL.MAP.\n"
         "\n"
         "  trcfile      the trace file (always the last argument); - reads standard input\n"
         "  -o outfile   write to outfile (also -ooutfile, -O outfile); - is standard output\n"
         "  -v           say on standard error which map was loaded and how each section\n"
         "               was calibrated\n"
         "\n"
         "The map is KORVEL.MAP in the current directory, else %KORVEL_HOME%\\BIN\\KORVEL.MAP;\n"
         "KORVEL_HOME comes from the environment, the files CONFIG_FILES lists, or the\n"
         "built-in default C:\\KORVEL6.\n"
         "\n"
         "Exit status: 0 when the trace was rewritten (or with no arguments, the usage\n"
         "line); 4 when no trace file is named; 8 when the output, the trace or the map\n"
         "cannot be used. Explanations and warnings go to standard error.\n"
         "\n"
         "See man tracesym.\n";
}

std::string version_text() { return "tracesym " + std::string(tracesym::VERSION) + "\n"; }

}  // namespace tool

/*
 * Supplies the texts that a lone --help or --version gets. open_trace in tracesym_run.cpp asks for
 * them once no file of that name has opened, and puts the text into an outcome of status 0, whose
 * message main writes to standard output. Neither function takes arguments or keeps state.
 */
#include "tool/command/help_text.h"

#include <tracesym/version.h>

namespace tool {

// The view refers to a string literal, which lives as long as the program, so a caller may hold it
// without copying.
std::string_view help_text() {
  // The pieces join into one literal with nothing between them, so each output line carries its
  // own \n. The first line repeats USAGE in tracesym_run.cpp, the map's name repeats MAP_NAME and
  // the statuses repeat statuses.h: a change there must be made here by hand. The % signs need no
  // doubling, because main writes the message with fwrite and not as a format.
  return "usage:  tracesym [-o outfile] trcfile\n"
         "        tracesym [options] -d DIR trcfile...\n"
         "Copies a KORVEL server trace with CR LF line ends and writes each frame of its\n"
         "\"Call Stack Trace\" sections as SYMBOL+offset from the linker map KORVEL.MAP.\n"
         "\n"
         "  trcfile       the trace file (the last argument); - reads standard input\n"
         "  -o outfile    write to outfile (also -ooutfile, -O); - is standard output\n"
         "  -d DIR        rewrite every trcfile into DIR under its file name, side by side\n"
         "                (also -dDIR, -D DIR, --output-dir DIR, --output-dir=DIR); DIR is\n"
         "                made if it is missing\n"
         "  -v            say on standard error which map was loaded and how each section\n"
         "                was calibrated\n"
         "  -m map        use this map file: no search, no configuration read (also -mmap,\n"
         "                -M map, --map map, --map=map); a directory gives every file in\n"
         "                it whose name ends in .MAP; -m may be given again, and the maps\n"
         "                add up\n"
         "  --which-map   print the path of the map that the run would use, and why; the\n"
         "                trace is optional unless -m gives several maps\n"
         "  --strict      exit with status 1 when a warning says the names written cannot\n"
         "                be trusted (the output is written all the same)\n"
         "  --lf          end the output's lines with LF instead of CR LF\n"
         "  --full-names  write symbol names whole instead of cut to 12 characters\n"
         "  --            every argument after it is a trace file\n"
         "\n"
         "Without -m the map is KORVEL.MAP in the current directory, else\n"
         "%KORVEL_HOME%\\BIN\\KORVEL.MAP; KORVEL_HOME comes from the environment, the files\n"
         "CONFIG_FILES lists, or the built-in default C:\\KORVEL6. With several maps the\n"
         "one under which most call-stack sections begin in _sdtcs is used (the first\n"
         "given among equals), and the choice is told on standard error.\n"
         "\n"
         "Exit status: 0 when the trace was rewritten (or with no arguments, the usage\n"
         "line); 1 with --strict when names cannot be trusted; 2 for a usage error of\n"
         "the options beyond -o and -v; 4 when no trace file is named; 8 when the\n"
         "output, the trace or the map cannot be used. With -d, the worst of the\n"
         "traces' (8, then 4, 1, 0). Explanations and warnings go to standard error,\n"
         "warnings as \"tracesym: FILE:LINE: warning: ...\".\n"
         "\n"
         "See man tracesym.\n";
}

// Returned by value, since the text is put together on each call and no literal holds it whole.
std::string version_text() { return "tracesym " + std::string(tracesym::VERSION) + "\n"; }

}  // namespace tool

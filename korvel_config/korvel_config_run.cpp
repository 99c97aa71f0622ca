/*
 * Turns one command line into an Outcome without printing anything. The parsed options are checked
 * first, then the host is put in scope for the configuration service, and a Request built from the
 * options goes to the function of the chosen form. Help and version are answered here, without
 * asking the service. Writing the output is a separate step, which takes the finished Outcome and
 * can still change its status and errors.
 */
#include "korvel_config/korvel_config_run.h"

#include <tracesym/version.h>

#include "config/lookup_state.h"
#include "korvel_config/forms.h"
#include "korvel_config/options.h"
#include "korvel_config/records.h"

namespace korvel_config {

namespace {

// The option names, the limit of two qualifiers and the exit codes are written out by hand here,
// so a change to the parser's tables or to the STATUS_ constants has to be carried over to this
// text.
constexpr std::string_view HELP =
    "usage: korvel-config [-q WORD]... NAME\n"
    "       korvel-config [-q WORD]... --origin NAME | --explain NAME\n"
    "       korvel-config [-q WORD]... [--source SOURCE] --all NAME | --list\n"
    "       korvel-config --expand TEXT | --files | --check | --help | --version\n"
    "\n"
    "Shows the configuration variables of the KORVEL tools: their values and where\n"
    "they come from (the environment, the files CONFIG_FILES lists, the built-in\n"
    "defaults). NAME may be abbreviated as far as the built-in table allows.\n"
    "\n"
    "  NAME              print the value of NAME\n"
    "  --origin NAME     print where the value comes from, then NAME=value\n"
    "  --explain NAME    show the whole search: each source, each file, each match\n"
    "  --all NAME        print every line that sets NAME, with any qualifiers\n"
    "                    (\"*\" \"*\" unless -q is given); NAME may be \"*\"\n"
    "  --expand TEXT     print TEXT with its %NAME% references replaced\n"
    "  --list            print every variable of the built-in table\n"
    "  --files           print each configuration file and whether it was read\n"
    "  --check           check the whole configuration: files that do not open,\n"
    "                    lines that do not parse, names that look misspelt, lines\n"
    "                    that can never count, values that do not expand\n"
    "  --source SOURCE   with --all and --list, show only the lines of one source:\n"
    "                    environment, files or defaults\n"
    "  -q, --qualifier WORD\n"
    "                    a qualifier of the request, once or twice (\"*\": any)\n"
    "  --                end of the options\n"
    "  --help            print this help\n"
    "  --version         print the version\n"
    "\n"
    "Exit status: 0 found, 1 not set, 2 usage error, 3 configuration error,\n"
    "4 standard output could not be written. --check: 0 nothing found, 1 findings,\n"
    "3 the configuration cannot be read.\n";

// The two wildcards stand in only when --all comes without any -q. One -q turns both off: "-q a
// --all X" asks with "a" and an empty second qualifier, not with "a" and "*".
Request make_request(const Options& options) {
  Request request;
  const bool all = options.form == Form::ALL && options.qualifiers.empty();
  request.qualifier1 = all ? "*" : options.qualifiers.size() > 0 ? options.qualifiers[0] : "";
  request.qualifier2 = all ? "*" : options.qualifiers.size() > 1 ? options.qualifiers[1] : "";
  request.name = options.operand;
  return request;
}

// FILES and CHECK drop the request, which loses nothing because the parser has already refused
// qualifiers for them. Only ALL and LIST receive the source filter, the same two forms that the
// parser lets --source go with.
Outcome run_form(const Options& options) {
  const Request request = make_request(options);
  switch (options.form) {
    case Form::VALUE:
      return show_value(request);
    case Form::ORIGIN:
      return show_origin(request);
    case Form::EXPLAIN:
      return show_explanation(request);
    case Form::FILES:
      return show_files();
    case Form::ALL:
      return show_all(request, options.source);
    case Form::EXPAND:
      return show_expansion(request);
    case Form::LIST:
      return show_list(request, options.source);
    case Form::CHECK:
      return show_check();
    case Form::HELP:
      return {STATUS_FOUND, std::string(HELP), {}};
    case Form::VERSION:
      return {STATUS_FOUND, "korvel-config " + std::string(tracesym::VERSION) + "\n", {}};
  }
  // Each enumerator returns above, so this is reached only by a Form value outside the
  // enumeration.
  return {};
}

}  // namespace

// A usage error returns before the scope is made, so a bad command line reads no configuration.
// The scope has to live until run_form returns, because the forms take no host of their own.
Outcome run_korvel_config(std::span<const std::string_view> arguments, host::Host& host) {
  const ParsedOptions parsed = parse_options(arguments);
  if (!parsed.error.empty()) return usage_error(parsed.error);
  const config::ConfigHostScope scope(host);
  return run_form(parsed.options);
}

// Empty output is not written at all, so a run that has only errors keeps its own status. A failed
// write replaces whatever status the form gave, but its message is added after the errors already
// there.
void deliver_output(Outcome& outcome, host::File& standard_output) {
  if (outcome.output.empty() || standard_output.write(outcome.output)) return;
  outcome.status = STATUS_WRITE_FAILED;
  outcome.errors += "korvel-config: could not write standard output\n";
}

}  // namespace korvel_config

/*
 * Runs the command on the native host and delivers the output before the errors, since a failed
 * write adds a message and changes the exit status.
 */
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "korvel_config/korvel_config_run.h"

int main(int argc, char** argv) {
  // With argc 0 there is no program name to skip, and the list stays empty.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  host::Host& host = host::native_host();
  korvel_config::Outcome outcome = korvel_config::run_korvel_config(arguments, host);
  korvel_config::deliver_output(outcome, host.standard_output());
  std::fwrite(outcome.errors.data(), 1, outcome.errors.size(), stderr);
  std::fflush(stderr);
  return outcome.status;
}

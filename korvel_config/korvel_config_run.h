// One run of korvel-config, from the command line to the exit status.
#pragma once

#include <span>
#include <string_view>

#include "host/host.h"
#include "korvel_config/request.h"

namespace korvel_config {

// Runs the whole command over the host, whose environment and files the
// configuration service reads. Prints nothing: the entry prints the outcome.
Outcome run_korvel_config(std::span<const std::string_view> arguments, host::Host& host);

// Writes the output through the host's standard output. When that fails the
// outcome becomes STATUS_WRITE_FAILED with its message among the errors.
void deliver_output(Outcome& outcome, host::File& standard_output);

}  // namespace korvel_config

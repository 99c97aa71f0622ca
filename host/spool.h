// A copy of a stream in a temporary file, for a reader that has to read it
// more than once: standard input, a pipe. The copy is made in blocks, so
// that a stream of any length takes no more memory than one block.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

namespace host {

struct Spool {
  enum class Failure { NONE, MAKE, WRITE, READ };
  std::unique_ptr<File> file;  // the copy, to be read from its start; null on a failure
  Failure failure = Failure::NONE;
  int error = 0;          // the host's error number of the failure; 0 when unknown
  std::string directory;  // where the temporary file was made, or tried
};

// Copies what is left of the source into a temporary file made by the host.
Spool spool_to_temporary_file(Host& host, File& source);

}  // namespace host

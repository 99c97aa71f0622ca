// Where buffered output goes: a file, or memory that a thread of the pass
// fills for another. Writes are whole or fail; the first failure is the
// caller's to report.
#pragma once

#include <span>

namespace host {

class OutputSink {
 public:
  virtual ~OutputSink() = default;

  // Writes all of the bytes; false when the write fails.
  virtual bool write(std::span<const char> bytes) = 0;

  // Passes on what the sink itself holds back, if anything; false when
  // that fails.
  virtual bool flush() = 0;
};

}  // namespace host

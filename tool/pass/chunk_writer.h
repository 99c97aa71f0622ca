// The threaded pass's writer: puts the rewritten chunks out in order, byte
// for byte what the pass on one thread writes, and reports the sections
// calibrated in them in order, with their line numbers and output offsets
// counted from the trace's start. After a failed write it reports only the
// sections that the pass on one thread had reported when the write failed:
// those whose frames begin before the end of the block that failed.
#pragma once

#include <cstdint>

#include "tool/pass/chunk.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/section_calibration.h"

namespace tool {

class ChunkWriter {
 public:
  ChunkWriter(OutputStream& output, const CalibrationObserver& observer) : output_(output), observer_(observer) {}

  void write(const Chunk& chunk);

  // The trace's LFs in the chunks written.
  std::uint64_t line_feeds() const { return line_feeds_; }
  const SectionFindings& findings() const { return findings_; }

 private:
  void write_part(const RewrittenPart& part, std::uint64_t offset);

  OutputStream& output_;
  const CalibrationObserver& observer_;
  std::uint64_t line_feeds_ = 0;
  SectionFindings findings_;
};

}  // namespace tool

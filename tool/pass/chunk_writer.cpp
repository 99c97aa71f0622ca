/*
 * Writes a chunk's one or two parts in order and shifts their sections' line numbers and offsets
 * to trace-wide ones before the observer sees them.
 */
#include "tool/pass/chunk_writer.h"

namespace tool {

void ChunkWriter::write(const Chunk& chunk) {
  std::uint64_t offset = output_.position();
  if (chunk.agreed()) {
    write_part(chunk.before_agreement, offset);
    offset += chunk.before_agreement.output.size();
  }
  write_part(chunk.rewritten, offset);
  // Line numbers in both parts are shifted by the same count, so it moves only after both are
  // written.
  line_feeds_ += chunk.rewritten.line_feeds;
}

void ChunkWriter::write_part(const RewrittenPart& part, std::uint64_t offset) {
  output_.write(part.bytes());
  std::string_view resolved = part.resolved;
  for (SectionCalibration record : part.sections) {
    // The records' texts lie end to end in part.resolved; of each record's own view only the size
    // is used, to cut out its text.
    record.resolved = resolved.substr(0, record.resolved.size());
    resolved.remove_prefix(record.resolved.size());
    record.line_number += line_feeds_;
    record.output_offset += offset;
    if (output_.failed() && record.output_offset >= output_.failed_block_end()) break;
    if (observer_) observer_(record);
  }
  findings_.add(part.findings, line_feeds_);
}

}  // namespace tool

// Reads the trace into the chunks of the threaded pass, in order: each
// chunk ends after its last LF, and what follows goes to the front of the
// next one; a chunk without an LF is a part of a long line, cut where a
// piece ends. The text ends at the first Ctrl-Z, as text mode has it.
#pragma once

#include <cstddef>
#include <vector>

#include "host/host.h"
#include "tool/pass/chunk.h"

namespace tool {

class ChunkReader {
 public:
  // `chunk_size` is at least two pieces and their line end, so that a cut
  // inside a long line still ends a piece.
  ChunkReader(host::File& trace, std::size_t chunk_size);

  // Fills the chunk's text, which has room for a chunk's size; false when
  // the text had ended before.
  bool fill(Chunk& chunk);

  bool failed() const { return failed_; }
  // The host's error number of the read that failed; 0 when unknown.
  int error() const { return error_; }

 private:
  void read_more(Chunk& chunk);
  void cut(Chunk& chunk);

  host::File& trace_;
  std::size_t chunk_size_;
  std::vector<char> carry_;
  bool ended_ = false;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace tool

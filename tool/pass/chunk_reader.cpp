#include "tool/pass/chunk_reader.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <span>
#include <string_view>

#include "host/text_cut.h"
#include "tool/pass/pass_state.h"

namespace tool {

ChunkReader::ChunkReader(host::File& trace, std::size_t chunk_size) : trace_(trace), chunk_size_(chunk_size) {
  assert(chunk_size_ >= 2 * TRACE_PIECE + 2);
}

bool ChunkReader::fill(Chunk& chunk) {
  if (ended_ && carry_.empty()) return false;
  assert(chunk.text);
  std::copy(carry_.begin(), carry_.end(), chunk.text.get());
  chunk.size = carry_.size();
  chunk.starts_mid_line = mid_line_;
  carry_.clear();
  while (!ended_ && chunk.size < chunk_size_) read_more(chunk);
  if (!ended_) cut(chunk);
  return chunk.size > 0 || !ended_;
}

void ChunkReader::read_more(Chunk& chunk) {
  char* const free = chunk.text.get() + chunk.size;
  const std::optional<std::size_t> count = trace_.read(std::span<char>(free, chunk_size_ - chunk.size));
  const std::size_t got = count.value_or(0);
  const std::size_t text = host::text_length(std::string_view(free, got));
  chunk.size += text;
  if (!count) {
    failed_ = true;
    error_ = trace_.last_error();
  }
  ended_ = !count || got == 0 || text < got;
}

// A cut inside a long line leaves at least one byte for the next chunk, so
// that it tells whether a CR at the cut ends the line.
void ChunkReader::cut(Chunk& chunk) {
  const std::string_view text = chunk.view();
  const std::size_t last_line_feed = text.rfind('\n');
  mid_line_ = last_line_feed == std::string_view::npos;
  const std::size_t end = mid_line_ ? (text.size() - 1) / TRACE_PIECE * TRACE_PIECE : last_line_feed + 1;
  carry_.assign(text.begin() + static_cast<std::ptrdiff_t>(end), text.end());
  chunk.size = end;
}

}  // namespace tool

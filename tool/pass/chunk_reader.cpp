#include "tool/pass/chunk_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "host/text_cut.h"
#include "tool/pass/pass_state.h"

namespace tool {

namespace {

// The place of the text's last LF, or npos. Most chunks end in a short line,
// found by a search back from the end; a chunk inside a long line has none,
// which a search forward, many bytes at a time, tells soonest.
std::size_t last_line_feed(std::string_view text) {
  constexpr std::size_t NEAR_THE_END = 4096;
  const std::size_t tail = text.size() > NEAR_THE_END ? text.size() - NEAR_THE_END : 0;
  if (const std::size_t found = text.substr(tail).rfind('\n'); found != std::string_view::npos) return tail + found;
  std::size_t last = std::string_view::npos;
  for (std::size_t from = 0; from < tail;) {
    const void* found = std::memchr(text.data() + from, '\n', tail - from);
    if (found == nullptr) break;
    last = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    from = last + 1;
  }
  return last;
}

}  // namespace

ChunkReader::ChunkReader(host::File& trace, std::size_t chunk_size) : trace_(trace), chunk_size_(chunk_size) {
  assert(chunk_size_ >= 2 * TRACE_PIECE + 2);
}

bool ChunkReader::fill(Chunk& chunk) {
  if (ended_ && carry_.empty()) return false;
  assert(chunk.text);
  std::copy(carry_.begin(), carry_.end(), chunk.text.get());
  chunk.size = carry_.size();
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
  const std::size_t line_feed = last_line_feed(text);
  const bool in_a_long_line = line_feed == std::string_view::npos;
  const std::size_t end = in_a_long_line ? (text.size() - 1) / TRACE_PIECE * TRACE_PIECE : line_feed + 1;
  carry_.assign(text.begin() + static_cast<std::ptrdiff_t>(end), text.end());
  chunk.size = end;
}

}  // namespace tool

/*
 * Serves reads from a position in a fixed text and collects writes in a separate string, so
 * written bytes are never read back.
 */
#include "tests/support/memory_file.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

std::optional<std::size_t> MemoryFile::read(std::span<char> buffer) {
  ++read_calls_;
  if (probe_ != nullptr) ++probe_->read_calls;
  // Checked before the end of the text: once the limit is reached, even an exhausted file fails
  // instead of returning 0.
  if (position_ >= read_limit_) return std::nullopt;
  const std::size_t count =
      std::min({buffer.size(), chunk_size_, contents_.size() - position_, read_limit_ - position_});
  std::memcpy(buffer.data(), contents_.data() + position_, count);
  position_ += count;
  return count;
}

bool MemoryFile::write(std::span<const char> bytes) {
  if (written_.size() + bytes.size() > write_limit_) return false;
  written_.append(bytes.data(), bytes.size());
  return true;
}

bool MemoryFile::truncate() {
  written_.clear();
  return true;
}

int MemoryFile::close() {
  closed_ = true;
  if (probe_ != nullptr) probe_->closed = true;
  return 0;
}

}  // namespace testing_support

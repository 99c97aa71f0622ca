#include "tool/pass/output_stream.h"

#include <algorithm>
#include <cstring>

namespace tool {

OutputStream::OutputStream(host::OutputSink& sink, std::size_t block_size)
    : sink_(sink), block_size_(std::max<std::size_t>(block_size, 1)), buffer_(block_size_ + FORM_ROOM) {}

// Fills the block and writes it, then writes the whole blocks that follow
// straight from the bytes instead of copying them, and keeps the rest.
void OutputStream::write_through(std::string_view bytes) {
  if (failed_) return;
  const std::size_t filling = block_size_ - used_;
  std::memcpy(buffer_.data() + used_, bytes.data(), filling);
  bytes.remove_prefix(filling);
  used_ = 0;
  if (!write_block(buffer_.data(), block_size_)) return;
  for (; bytes.size() >= block_size_; bytes.remove_prefix(block_size_)) {
    if (!write_block(bytes.data(), block_size_)) return;
  }
  if (!bytes.empty()) std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

// What was formed past the block's end moves to the front.
void OutputStream::write_full_blocks() {
  std::size_t from = 0;
  for (; used_ - from >= block_size_; from += block_size_) {
    if (!write_block(buffer_.data() + from, block_size_)) return;
  }
  std::memmove(buffer_.data(), buffer_.data() + from, used_ - from);
  used_ -= from;
}

bool OutputStream::write_block(const char* bytes, std::size_t size) {
  if (sink_.write(std::span<const char>(bytes, size))) {
    written_ += size;
    return true;
  }
  failed_ = true;
  failed_block_end_ = written_ + size;
  used_ = 0;
  return false;
}

bool OutputStream::flush() {
  if (failed_) return false;
  if (used_ > 0 && !write_block(buffer_.data(), used_)) return false;
  used_ = 0;
  failed_ = !sink_.flush();
  return !failed_;
}

}  // namespace tool

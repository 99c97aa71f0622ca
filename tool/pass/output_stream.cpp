#include "tool/pass/output_stream.h"

#include <cstring>

namespace tool {

OutputStream::OutputStream(host::OutputSink& sink, std::size_t buffer_size) : sink_(sink), buffer_(buffer_size) {}

// Flushes the buffer, then buffers the bytes or, when they would fill more
// than half of it, writes them straight to the sink instead of copying them.
void OutputStream::write_through(std::string_view bytes) {
  if (failed_ || !flush_buffer()) return;
  if (bytes.size() > buffer_.size() / 2) {
    failed_ = !sink_.write(bytes);
    return;
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

bool OutputStream::flush_buffer() {
  if (!failed_ && used_ > 0) failed_ = !sink_.write(std::span<const char>(buffer_.data(), used_));
  used_ = 0;
  return !failed_;
}

bool OutputStream::flush() {
  if (flush_buffer()) failed_ = !sink_.flush();
  return !failed_;
}

}  // namespace tool

// Buffered output to a sink. The first failed write stops all further
// writing; the caller asks failed() and reports it.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "host/byte_buffer.h"
#include "host/output_sink.h"

namespace tool {

class OutputStream {
 public:
  explicit OutputStream(host::OutputSink& sink, std::size_t buffer_size = 256 * 1024);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(std::string_view bytes) {
    // Most writes are a line or less and fit: they stay inline.
    if (!failed_ && bytes.size() <= buffer_.size() - used_) {
      if (!bytes.empty()) std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    write_through(bytes);
  }
  // Forms up to MAX_SIZE bytes right in the buffer, without a copy:
  // form(room) writes them from `room` on and returns how many it wrote.
  // Nothing is formed after a failed write.
  template <std::size_t MAX_SIZE, typename Form>
  void write_formed(Form&& form) {
    if (failed_) return;
    if (MAX_SIZE > buffer_.size()) {  // a buffer smaller than what is formed
      std::array<char, MAX_SIZE> room;
      const std::size_t size = form(room.data());
      assert(size <= MAX_SIZE);
      write(std::string_view(room.data(), size));
      return;
    }
    if (MAX_SIZE > buffer_.size() - used_ && !flush_buffer()) return;
    const std::size_t size = form(buffer_.data() + used_);
    assert(size <= MAX_SIZE);
    used_ += size;
  }

  // Writes what is buffered and flushes the sink; false when this or any
  // earlier write failed.
  bool flush();
  bool failed() const { return failed_; }

 private:
  void write_through(std::string_view bytes);
  bool flush_buffer();

  host::OutputSink& sink_;
  host::ByteBuffer buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace tool

// Buffered output to a host file. The first failed write stops all further
// writing; the caller asks failed() and reports it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace tool {

class OutputStream {
 public:
  explicit OutputStream(host::File& file, std::size_t buffer_size = 256 * 1024);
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
  // Room for `size` bytes at the end of the buffer, flushed first when it
  // lacks the room, for the caller to fill and hand over with commit(size
  // or less). Null after a failed write or when `size` exceeds the buffer.
  char* reserve(std::size_t size) {
    if (failed_ || size > buffer_.size()) return nullptr;
    if (size > buffer_.size() - used_ && !flush()) return nullptr;
    return buffer_.data() + used_;
  }
  void commit(std::size_t size) { used_ += size; }

  // Writes what is buffered; false when this or any earlier write failed.
  bool flush();
  bool failed() const { return failed_; }

 private:
  void write_through(std::string_view bytes);

  host::File& file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace tool

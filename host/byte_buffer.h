// A block of bytes that is not filled when it is allocated: the pages of a
// large one are touched only where it is written, so that a run over a small
// file does not pay for buffers sized for a large one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace host {

class ByteBuffer {
 public:
  explicit ByteBuffer(std::size_t size) : bytes_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}

  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

  // Grows to `size` bytes, keeping the first `kept`.
  void grow(std::size_t size, std::size_t kept) {
    if (size <= size_) return;
    std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(size);
    std::copy(bytes_.get(), bytes_.get() + std::min(kept, size_), grown.get());
    bytes_ = std::move(grown);
    size_ = size;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

}  // namespace host

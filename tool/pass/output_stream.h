// Buffered output to a sink, in blocks of a fixed size at fixed places of
// the output: every write to the sink is one whole block (the last one is
// written by flush()), whatever the sizes of the writes to the stream. So
// the place where a failing sink stops the output, and with it what the
// pass reports before it, does not depend on how the pass cut its writes,
// on one thread or on several. The first failed write stops all further
// writing; the caller asks failed() and reports it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/byte_buffer.h"
#include "host/output_sink.h"

namespace tool {

class OutputStream {
 public:
  // What write_formed may form at once.
  static constexpr std::size_t FORM_ROOM = 512;

  explicit OutputStream(host::OutputSink& sink, std::size_t block_size = 256 * 1024);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(std::string_view bytes) {
    // Most writes are a line or less and leave the block unfilled: they
    // stay inline.
    if (!failed_ && bytes.size() < block_size_ - used_) {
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
    static_assert(MAX_SIZE <= FORM_ROOM);
    if (failed_) return;
    const std::size_t size = form(buffer_.data() + used_);
    assert(size <= MAX_SIZE);
    used_ += size;
    if (used_ >= block_size_) write_full_blocks();
  }

  // Writes what is buffered, a block shorter than the others, and flushes
  // the sink; false when this or any earlier write failed.
  bool flush();
  bool failed() const { return failed_; }

  // The bytes the stream took so far, from the output's start.
  std::uint64_t position() const { return written_ + used_; }
  // After a failed write: where the block whose write failed ends, in
  // bytes from the output's start. What the pass formed before that place
  // is what it had formed when the failure came.
  std::uint64_t failed_block_end() const { return failed_block_end_; }

 private:
  void write_through(std::string_view bytes);
  void write_full_blocks();
  bool write_block(const char* bytes, std::size_t size);

  host::OutputSink& sink_;
  const std::size_t block_size_;
  host::ByteBuffer buffer_;  // a block and room to form past its end
  std::size_t used_ = 0;     // less than a block between calls
  std::uint64_t written_ = 0;
  bool failed_ = false;
  std::uint64_t failed_block_end_ = 0;
};

}  // namespace tool

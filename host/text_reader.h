// Reads a file as text, the same way on every host: a CR directly followed by
// LF is dropped, every other CR is kept, the first Ctrl-Z (0x1A) ends the
// text, and NUL is an ordinary byte. The text is delivered in pieces: the
// characters up to and including the next LF, but no more than a given count.
// The cuts are those of host/text_cut.h.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "host/byte_buffer.h"
#include "host/host.h"

namespace host {

class TextReader {
 public:
  explicit TextReader(std::unique_ptr<File> file, std::size_t buffer_size = 256 * 1024);

  // The next piece of at most max_length characters (max_length >= 1). The
  // view stays valid until the next call. Nothing at the end of the text or
  // after a read error; failed() tells which.
  std::optional<std::string_view> read_piece(std::size_t max_length);

  // The complete lines buffered from the reading position on, exactly as the
  // file holds them: a CR LF pair is not yet read as LF, a Ctrl-Z has ended
  // the text as usual, and what follows the last LF in the buffer is left
  // out. The buffer is topped up first when less than half of it is left.
  // Empty when no LF is buffered. For a pass that copies whole lines, which
  // it then passes over with skip().
  std::string_view buffered_lines();
  // Passes over the first `count` bytes of what buffered_lines() gave.
  void skip(std::size_t count) {
    assert(count <= end_ - begin_);
    begin_ += count;
  }

  bool failed() const { return failed_; }
  // The host's error number of the read that failed; 0 when unknown.
  int error() const { return error_; }

  // Closes the file: 0, or the host's error number. Reading ends.
  int close();

 private:
  void fill(std::size_t wanted);
  void read_more();

  std::unique_ptr<File> file_;
  ByteBuffer buffer_;
  std::size_t begin_ = 0;  // first byte not yet delivered
  std::size_t end_ = 0;    // one past the last byte read (and kept)
  bool source_done_ = false;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace host

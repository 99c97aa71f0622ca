// An in-memory host::File for tests: reads come from a fixed text, in chunks
// of a chosen size, optionally failing after a number of bytes; writes are
// collected, optionally failing after a number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "host/host.h"

namespace testing_support {

class MemoryFile final : public host::File {
 public:
  // What a test can still look at once the code under test has closed and
  // destroyed the file.
  struct Probe {
    bool closed = false;
    std::size_t read_calls = 0;
  };

  explicit MemoryFile(std::string contents = {}, std::size_t chunk_size = std::numeric_limits<std::size_t>::max())
      : contents_(std::move(contents)), chunk_size_(chunk_size) {}

  // Reads fail once this many bytes have been delivered.
  void fail_reads_after(std::size_t bytes) { read_limit_ = bytes; }
  // Writes fail once this many bytes have been accepted.
  void fail_writes_after(std::size_t bytes) { write_limit_ = bytes; }
  void set_identity(host::FileIdentity identity) { identity_ = identity; }
  // From now on the file says it is a regular file of this size, or, with
  // none, that it is not a regular file (a pipe). Until then it is a
  // regular file that does not tell its size.
  void tell_size(std::optional<std::uint64_t> size) {
    told_size_ = size;
    regular_ = size.has_value();
  }
  void attach(Probe& probe) { probe_ = &probe; }

  std::optional<std::size_t> read(std::span<char> buffer) override;
  bool write(std::span<const char> bytes) override;
  bool truncate() override;
  bool rewind() override {
    position_ = 0;
    return true;
  }
  std::optional<host::FileIdentity> identity() const override { return identity_; }
  bool is_regular_file() const override { return regular_; }
  std::optional<std::uint64_t> regular_file_size() const override { return told_size_; }
  int close() override;

  const std::string& written() const { return written_; }
  bool closed() const { return closed_; }
  std::size_t read_calls() const { return read_calls_; }

 private:
  std::string contents_;
  std::size_t chunk_size_;
  std::size_t position_ = 0;
  std::size_t read_limit_ = std::numeric_limits<std::size_t>::max();
  std::size_t write_limit_ = std::numeric_limits<std::size_t>::max();
  std::optional<host::FileIdentity> identity_;
  bool regular_ = true;
  std::optional<std::uint64_t> told_size_;
  std::string written_;
  std::size_t read_calls_ = 0;
  bool closed_ = false;
  Probe* probe_ = nullptr;
};

}  // namespace testing_support

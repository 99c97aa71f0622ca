// A File that reads and tells through another one without owning it:
// closing it leaves the other open. For a reader that closes what it is
// given, when the file is to be read again afterwards.
#pragma once

#include "host/host.h"

namespace host {

class BorrowedFile final : public File {
 public:
  explicit BorrowedFile(File& file) : file_(file) {}

  std::optional<std::size_t> read(std::span<char> buffer) override { return file_.read(buffer); }
  bool write(std::span<const char> bytes) override { return file_.write(bytes); }
  bool truncate() override { return file_.truncate(); }
  std::optional<FileIdentity> identity() const override { return file_.identity(); }
  bool is_regular_file() const override { return file_.is_regular_file(); }
  std::optional<std::uint64_t> regular_file_size() const override { return file_.regular_file_size(); }
  bool rewind() override { return file_.rewind(); }
  int last_error() const override { return file_.last_error(); }
  int close() override { return 0; }

 private:
  File& file_;
};

}  // namespace host

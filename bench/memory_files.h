// In-memory files for the microbenchmarks: one reads a text it does not own,
// the other counts what is written to it and keeps nothing, so that neither
// copying nor growing a buffer is timed with the code under test.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/host.h"
#include "host/output_sink.h"

namespace bench {

class TextFile final : public host::File {
 public:
  explicit TextFile(std::string_view text) : rest_(text) {}
  std::optional<std::size_t> read(std::span<char> buffer) override {
    const std::size_t count = std::min(buffer.size(), rest_.size());
    std::memcpy(buffer.data(), rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
  }
  bool write(std::span<const char>) override { return false; }
  bool truncate() override { return false; }
  std::optional<host::FileIdentity> identity() const override { return std::nullopt; }
  int close() override { return 0; }

 private:
  std::string_view rest_;
};

class DiscardSink final : public host::OutputSink {
 public:
  bool write(std::span<const char> bytes) override {
    written_ += bytes.size();
    return true;
  }
  bool flush() override { return true; }
  std::size_t written() const { return written_; }

 private:
  std::size_t written_ = 0;
};

}  // namespace bench

#include "tests/support/fake_host.h"

#include <cerrno>

namespace testing_support {

namespace {

// A MemoryFile that reports its close to the host's counters.
class FakeFile final : public host::File {
 public:
  FakeFile(std::string bytes, bool unreadable, std::shared_ptr<FakeHost::Counters> counters)
      : contents_(std::move(bytes)), counters_(std::move(counters)) {
    if (unreadable) contents_.fail_reads_after(0);
    ++counters_->opened;
  }

  std::optional<std::size_t> read(std::span<char> buffer) override {
    if (closed_) return std::nullopt;
    return contents_.read(buffer);
  }
  bool write(std::span<const char>) override { return false; }
  bool truncate() override { return false; }
  std::optional<host::FileIdentity> identity() const override { return std::nullopt; }
  int close() override {
    if (!closed_) ++counters_->closed;
    closed_ = true;
    return 0;
  }

 private:
  MemoryFile contents_;
  std::shared_ptr<FakeHost::Counters> counters_;
  bool closed_ = false;
};

}  // namespace

std::vector<std::string> FakeHost::opened_paths() const {
  std::vector<std::string> paths;
  for (const OpenAttempt& attempt : attempts_) {
    if (attempt.opened) paths.push_back(attempt.path);
  }
  return paths;
}

std::unique_ptr<host::File> FakeHost::open_known(std::string_view path) {
  const auto file = files_.find(path);
  std::unique_ptr<host::File> handle;
  if (file != files_.end()) handle = std::make_unique<FakeFile>(file->second.bytes, file->second.unreadable, counters_);
  attempts_.push_back(OpenAttempt{std::string(path), handle != nullptr});
  return handle;
}

int FakeHost::open_file(std::unique_ptr<host::File>& handle, std::string_view path, unsigned, unsigned) {
  handle = open_known(path);
  return handle != nullptr ? 0 : ENOENT;
}

std::unique_ptr<host::File> FakeHost::open_dos_path(std::string_view dos_path) { return open_known(dos_path); }

std::optional<std::string_view> FakeHost::environment_string(std::size_t index) {
  if (index >= environment_.size()) return std::nullopt;
  return environment_[index];
}

}  // namespace testing_support

// A host::Host for tests: a settable environment and current drive, files in
// memory under exact MS-DOS paths, names that are directories, and a record
// of every open attempt and of every close.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tests/support/memory_file.h"

namespace testing_support {

class FakeHost final : public host::Host {
 public:
  struct OpenAttempt {
    std::string path;
    bool opened;
    friend bool operator==(const OpenAttempt&, const OpenAttempt&) = default;
  };

  // What the files opened so far have seen; it outlives the files.
  struct Counters {
    std::size_t opened = 0;
    std::size_t closed = 0;
  };

  // The environment strings NAME=value, in order.
  void set_environment(std::vector<std::string> strings) { environment_ = std::move(strings); }
  void set_current_drive(int drive) { drive_ = drive; }

  // A file whose raw bytes are read through the real text-mode reader.
  void add_file(std::string dos_path, std::string bytes) {
    files_[std::move(dos_path)] = StoredFile{std::move(bytes), false};
  }
  // A file that opens but whose every read fails.
  void add_unreadable_file(std::string dos_path) { files_[std::move(dos_path)] = StoredFile{{}, true}; }
  // A name that exists as a directory: it does not open.
  void add_directory(std::string dos_path) { directories_.insert(std::move(dos_path)); }

  const std::vector<OpenAttempt>& open_attempts() const { return attempts_; }
  // The paths that opened, in order.
  std::vector<std::string> opened_paths() const;
  void clear_open_attempts() { attempts_.clear(); }
  // Files opened and not yet closed through File::close.
  std::size_t open_files() const { return counters_->opened - counters_->closed; }
  std::size_t closes() const { return counters_->closed; }

  int open_file(std::unique_ptr<host::File>& handle, std::string_view path, unsigned creation_flags,
                unsigned access_flags) override;
  std::unique_ptr<host::File> open_dos_path(std::string_view dos_path) override;
  host::File& standard_output() override { return standard_output_; }
  std::optional<std::string_view> environment_string(std::size_t index) override;
  int current_drive() override { return drive_; }

 private:
  struct StoredFile {
    std::string bytes;
    bool unreadable;
  };

  std::unique_ptr<host::File> open_known(std::string_view path);

  std::vector<std::string> environment_;
  int drive_ = 3;
  std::map<std::string, StoredFile, std::less<>> files_;
  std::set<std::string, std::less<>> directories_;
  std::vector<OpenAttempt> attempts_;
  std::shared_ptr<Counters> counters_ = std::make_shared<Counters>();
  MemoryFile standard_output_;
};

}  // namespace testing_support

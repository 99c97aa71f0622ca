// A host::Host for tests: a settable environment, current drive and count of
// processors, files in memory under exact paths (MS-DOS paths for what the
// program builds, any text for the paths of the command line), names that
// are directories or that fail to open, files that fail to be read, written
// or closed, directories listed as a POSIX host lists them, temporary files
// in memory, and a record of every open attempt and of every close.
#pragma once

#include <atomic>
#include <cstddef>
#include <limits>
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

  // What the files opened so far have seen; it outlives the files, which
  // may be read and closed on other threads.
  struct Counters {
    std::atomic<std::size_t> opened = 0;
    std::atomic<std::size_t> closed = 0;
  };

  // A file's bytes and how it fails; shared with the files opened on it, so
  // that what they write stays when they are gone.
  struct StoredFile {
    std::string bytes;
    bool unreadable = false;
    bool unwritable = false;
    std::size_t write_limit = std::numeric_limits<std::size_t>::max();  // writes past it fail
    int open_error = 0;
    int close_error = 0;
    bool special = false;      // not a regular file
    std::uint64_t number = 0;  // its identity on the fake volume
  };

  // The environment strings NAME=value, in order.
  void set_environment(std::vector<std::string> strings) { environment_ = std::move(strings); }
  void set_current_drive(int drive) { drive_ = drive; }
  void set_processor_count(unsigned processors) { processors_ = processors; }

  // A file whose raw bytes are read through the real text-mode reader.
  void add_file(std::string path, std::string bytes) { store(std::move(path)).bytes = std::move(bytes); }
  // A file that opens but whose every read fails.
  void add_unreadable_file(std::string path) { store(std::move(path)).unreadable = true; }
  // A name that exists as a directory: it does not open.
  void add_directory(std::string path) { directories_.insert(std::move(path)); }
  // A directory that exists but cannot be listed, with the host's error
  // number. The regular files of a directory are the files added under
  // "DIRECTORY/NAME".
  void add_unlistable_directory(std::string path, int error) {
    listing_errors_[path] = error;
    add_directory(std::move(path));
  }
  // A name that is there but is no regular file (a FIFO, a device): it
  // opens through open_dos_path as an empty file, and not as a
  // configuration file.
  void add_special_file(std::string path) { store(std::move(path)).special = true; }
  // A file that exists but does not open, with the host's error number.
  void add_unopenable_file(std::string path, int error) { store(std::move(path)).open_error = error; }
  // Writes to the file fail; so does its close, with the error given.
  void fail_writes(const std::string& path) { store(path).unwritable = true; }
  // A write that would take the file past this many bytes fails, as on a
  // full disk.
  void fail_writes_after(const std::string& path, std::size_t bytes) { store(path).write_limit = bytes; }
  void fail_close(const std::string& path, int error) { store(path).close_error = error; }

  // The bytes of a file as its writers left them; nothing when it does not
  // exist.
  std::optional<std::string> contents(std::string_view path) const;

  // The path that the fake reports for an MS-DOS path, as a POSIX host maps
  // it: C:\KORVEL6\CONFIG.KOR is /KORVEL6/CONFIG.KOR.
  static std::string host_path_of(std::string_view dos_path);

  // Temporary files cannot be made (the error given), or writes to them fail.
  void fail_temporary_files(int error) { temporary_error_ = error; }
  void fail_temporary_writes() { temporary_writes_fail_ = true; }
  std::size_t temporary_files_made() const { return temporary_files_; }

  const std::vector<OpenAttempt>& open_attempts() const { return attempts_; }
  // The paths that opened, in order.
  std::vector<std::string> opened_paths() const;
  void clear_open_attempts() { attempts_.clear(); }
  // Files opened and not yet closed through File::close.
  std::size_t open_files() const { return counters_->opened - counters_->closed; }
  std::size_t closes() const { return counters_->closed; }

  int open_file(std::unique_ptr<host::File>& handle, std::string_view path, host::Creation creation,
                host::Access access) override;
  host::DosPathOpen open_dos_path(std::string_view dos_path) override;
  host::PathStatus path_status(std::string_view path) override;
  host::DirectoryListing list_regular_files(std::string_view directory) override;
  host::TemporaryFile make_temporary_file() override;
  host::DosPathOpen open_configuration_file(std::string_view dos_path) override;
  host::File& standard_output() override { return standard_output_; }
  MemoryFile& standard_output_file() { return standard_output_; }
  std::unique_ptr<host::File> open_standard_input() override { return std::make_unique<MemoryFile>(standard_input_); }
  // What standard input holds.
  void set_standard_input(std::string bytes) { standard_input_ = std::move(bytes); }
  std::optional<std::string_view> environment_string(std::size_t index) override;
  int current_drive() override { return drive_; }
  // Directories are made as the POSIX host makes them; names are POSIX
  // paths, compared byte for byte unless `fold_case_of_names` says
  // otherwise, as the Windows host compares them.
  int create_directory(std::string_view path) override;
  std::optional<host::FileIdentity> path_identity(std::string_view path) override;
  std::string_view file_name_of(std::string_view path) const override;
  std::string path_in_directory(std::string_view directory, std::string_view name) const override;
  std::string file_name_key(std::string_view name) const override;
  void fold_case_of_names() { fold_case_ = true; }
  // The directories made, in order.
  const std::vector<std::string>& made_directories() const { return made_directories_; }
  unsigned processor_count() override { return processors_; }

 private:
  StoredFile& store(std::string path);
  // 0 and the handle, or the host's error number.
  int open_known(std::unique_ptr<host::File>& handle, std::string_view path, host::Access access);

  std::vector<std::string> environment_;
  int drive_ = 3;
  unsigned processors_ = 1;
  std::map<std::string, std::shared_ptr<StoredFile>, std::less<>> files_;
  std::set<std::string, std::less<>> directories_;
  std::map<std::string, int, std::less<>> listing_errors_;
  int temporary_error_ = 0;
  bool temporary_writes_fail_ = false;
  std::size_t temporary_files_ = 0;
  std::vector<OpenAttempt> attempts_;
  std::shared_ptr<Counters> counters_ = std::make_shared<Counters>();
  MemoryFile standard_output_;
  std::string standard_input_;
  bool fold_case_ = false;
  std::vector<std::string> made_directories_;
};

}  // namespace testing_support

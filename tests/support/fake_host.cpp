/*
 * Plays a host from memory: a map of stored files under exact paths, a set of directories and a
 * log of open attempts. Named opens end in open_known, which picks the error, hands out a FakeFile
 * and logs the attempt; only a special file opened as configuration is refused before that. A
 * FakeFile shares the stored file and the counters with the host. Read failures take effect when a
 * file is opened or rewound, while write and close failures are looked up at each call.
 */
#include "tests/support/fake_host.h"

#include <cerrno>

#include "host/dos_path.h"

namespace testing_support {

namespace {

constexpr std::uint64_t FAKE_DEVICE = 1;

// A file of the fake host: reads come from the bytes it had when it opened,
// writes go to the stored file, and its close is counted.
class FakeFile final : public host::File {
 public:
  // contents_ is copied through stored_, since the parameter has been moved from by then, so
  // stored_ must stay declared before contents_.
  FakeFile(std::shared_ptr<FakeHost::StoredFile> stored, std::shared_ptr<FakeHost::Counters> counters, bool writable)
      : stored_(std::move(stored)), contents_(stored_->bytes), counters_(std::move(counters)), writable_(writable) {
    if (stored_->unreadable) contents_.fail_reads_after(0);
    ++counters_->opened;
  }

  std::optional<std::size_t> read(std::span<char> buffer) override {
    if (closed_) return std::nullopt;
    return contents_.read(buffer);
  }
  bool write(std::span<const char> bytes) override {
    if (closed_ || !writable_ || stored_->unwritable) return false;
    // The limit is on the whole file and nothing is written in part: with a limit of 10 and 8
    // bytes stored, 2 more fit and 3 are refused.
    if (stored_->bytes.size() + bytes.size() > stored_->write_limit) return false;
    // Writes append to what the file held at opening; a writer that replaces a file calls truncate
    // first.
    stored_->bytes.append(bytes.data(), bytes.size());
    return true;
  }
  bool truncate() override {
    if (closed_ || !writable_) return false;
    stored_->bytes.clear();
    return true;
  }
  // Reads start again from the bytes the file holds now.
  bool rewind() override {
    if (closed_) return false;
    contents_ = MemoryFile(stored_->bytes);
    // The new MemoryFile knows nothing of the failure, so it is set again.
    if (stored_->unreadable) contents_.fail_reads_after(0);
    return true;
  }
  std::optional<host::FileIdentity> identity() const override {
    return host::FileIdentity{FAKE_DEVICE, stored_->number};
  }
  std::optional<std::uint64_t> regular_file_size() const override { return stored_->bytes.size(); }
  int close() override {
    // A second close is not counted, or open_files would subtract too many.
    if (closed_) return 0;
    ++counters_->closed;
    closed_ = true;
    return stored_->close_error;
  }

 private:
  std::shared_ptr<FakeHost::StoredFile> stored_;
  MemoryFile contents_;
  std::shared_ptr<FakeHost::Counters> counters_;
  bool writable_;
  bool closed_ = false;
};

}  // namespace

FakeHost::StoredFile& FakeHost::store(std::string path) {
  // operator[] adds the entry before size() is read, so the first file gets number 1. A known path
  // gives back its old entry, which lets several settings be combined on one file.
  std::shared_ptr<StoredFile>& stored = files_[std::move(path)];
  if (stored == nullptr) {
    stored = std::make_shared<StoredFile>();
    stored->number = files_.size();
  }
  return *stored;
}

std::optional<std::string> FakeHost::contents(std::string_view path) const {
  const auto file = files_.find(path);
  if (file == files_.end()) return std::nullopt;
  return file->second->bytes;
}

std::string FakeHost::host_path_of(std::string_view dos_path) { return host::map_dos_path_to_posix(dos_path); }

std::vector<std::string> FakeHost::opened_paths() const {
  std::vector<std::string> paths;
  for (const OpenAttempt& attempt : attempts_) {
    if (attempt.opened) paths.push_back(attempt.path);
  }
  return paths;
}

int FakeHost::open_known(std::unique_ptr<host::File>& handle, std::string_view path, host::Access access) {
  const auto file = files_.find(path);
  int error = 0;
  if (directories_.contains(path)) {
    error = EISDIR;
  } else if (file == files_.end()) {
    error = ENOENT;
  } else {
    error = file->second->open_error;
  }
  // Error 0 means that the path was found, so file->second is valid; on failure the handle is left
  // alone.
  if (error == 0) handle = std::make_unique<FakeFile>(file->second, counters_, access == host::Access::WRITE_ONLY);
  attempts_.push_back(OpenAttempt{std::string(path), error == 0});
  return error;
}

int FakeHost::open_file(std::unique_ptr<host::File>& handle, std::string_view path, host::Creation creation,
                        host::Access access) {
  // Only a missing path is created; an existing file keeps its bytes, and a directory is left for
  // open_known to refuse with EISDIR.
  const bool creates = creation == host::Creation::CREATE_IF_MISSING && access == host::Access::WRITE_ONLY;
  if (creates && !files_.contains(path) && !directories_.contains(path)) store(std::string(path));
  return open_known(handle, path, access);
}

namespace {

host::Unopened unopened_for(int error) {
  if (error == EISDIR) return host::Unopened::DIRECTORY;
  if (error == ENOENT || error == ENOTDIR) return host::Unopened::ABSENT;
  return host::Unopened::REFUSED;
}

}  // namespace

host::DosPathOpen FakeHost::open_dos_path(std::string_view dos_path) {
  // The lookup uses the MS-DOS path as given; the mapped host path is only reported.
  host::DosPathOpen result{nullptr, 0, host_path_of(dos_path)};
  result.error = open_known(result.file, dos_path, host::Access::READ_ONLY);
  if (result.error != 0) result.unopened = unopened_for(result.error);
  return result;
}

namespace {

// A directory's path may end in a slash, as on POSIX.
std::string_view without_final_slash(std::string_view path) {
  // The root / itself is kept, and only one slash goes.
  if (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  return path;
}

}  // namespace

host::PathStatus FakeHost::path_status(std::string_view path) {
  if (directories_.contains(without_final_slash(path))) return {host::PathKind::DIRECTORY, 0};
  if (files_.contains(path)) return {host::PathKind::FILE, 0};
  return {host::PathKind::NOTHING, ENOENT};
}

host::DirectoryListing FakeHost::list_regular_files(std::string_view directory) {
  directory = without_final_slash(directory);
  // Checked first, because an unlistable directory is in directories_ too.
  if (const auto error = listing_errors_.find(directory); error != listing_errors_.end()) return {error->second, {}};
  if (!directories_.contains(directory)) return {files_.contains(directory) ? ENOTDIR : ENOENT, {}};
  const std::string prefix = path_in_directory(directory, "");
  host::DirectoryListing listing;
  // The map holds its paths in byte order, and so their names.
  for (auto file = files_.lower_bound(prefix); file != files_.end() && file->first.starts_with(prefix); ++file) {
    const std::string_view name = std::string_view(file->first).substr(prefix.size());
    // For /D the prefix is /D/, and /D/SUB/A leaves SUB/A, which lies deeper and is skipped.
    if (name.find('/') == std::string_view::npos) listing.names.emplace_back(name);
  }
  return listing;
}

host::TemporaryFile FakeHost::make_temporary_file() {
  host::TemporaryFile made{nullptr, temporary_error_, "/tmp"};
  if (temporary_error_ != 0) return made;
  // It does not enter files_, so its bytes go with the handle, and its number stays 0, which no
  // named file has.
  auto stored = std::make_shared<StoredFile>();
  stored->unwritable = temporary_writes_fail_;
  made.file = std::make_unique<FakeFile>(std::move(stored), counters_, true);
  ++temporary_files_;
  return made;
}

host::DosPathOpen FakeHost::open_configuration_file(std::string_view dos_path) {
  const auto file = files_.find(dos_path);
  if (file == files_.end() || !file->second->special) return open_dos_path(dos_path);
  // This refusal bypasses open_known, so the attempt is logged here.
  attempts_.push_back(OpenAttempt{std::string(dos_path), false});
  return host::DosPathOpen{nullptr, host::NOT_A_REGULAR_FILE, host_path_of(dos_path), host::Unopened::REFUSED};
}

int FakeHost::create_directory(std::string_view path) {
  if (directories_.contains(path)) return 0;
  if (files_.contains(path)) return EEXIST;
  const std::size_t slash = path.rfind('/');
  // /A/B needs /A to exist, while /A and a bare name need no parent.
  if (slash != std::string_view::npos && slash > 0 && !directories_.contains(path.substr(0, slash))) return ENOENT;
  directories_.insert(std::string(path));
  made_directories_.emplace_back(path);
  return 0;
}

std::optional<host::FileIdentity> FakeHost::path_identity(std::string_view path) {
  const auto file = files_.find(path);
  if (file == files_.end()) return std::nullopt;
  return host::FileIdentity{FAKE_DEVICE, file->second->number};
}

std::string_view FakeHost::file_name_of(std::string_view path) const {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// An empty name gives the directory with its slash, the prefix that list_regular_files needs; an
// empty directory adds no slash.
std::string FakeHost::path_in_directory(std::string_view directory, std::string_view name) const {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  return path += name;
}

std::string FakeHost::file_name_key(std::string_view name) const {
  std::string key(name);
  if (fold_case_) {
    // Only ASCII letters fold: a.kor becomes A.KOR, and other bytes stay.
    for (char& c : key) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return key;
}

// Nothing is returned past the last string, which marks the end; a view is valid until
// set_environment replaces the strings.
std::optional<std::string_view> FakeHost::environment_string(std::size_t index) {
  if (index >= environment_.size()) return std::nullopt;
  return environment_[index];
}

}  // namespace testing_support

// The POSIX host: file descriptors, environ, drive C, and MS-DOS paths mapped
// onto the file system with their letter case resolved.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/counted_environment.h"
#include "host/dos_path.h"
#include "host/host.h"
#include "host/posix/case_resolve.h"

extern char** environ;

namespace host {

namespace {

constexpr int DRIVE_C = 3;

class PosixFile final : public File {
 public:
  PosixFile(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  ~PosixFile() override { close(); }

  std::optional<std::size_t> read(std::span<char> buffer) override {
    for (;;) {
      const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) {
        last_error_ = errno;
        return std::nullopt;
      }
    }
  }

  bool write(std::span<const char> bytes) override {
    while (!bytes.empty()) {
      const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        last_error_ = count < 0 ? errno : EIO;
        return false;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return true;
  }

  bool truncate() override {
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) return false;
    // A new, empty file needs no cut; on some file systems the cut alone
    // makes the close wait for the whole file to be written back.
    if (!S_ISREG(info.st_mode) || info.st_size == 0) return true;
    if (::ftruncate(descriptor_, 0) == 0) return true;
    last_error_ = errno;
    return false;
  }

  bool is_regular_file() const override {
    struct stat info {};
    return ::fstat(descriptor_, &info) != 0 || S_ISREG(info.st_mode);
  }

  std::optional<std::uint64_t> regular_file_size() const override {
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  bool rewind() override {
    if (::lseek(descriptor_, 0, SEEK_SET) == 0) return true;
    last_error_ = errno;
    return false;
  }

  int last_error() const override { return last_error_; }

  std::optional<FileIdentity> identity() const override {
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  }

  int close() override {
    if (descriptor_ < 0 || !owned_) return 0;
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int descriptor_;
  bool owned_;
  int last_error_ = 0;
};

bool is_directory(int descriptor) {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
}

int open_descriptor(const std::string& path, int flags, int& descriptor) {
  do {
    descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return errno;
  if ((flags & O_ACCMODE) == O_RDONLY && is_directory(descriptor)) {
    ::close(descriptor);
    descriptor = -1;
    return EISDIR;
  }
  return 0;
}

bool is_null_device(const struct stat& info) {
  struct stat null_device {};
  return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null_device) == 0 && S_ISCHR(null_device.st_mode) &&
         null_device.st_rdev == info.st_rdev;
}

// What a configuration file may be: it is read to its end, which a FIFO, a
// socket or a device other than the null device may never give.
bool opens_as_configuration_file(const struct stat& info) {
  return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) || is_null_device(info);
}

// Opens for reading without waiting: a FIFO without a writer would block the
// open itself, and a socket does not open at all, so the kind of file is
// looked at first, and again on the descriptor opened.
int open_configuration_descriptor(const std::string& path, int& descriptor) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !opens_as_configuration_file(info)) return NOT_A_REGULAR_FILE;
  if (const int error = open_descriptor(path, O_RDONLY | O_NONBLOCK, descriptor)) return error;
  if (::fstat(descriptor, &info) != 0 || !opens_as_configuration_file(info)) {
    ::close(descriptor);
    descriptor = -1;
    return NOT_A_REGULAR_FILE;
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

int open_plain_descriptor(const std::string& path, int& descriptor) {
  return open_descriptor(path, O_RDONLY, descriptor);
}

Unopened unopened_for(int error) {
  if (error == EISDIR) return Unopened::DIRECTORY;
  if (error == ENOENT || error == ENOTDIR) return Unopened::ABSENT;
  return Unopened::REFUSED;
}

using Opener = int (*)(const std::string& path, int& descriptor);

// Maps the MS-DOS path and opens it with `open`; when the name as written
// does not open, another letter case of it is tried.
DosPathOpen open_mapped(std::string_view dos_path, Opener open) {
  DosPathOpen result{nullptr, 0, map_dos_path_to_posix(dos_path)};
  if (dos_path.find('\0') != std::string_view::npos) {
    result.error = ENOENT;
    return result;
  }
  int descriptor = -1;
  result.error = open(result.host_path, descriptor);
  if (result.error != 0) {
    // The name as written is the one to report unless another letter case
    // of it exists.
    std::optional<std::string> resolved = resolve_path_case(result.host_path);
    if (resolved) {
      result.host_path = std::move(*resolved);
      result.error = open(result.host_path, descriptor);
    }
  }
  if (result.error != 0) {
    result.unopened = unopened_for(result.error);
    return result;
  }
  result.file = std::make_unique<PosixFile>(descriptor, true);
  return result;
}

// A standard descriptor that is closed when the program starts would be
// taken by the next file opened, so that output meant for standard output
// went into the trace. It is held on /dev/null instead, opened for reading so
// that writes to it fail and are reported.
void reserve_if_closed(int descriptor) {
  if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) return;
  const int placeholder = ::open("/dev/null", O_RDONLY);
  if (placeholder >= 0 && placeholder != descriptor) {
    ::dup2(placeholder, descriptor);
    ::close(placeholder);
  }
}

// The directory named by TMPDIR, as other programs use it, else /tmp.
std::string temporary_directory() {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && *named != '\0' ? named : "/tmp";
}

// A file without a name: made nameless where the file system can, else
// named and unlinked at once, before anything is written to it.
TemporaryFile make_nameless_file() {
  TemporaryFile made{nullptr, 0, temporary_directory()};
  int descriptor = -1;
#ifdef O_TMPFILE
  do {
    descriptor = ::open(made.directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (descriptor < 0 && errno == EINTR);
#endif
  if (descriptor < 0) {
    std::string name = made.directory + (made.directory.ends_with('/') ? "" : "/") + "tracesym-XXXXXX";
    descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0) ::unlink(name.c_str());
  }
  if (descriptor < 0) {
    made.error = errno;
    return made;
  }
  made.file = std::make_unique<PosixFile>(descriptor, true);
  return made;
}

class PosixHost final : public Host {
 public:
  PosixHost() {
    reserve_if_closed(STDIN_FILENO);
    reserve_if_closed(STDOUT_FILENO);
    reserve_if_closed(STDERR_FILENO);
  }

  int open_file(std::unique_ptr<File>& handle, std::string_view path, Creation creation, Access access) override {
    if (path.find('\0') != std::string_view::npos) return ENOENT;
    int flags = access == Access::WRITE_ONLY ? O_WRONLY : O_RDONLY;
    if (creation == Creation::CREATE_IF_MISSING) flags |= O_CREAT;
    int descriptor = -1;
    if (const int error = open_descriptor(std::string(path), flags, descriptor)) return error;
    handle = std::make_unique<PosixFile>(descriptor, true);
    return 0;
  }

  DosPathOpen open_dos_path(std::string_view dos_path) override { return open_mapped(dos_path, open_plain_descriptor); }

  DosPathOpen open_configuration_file(std::string_view dos_path) override {
    return open_mapped(dos_path, open_configuration_descriptor);
  }

  PathStatus path_status(std::string_view path) override {
    if (path.find('\0') != std::string_view::npos) return {PathKind::NOTHING, ENOENT};
    struct stat info {};
    if (::stat(std::string(path).c_str(), &info) != 0) return {PathKind::NOTHING, errno};
    return {S_ISDIR(info.st_mode) ? PathKind::DIRECTORY : PathKind::FILE, 0};
  }

  DirectoryListing list_regular_files(std::string_view directory) override {
    DirectoryListing listing;
    if (directory.find('\0') != std::string_view::npos) return {ENOENT, {}};
    DIR* const stream = ::opendir(std::string(directory).c_str());
    if (stream == nullptr) return {errno, {}};
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(stream);
      if (entry == nullptr) break;
      struct stat info {};
      // Links are followed: a link to a regular file lists as one.
      if (::fstatat(::dirfd(stream), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)) {
        listing.names.emplace_back(entry->d_name);
      }
    }
    listing.error = errno;
    ::closedir(stream);
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
  }

  TemporaryFile make_temporary_file() override { return make_nameless_file(); }

  File& standard_output() override { return standard_output_; }

  std::unique_ptr<File> open_standard_input() override { return std::make_unique<PosixFile>(STDIN_FILENO, false); }

  std::optional<std::string_view> environment_string(std::size_t index) override {
    return environment_.string_at(environ, index);
  }

  int current_drive() override { return DRIVE_C; }

  int create_directory(std::string_view path) override {
    if (path.find('\0') != std::string_view::npos) return ENOENT;
    const std::string name(path);
    if (::mkdir(name.c_str(), 0777) == 0) return 0;
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 0;
    return error;
  }

  std::optional<FileIdentity> path_identity(std::string_view path) override {
    struct stat info {};
    if (path.find('\0') != std::string_view::npos || ::stat(std::string(path).c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  }

  std::string_view file_name_of(std::string_view path) const override {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  }

  std::string path_in_directory(std::string_view directory, std::string_view name) const override {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path += '/';
    return path += name;
  }

  std::string file_name_key(std::string_view name) const override { return std::string(name); }

  unsigned processor_count() override {
#ifdef CPU_COUNT
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
      return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
  }

 private:
  PosixFile standard_output_{STDOUT_FILENO, false};
  CountedEnvironment environment_;
};

}  // namespace

std::string error_text(int error) {
  if (error == NOT_A_REGULAR_FILE) return "not a regular file";
  return std::strerror(error);
}

Host& native_host() {
  static PosixHost host;
  return host;
}

}  // namespace host

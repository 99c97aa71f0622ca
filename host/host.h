// The host interface: files, environment, current drive and path mapping.
// Everything that differs between POSIX and Windows sits behind these two
// classes; one implementation per host lives in host/posix and host/windows.
// Tests substitute fakes to control exactly what the code sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/output_sink.h"

namespace host {

// What identifies a file on its volume (device and inode on POSIX), so that
// two handles can be recognised as the same file, hard links included.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Whether Host::open_file may create the file. A file that exists is never
// cut when it opens; File::truncate does that when the caller is ready.
enum class Creation {
  MUST_EXIST,
  CREATE_IF_MISSING,
};

enum class Access {
  READ_ONLY,
  WRITE_ONLY,
};

// An open file. Destroying it closes it; close() reports the close's error.
// As a sink it writes through: nothing is held back for flush().
class File : public OutputSink {
 public:
  // Reads up to buffer.size() bytes. Returns the count (0 at the end of the
  // file), or nothing on a read error.
  virtual std::optional<std::size_t> read(std::span<char> buffer) = 0;

  // Writes all of the bytes; false when the write fails.
  bool write(std::span<const char> bytes) override = 0;
  bool flush() override { return true; }

  // Cuts a regular file to length zero; other files (terminals, pipes,
  // devices) are left alone and report success.
  virtual bool truncate() = 0;

  // The file's identity, when the host can tell it.
  virtual std::optional<FileIdentity> identity() const = 0;

  // Whether it is an ordinary file on a disk (not a terminal, pipe or
  // device); a file the host cannot tell about counts as one.
  virtual bool is_regular_file() const { return true; }

  // The size of a regular file in bytes; nothing for other files or when
  // the host cannot tell.
  virtual std::optional<std::uint64_t> regular_file_size() const { return std::nullopt; }

  // Goes back to the start of the file, so that the next read gives its
  // first bytes again; false when the file cannot (a pipe, a terminal).
  virtual bool rewind() { return false; }

  // The host's error number of the last read or write that failed; 0 when
  // none failed or the host cannot tell.
  virtual int last_error() const { return 0; }

  // Closes the file: 0, or the host's error number.
  virtual int close() = 0;
};

// The error number of a name that the host refuses to open as a
// configuration file because it is not a regular file (a FIFO, a socket, a
// device other than the null device): one that could block a reader, or
// never end. error_text gives "not a regular file".
inline constexpr int NOT_A_REGULAR_FILE = -1;

// What stands at a path that did not open, as far as the host can tell.
enum class Unopened {
  ABSENT,     // nothing by that name (a missing or non-directory component on the way counts too)
  DIRECTORY,  // a directory, which does not open as a file
  REFUSED,    // something that is there but does not open: no permission, not a regular file, ...
};

// What an attempt to open an MS-DOS path for reading gave.
struct DosPathOpen {
  std::unique_ptr<File> file;            // null when it did not open
  int error = 0;                         // then the host's error number
  std::string host_path;                 // the path as this host tried it (mapped, its letter case resolved)
  Unopened unopened = Unopened::ABSENT;  // when it did not open: what stands at the path
};

// What a host path names: a directory, something else that exists (a file,
// a device), or nothing, with the host's error number.
enum class PathKind { NOTHING, FILE, DIRECTORY };
struct PathStatus {
  PathKind kind = PathKind::NOTHING;
  int error = 0;  // why it names nothing
};

// The regular files of a directory: ordinary files on a disk, links to them
// included; no directories, devices or pipes.
struct DirectoryListing {
  int error = 0;                   // the host's error number when the directory could not be read
  std::vector<std::string> names;  // the files' names, in byte order
};

// A file for the program's own use, open for reading and writing, that
// leaves nothing behind however the process ends: it has no name from the
// start, or the host deletes it when its last handle closes.
struct TemporaryFile {
  std::unique_ptr<File> file;  // null when it could not be made
  int error = 0;               // then the host's error number
  std::string directory;       // where it was made, or tried
};

// The native hosts keep no state of their own in opening, making and naming
// files, so that a run over several traces calls them from its threads side
// by side; the environment is read by one thread, before they start. A host
// made for tests may serve one thread only (the run then has one).
class Host {
 public:
  virtual ~Host() = default;

  // Opens a host path (as given on the command line). Reading never opens a
  // directory. Returns 0 and stores the handle, or the host's error number.
  virtual int open_file(std::unique_ptr<File>& handle, std::string_view path, Creation creation, Access access) = 0;

  // Opens an MS-DOS path that the program built (KORVEL.MAP, a configuration
  // item) for reading, mapped to the host's path rules. A name that does not
  // open as a file gives no file and the host's error number.
  virtual DosPathOpen open_dos_path(std::string_view dos_path) = 0;

  // What a host path (as given on the command line) names.
  virtual PathStatus path_status(std::string_view path) = 0;

  // Lists the regular files of the directory at a host path.
  virtual DirectoryListing list_regular_files(std::string_view directory) = 0;

  // Makes a temporary file in the host's directory for them.
  virtual TemporaryFile make_temporary_file() = 0;

  // Opens an MS-DOS path as a configuration file: like open_dos_path, but
  // only a regular file or the null device opens (the null device reads as
  // an empty file); anything else gives NOT_A_REGULAR_FILE without the open
  // waiting for a writer. This default, for hosts that tests make, opens
  // the path and refuses what does not say it is a regular file.
  virtual DosPathOpen open_configuration_file(std::string_view dos_path);

  // Standard output. Closing it is the process's business, not the caller's.
  virtual File& standard_output() = 0;

  // Standard input, to be read like a file that was opened; closing it
  // leaves the process's standard input open.
  virtual std::unique_ptr<File> open_standard_input() = 0;

  // The environment string NAME=value at index (0 first) in the order in
  // which the C library holds them; nothing past the last one.
  virtual std::optional<std::string_view> environment_string(std::size_t index) = 0;

  // The current drive, counted from 1 for A.
  virtual int current_drive() = 0;

  // How many processors this process may run on (at least 1).
  virtual unsigned processor_count() { return 1; }

  // Creates a directory (a host path), whose parent must exist: 0 when it
  // was made or is a directory already, or the host's error number.
  virtual int create_directory(std::string_view path) = 0;

  // The identity of the file at a host path, without opening it for reading
  // (a FIFO opened and closed would lose its writer); none when nothing is
  // there or the host cannot tell.
  virtual std::optional<FileIdentity> path_identity(std::string_view path) = 0;

  // Paths as this host writes them: the last component of a path (the file
  // name a copy of it gets elsewhere), and the host path of the entry `name`
  // of the directory at a host path, joined with the host's separator unless
  // the path already ends in one.
  virtual std::string_view file_name_of(std::string_view path) const = 0;
  virtual std::string path_in_directory(std::string_view directory, std::string_view name) const = 0;

  // A file name as this host compares names in a directory: two names with
  // the same key name the same file (on Windows without regard to case).
  virtual std::string file_name_key(std::string_view name) const = 0;
};

// The host this process runs on.
Host& native_host();

// Closes the handle and releases it: 0, or the host's error number.
int close_file(std::unique_ptr<File>& handle);

// Whether two open files are one regular file (the same identity, hard
// links included). Only regular files hold data that a run could destroy:
// devices and pipes are never the same file in this sense.
bool same_regular_file(const File& a, const File& b);

// The host's text for one of its error numbers, such as "No such file or
// directory", without a final full stop or line break.
std::string error_text(int error);

}  // namespace host

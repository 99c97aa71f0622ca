// The Windows host: Win32 file handles (no translation of line ends), the C
// runtime's environment, the real current drive, and MS-DOS paths used as
// they are.
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "host/counted_environment.h"
#include "host/host.h"

namespace host {

namespace {

// Never more than this many bytes in one ReadFile or WriteFile call, whose
// counts are 32-bit.
constexpr std::size_t MAX_TRANSFER = std::size_t{1} << 30;

int system_error_number() {
  const DWORD error = ::GetLastError();
  return error != 0 ? static_cast<int>(error) : ERROR_GEN_FAILURE;
}

class WindowsFile final : public File {
 public:
  WindowsFile(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;
  ~WindowsFile() override { close(); }

  std::optional<std::size_t> read(std::span<char> buffer) override {
    DWORD count = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(buffer.size(), MAX_TRANSFER));
    if (::ReadFile(handle_, buffer.data(), wanted, &count, nullptr)) return count;
    // The writer of a pipe closing its end is the end of the file.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    last_error_ = system_error_number();
    return std::nullopt;
  }

  bool write(std::span<const char> bytes) override {
    while (!bytes.empty()) {
      DWORD count = 0;
      const DWORD wanted = static_cast<DWORD>(std::min(bytes.size(), MAX_TRANSFER));
      if (!::WriteFile(handle_, bytes.data(), wanted, &count, nullptr) || count == 0) {
        last_error_ = system_error_number();
        return false;
      }
      bytes = bytes.subspan(count);
    }
    return true;
  }

  bool truncate() override {
    if (::GetFileType(handle_) != FILE_TYPE_DISK) return true;
    if (::SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle_)) return true;
    last_error_ = system_error_number();
    return false;
  }

  bool is_regular_file() const override { return ::GetFileType(handle_) == FILE_TYPE_DISK; }

  std::optional<std::uint64_t> regular_file_size() const override {
    LARGE_INTEGER size{};
    if (!is_regular_file() || !::GetFileSizeEx(handle_, &size) || size.QuadPart < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  bool rewind() override {
    if (::GetFileType(handle_) == FILE_TYPE_DISK && ::SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
      return true;
    }
    last_error_ = system_error_number();
    return false;
  }

  int last_error() const override { return last_error_; }

  std::optional<FileIdentity> identity() const override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle_, &info)) return std::nullopt;
    const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return FileIdentity{info.dwVolumeSerialNumber, index};
  }

  int close() override {
    if (handle_ == INVALID_HANDLE_VALUE || !owned_) return 0;
    const bool closed = ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? 0 : system_error_number();
  }

 private:
  HANDLE handle_;
  bool owned_;
  int last_error_ = 0;
};

std::wstring to_wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
  std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0)), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string from_wide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(wide.size(), std::numeric_limits<int>::max()));
  std::string text(
      static_cast<std::size_t>(::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)),
      '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
  return text;
}

// A path whose full form reaches MAX_PATH opens only in the \\?\ form, which
// takes a full path and no further normalisation.
std::wstring openable_form(std::wstring path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size < MAX_PATH) return path;
  std::wstring full(size, L'\0');
  full.resize(::GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (full.size() >= 3 && full.starts_with(L"\\\\") && full[2] != L'?' && full[2] != L'.') {
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return path;
}

DWORD disposition_for(Creation creation) {
  return creation == Creation::CREATE_IF_MISSING ? OPEN_ALWAYS : OPEN_EXISTING;
}

// Opens with every kind of sharing, as POSIX does, so that a file may be open
// for reading and writing at once (the check that the trace is not the
// output needs both open). Without FILE_FLAG_BACKUP_SEMANTICS a directory
// does not open.
int open_handle(std::string_view path, DWORD access, DWORD disposition, HANDLE& handle) {
  if (path.find('\0') != std::string_view::npos) return ERROR_INVALID_NAME;
  const std::wstring native = openable_form(to_wide(path));
  handle = ::CreateFileW(native.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle == INVALID_HANDLE_VALUE ? system_error_number() : 0;
}

std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  const bool separated = path.ends_with('\\') || path.ends_with('/') || (path.size() == 2 && path[1] == ':');
  if (!path.empty() && !separated) path += '\\';
  return path += name;
}

bool is_regular(DWORD attributes) { return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0; }

DirectoryListing list_directory(std::string_view directory) {
  if (directory.find('\0') != std::string_view::npos) return {ERROR_INVALID_NAME, {}};
  const std::wstring pattern = openable_form(to_wide(join_path(directory, "*")));
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A directory without a single entry.
    if (error == ERROR_FILE_NOT_FOUND) return {};
    return {system_error_number(), {}};
  }
  DirectoryListing listing;
  do {
    if (is_regular(found.dwFileAttributes)) listing.names.push_back(from_wide(found.cFileName));
  } while (::FindNextFileW(search, &found));
  if (::GetLastError() != ERROR_NO_MORE_FILES) listing.error = system_error_number();
  ::FindClose(search);
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

// A file made under a name no other has, deleted by the system when its
// last handle closes, a process that dies included.
TemporaryFile make_file_deleted_on_close() {
  std::wstring directory(MAX_PATH + 1, L'\0');
  directory.resize(::GetTempPathW(static_cast<DWORD>(directory.size()), directory.data()));
  TemporaryFile made{nullptr, 0, from_wide(directory)};
  if (directory.empty()) {
    made.error = system_error_number();
    return made;
  }
  const DWORD process = ::GetCurrentProcessId();
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = directory + L"tracesym-" + std::to_wstring(process) + L"-" +
                              std::to_wstring(::GetTickCount() + attempt) + L".tmp";
    const HANDLE handle =
        ::CreateFileW(openable_form(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      made.file = std::make_unique<WindowsFile>(handle, true);
      return made;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  made.error = system_error_number();
  return made;
}

bool is_path_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The last component of a path: what follows its last separator.
std::string_view last_component(std::string_view path) {
  const auto last = std::find_if(path.rbegin(), path.rend(), is_path_separator);
  return path.substr(static_cast<std::size_t>(path.rend() - last));
}

// Whether a name stands for the null device, which MS-DOS finds in every
// directory and under every extension: NUL, C:\DIR\nul.txt, \\.\NUL.
bool names_null_device(std::string_view path) {
  std::string_view name = last_component(path);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() != 3) return false;
  constexpr std::string_view NUL = "NUL";
  for (std::size_t i = 0; i < NUL.size(); ++i) {
    if ((name[i] & ~0x20) != NUL[i]) return false;
  }
  return true;
}

bool is_absent_error(int error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
      return true;
    default:
      return false;
  }
}

// A directory does not open as a file: the open fails as if access were
// denied, and the attributes tell the two apart.
Unopened unopened_at(std::string_view path, int error) {
  if (is_absent_error(error)) return Unopened::ABSENT;
  const DWORD attributes = ::GetFileAttributesW(openable_form(to_wide(path)).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Unopened::DIRECTORY;
  }
  return Unopened::REFUSED;
}

// The C runtime's standard streams carry the program's messages; in text mode
// they would put a CR before every LF on this host only.
void set_binary_mode(std::FILE* stream) {
  const int descriptor = _fileno(stream);
  if (descriptor >= 0) _setmode(descriptor, _O_BINARY);
}

class WindowsHost final : public Host {
 public:
  WindowsHost() : standard_output_(::GetStdHandle(STD_OUTPUT_HANDLE), false) {
    set_binary_mode(stdout);
    set_binary_mode(stderr);
  }

  int open_file(std::unique_ptr<File>& handle, std::string_view path, Creation creation, Access access) override {
    const DWORD rights = access == Access::WRITE_ONLY ? GENERIC_WRITE : GENERIC_READ;
    HANDLE opened = INVALID_HANDLE_VALUE;
    if (const int error = open_handle(path, rights, disposition_for(creation), opened)) return error;
    handle = std::make_unique<WindowsFile>(opened, true);
    return 0;
  }

  DosPathOpen open_dos_path(std::string_view dos_path) override {
    DosPathOpen result{nullptr, 0, std::string(dos_path)};
    HANDLE opened = INVALID_HANDLE_VALUE;
    result.error = open_handle(dos_path, GENERIC_READ, OPEN_EXISTING, opened);
    if (result.error != 0) {
      result.unopened = unopened_at(dos_path, result.error);
      return result;
    }
    result.file = std::make_unique<WindowsFile>(opened, true);
    return result;
  }

  // The open of a pipe does not wait here, but its reads may: only a file
  // on a disk, or the null device, is read as a configuration file.
  DosPathOpen open_configuration_file(std::string_view dos_path) override {
    DosPathOpen result = open_dos_path(dos_path);
    if (result.file == nullptr || result.file->is_regular_file()) return result;
    if (names_null_device(dos_path)) return result;
    result.file.reset();
    result.error = NOT_A_REGULAR_FILE;
    result.unopened = Unopened::REFUSED;
    return result;
  }

  PathStatus path_status(std::string_view path) override {
    if (path.find('\0') != std::string_view::npos) return {PathKind::NOTHING, ERROR_INVALID_NAME};
    const DWORD attributes = ::GetFileAttributesW(openable_form(to_wide(path)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {PathKind::NOTHING, system_error_number()};
    return {(attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::DIRECTORY : PathKind::FILE, 0};
  }

  DirectoryListing list_regular_files(std::string_view directory) override { return list_directory(directory); }

  TemporaryFile make_temporary_file() override { return make_file_deleted_on_close(); }

  File& standard_output() override { return standard_output_; }

  std::unique_ptr<File> open_standard_input() override {
    return std::make_unique<WindowsFile>(::GetStdHandle(STD_INPUT_HANDLE), false);
  }

  std::optional<std::string_view> environment_string(std::size_t index) override {
    return environment_.string_at(_environ, index);
  }

  int current_drive() override { return _getdrive(); }

  int create_directory(std::string_view path) override {
    if (path.find('\0') != std::string_view::npos) return ERROR_INVALID_NAME;
    const std::wstring native = openable_form(to_wide(path));
    if (::CreateDirectoryW(native.c_str(), nullptr)) return 0;
    const int error = system_error_number();
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return 0;
    }
    return error;
  }

  // Opened without any access, which reads nothing and waits for nothing.
  std::optional<FileIdentity> path_identity(std::string_view path) override {
    if (path.find('\0') != std::string_view::npos) return std::nullopt;
    const std::wstring native = openable_form(to_wide(path));
    const HANDLE handle = ::CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    WindowsFile file(handle, true);
    return file.identity();
  }

  std::string_view file_name_of(std::string_view path) const override { return last_component(path); }

  std::string path_in_directory(std::string_view directory, std::string_view name) const override {
    return join_path(directory, name);
  }

  // The name in upper case as the file system compares names: letter by
  // letter, in no language's particular rules.
  std::string file_name_key(std::string_view name) const override {
    std::wstring wide = to_wide(name);
    if (!wide.empty()) {
      const int size = static_cast<int>(wide.size());
      ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, wide.data(), size, nullptr, nullptr,
                      0);
    }
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
  }

  unsigned processor_count() override {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1;
  }

 private:
  WindowsFile standard_output_;
  CountedEnvironment environment_;
};

}  // namespace

std::string error_text(int error) {
  if (error == NOT_A_REGULAR_FILE) return "not a regular file";
  char* text = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length != 0 && text != nullptr ? std::string(text, length) : "Error " + std::to_string(error);
  ::LocalFree(text);
  // The system's texts end with a full stop and CR LF.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

Host& native_host() {
  static WindowsHost host;
  return host;
}

}  // namespace host

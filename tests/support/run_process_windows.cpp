#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <thread>

#include "tests/support/run_process.h"

namespace testing_support {

namespace {

// Closes a Win32 handle when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  HANDLE get() const { return handle_; }
  HANDLE* out() { return &handle_; }
  void reset() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// One argument as the C runtime's command-line parser reads it back:
// quotes around it when it is empty or holds white space or a quote, a
// backslash before each quote, and the backslashes right before a quote (or
// before the closing quote) doubled.
std::string quote_argument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

std::string command_line(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = quote_argument(program);
  for (const std::string& argument : arguments) line += ' ' + quote_argument(argument);
  return line;
}

// NAME=value strings, each ended by a NUL, in the order given, and a NUL
// after the last (two for an empty environment).
std::string environment_block(const std::vector<std::string>& environment) {
  std::string block;
  for (const std::string& entry : environment) block += entry + '\0';
  if (block.empty()) block += '\0';
  return block + '\0';
}

SECURITY_ATTRIBUTES inheritable() { return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

// A pipe whose write end the child inherits.
void make_pipe(Handle& read_end, Handle& write_end) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  if (!::CreatePipe(read_end.out(), write_end.out(), &attributes, 0) ||
      !::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0)) {
    throw std::runtime_error("CreatePipe");
  }
}

// A pipe whose read end the child inherits as its standard input; the
// write end stays here, for feed().
HANDLE input_pipe(Handle& write_end) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  Handle read_end;
  if (!::CreatePipe(read_end.out(), write_end.out(), &attributes, 0) ||
      !::SetHandleInformation(write_end.get(), HANDLE_FLAG_INHERIT, 0)) {
    throw std::runtime_error("CreatePipe");
  }
  const HANDLE read_handle = read_end.get();
  *read_end.out() = nullptr;  // handed to the caller
  return read_handle;
}

// Writes the bytes into the child's standard input and closes it, so that
// the child reads to an end; stops early when the child closes its end
// without reading them all.
void feed(Handle& write_end, const std::string& bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 65536));
    DWORD count = 0;
    if (!::WriteFile(write_end.get(), bytes.data() + written, piece, &count, nullptr)) break;
    written += count;
  }
  write_end.reset();
}

HANDLE open_inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  const HANDLE file = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
  return file;
}

void drain(HANDLE pipe, std::string& sink) {
  std::array<char, 65536> chunk{};
  DWORD count = 0;
  while (::ReadFile(pipe, chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr) && count > 0) {
    sink.append(chunk.data(), count);
  }
}

// Exit codes from 0xC0000000 up are the system's reports of a crash.
int exit_status(HANDLE process) {
  DWORD code = 0;
  if (!::GetExitCodeProcess(process, &code) || code >= 0xC0000000u) return -1;
  return static_cast<int>(code);
}

std::size_t peak_working_set(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::K32GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

}  // namespace

const char* const NULL_DEVICE = "NUL";

ProcessResult run_process(const ProcessRequest& request) {
  Handle out_read, out_write, err_read, err_write;
  make_pipe(out_read, out_write);
  make_pipe(err_read, err_write);
  const std::filesystem::path input_path = request.standard_input_file.empty() ? "NUL" : request.standard_input_file;
  Handle input_feed;
  Handle input(request.standard_input ? input_pipe(input_feed)
                                      : open_inheritable(input_path, GENERIC_READ, OPEN_EXISTING));
  const bool to_file = !request.close_standard_output && !request.standard_output_file.empty();
  // Truncated when it exists, as a shell's redirection does, or appended to.
  const DWORD output_access = request.standard_output_appends ? FILE_APPEND_DATA : GENERIC_WRITE;
  const DWORD output_disposition = request.standard_output_appends ? OPEN_ALWAYS : CREATE_ALWAYS;
  Handle output_file(to_file ? open_inheritable(request.standard_output_file, output_access, output_disposition)
                             : nullptr);

  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = request.close_standard_output ? nullptr : to_file ? output_file.get() : out_write.get();
  startup.hStdError = err_write.get();

  const std::string program = std::filesystem::absolute(request.program).make_preferred().string();
  std::string line = command_line(program, request.arguments);
  std::string environment = environment_block(request.environment);
  const std::string directory = request.directory.empty() ? std::string() : request.directory.string();
  PROCESS_INFORMATION child{};
  if (!::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, environment.data(),
                        directory.empty() ? nullptr : directory.c_str(), &startup, &child)) {
    throw std::runtime_error("CreateProcess " + program);
  }
  Handle process(child.hProcess);
  Handle thread(child.hThread);
  // Only the child holds the write ends now, so the reads end when it does;
  // and the input's read end, so that feeding fails once it has ended.
  out_write.reset();
  err_write.reset();
  output_file.reset();
  input.reset();

  ProcessResult result;
  std::thread input_writer;
  if (request.standard_input)
    input_writer = std::thread(feed, std::ref(input_feed), std::cref(*request.standard_input));
  std::thread error_reader(drain, err_read.get(), std::ref(result.standard_error));
  drain(out_read.get(), result.standard_output);
  error_reader.join();
  if (input_writer.joinable()) input_writer.join();
  ::WaitForSingleObject(process.get(), INFINITE);
  result.status = exit_status(process.get());
  result.peak_memory_bytes = peak_working_set(process.get());
  return result;
}

}  // namespace testing_support

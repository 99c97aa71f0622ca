#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string_view>

#include "tests/support/run_process.h"

namespace testing_support {

namespace {

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

[[noreturn]] void become_child(const ProcessRequest& request, int in_pipe, int out_pipe, int err_pipe) {
  ::signal(SIGPIPE, SIG_DFL);
  if (!request.directory.empty() && ::chdir(request.directory.c_str()) != 0) ::_exit(127);
  if (request.standard_input && ::dup2(in_pipe, STDIN_FILENO) < 0) ::_exit(127);
  if (!request.standard_input_file.empty()) {
    const int file = ::open(request.standard_input_file.c_str(), O_RDONLY);
    if (file < 0 || ::dup2(file, STDIN_FILENO) < 0) ::_exit(127);
  }
  if (request.close_standard_output) {
    ::close(STDOUT_FILENO);
  } else if (!request.standard_output_file.empty()) {
    const int mode = request.standard_output_appends ? O_APPEND : O_TRUNC;
    const int file = ::open(request.standard_output_file.c_str(), O_WRONLY | O_CREAT | mode, 0666);
    if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) ::_exit(127);
  } else if (::dup2(out_pipe, STDOUT_FILENO) < 0) {
    ::_exit(127);
  }
  if (::dup2(err_pipe, STDERR_FILENO) < 0) ::_exit(127);
  std::vector<std::string> arguments{request.program.string()};
  arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
  std::vector<std::string> environment = request.environment;
  ::execve(request.program.c_str(), pointers_to(arguments).data(), pointers_to(environment).data());
  ::_exit(127);
}

// Writes what is left of the input as far as the pipe takes it; false once
// it is all written or the child has closed its end.
bool feed(int in_pipe, std::string_view& input) {
  const ssize_t count = ::write(in_pipe, input.data(), input.size());
  if (count < 0) return errno == EAGAIN;
  input.remove_prefix(static_cast<std::size_t>(count));
  return !input.empty();
}

// Feeds standard input and reads standard output and error to their ends,
// whichever the child is ready for first, so that neither side waits for
// the other however much each writes.
void exchange(int in_pipe, std::string_view input, int out_pipe, int err_pipe, ProcessResult& result) {
  std::array<pollfd, 3> pipes{pollfd{out_pipe, POLLIN, 0}, pollfd{err_pipe, POLLIN, 0}, pollfd{in_pipe, POLLOUT, 0}};
  std::array<std::string*, 2> sinks{&result.standard_output, &result.standard_error};
  std::array<char, 65536> chunk{};
  if (input.empty()) {
    ::close(in_pipe);
    pipes[2].fd = -1;
  }
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (::poll(pipes.data(), pipes.size(), -1) < 0) continue;
    if (pipes[2].fd >= 0 && pipes[2].revents != 0 && !feed(in_pipe, input)) {
      ::close(in_pipe);
      pipes[2].fd = -1;
    }
    for (std::size_t i = 0; i < sinks.size(); ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      const ssize_t count = ::read(pipes[i].fd, chunk.data(), chunk.size());
      if (count > 0) {
        sinks[i]->append(chunk.data(), static_cast<std::size_t>(count));
      } else {
        ::close(pipes[i].fd);
        pipes[i].fd = -1;
        --open_pipes;
      }
    }
  }
  if (pipes[2].fd >= 0) ::close(in_pipe);
}

}  // namespace

const char* const NULL_DEVICE = "/dev/null";

ProcessResult run_process(const ProcessRequest& request) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  // A child that ends without reading all of its input makes the write fail
  // with EPIPE instead of ending the test; the child itself gets the
  // default action back before it starts.
  ::signal(SIGPIPE, SIG_IGN);
  if (child == 0) become_child(request, in_pipe[0], out_pipe[1], err_pipe[1]);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  ProcessResult result;
  exchange(in_pipe[1], request.standard_input ? std::string_view(*request.standard_input) : std::string_view(),
           out_pipe[0], err_pipe[0], result);
  int wait_status = 0;
  rusage usage{};
  while (::wait4(child, &wait_status, 0, &usage) < 0) {
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.peak_memory_bytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // reported in KiB
  return result;
}

}  // namespace testing_support

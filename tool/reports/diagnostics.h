// What tracesym says on standard error besides its fixed messages: why a run
// failed, warnings when the names it wrote cannot be trusted, and, asked
// with -v, what it found. One line each, beginning "tracesym: ". The library
// forms the lines; only the entry writes them.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace tool {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // One whole line, without its line break.
  virtual void report(std::string_view line) = 0;
};

// Hands each line on to another sink under a lock, for the threads that
// rewrite traces side by side: lines of different traces may interleave,
// but no line is cut by another, and each thread's lines keep their order.
class SerializedDiagnostics final : public Diagnostics {
 public:
  explicit SerializedDiagnostics(Diagnostics& sink) : sink_(sink) {}
  void report(std::string_view line) override {
    const std::lock_guard lock(mutex_);
    sink_.report(line);
  }

 private:
  Diagnostics& sink_;
  std::mutex mutex_;
};

// "tracesym: " and the text.
std::string diagnostic(std::string_view text);

// A text from outside (an argument, a path, a configuration value, a line
// of a trace or a map) as the lines show it: in single quotes, with every
// byte that is not text written as \xhh (host::printable), so that what
// reaches a terminal is never a control sequence. A backslash stays as it
// is, so that an MS-DOS path reads as written.
std::string quoted(std::string_view text);

// "tracesym: cannot <action> <name>: <the host's reason>", the name being a
// quoted path or "standard output"; without the reason when the error number
// is 0 (the host could not tell).
std::string cannot(std::string_view action, std::string_view name, int error);

}  // namespace tool

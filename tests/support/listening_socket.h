// FIFOs and Unix-domain sockets in the file system, for the tests of what
// does not open as a file (POSIX hosts only). Their names must be short: a
// socket's must fit a field of 108 bytes, and a configuration item may have
// at most 143 characters, which a temporary directory under a long TMPDIR
// does not leave room for. So they are made in a fresh directory under /tmp.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

// A fresh directory under /tmp, removed with all it holds at the end.
class ShortTempDir {
 public:
  ShortTempDir() {
    std::string pattern = "/tmp/tsym-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ShortTempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ShortTempDir(const ShortTempDir&) = delete;
  ShortTempDir& operator=(const ShortTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A socket that listens at a name of the file system.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::filesystem::path& path) : path_(path) {
    sockaddr_un address{};
    const std::string name = path_.string();
    if (name.size() >= sizeof address.sun_path) return;
    descriptor_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (descriptor_ < 0) return;
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path, name.size());
    bound_ = ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~ListeningSocket() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

  bool bound() const { return bound_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int descriptor_ = -1;
  bool bound_ = false;
};

}  // namespace testing_support

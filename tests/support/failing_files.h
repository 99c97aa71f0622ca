// Files of POSIX hosts through which tests make writes and reads fail. Not
// every such host has them (a container without /proc, for one): a test that
// needs one skips where it is missing, and says which.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Every write to it fails: the disk is full.
inline const std::string FULL_DEVICE = "/dev/full";
// It opens, and its first page reads as an error.
inline const std::string UNREADABLE_FILE = "/proc/self/mem";

// Why a test that needs these paths cannot run on this host, or empty when
// it can. Paths other than the two above are taken to be the test's own.
inline std::string missing_failing_files(const std::vector<std::string>& paths) {
  std::string missing;
  for (const std::string& path : paths) {
    if ((path == FULL_DEVICE || path == UNREADABLE_FILE) && !std::filesystem::exists(path)) {
      missing += (missing.empty() ? "this host has no " : " and no ") + path;
    }
  }
  return missing;
}

}  // namespace testing_support

/*
 * Walks a path from left to right, keeping the prefix matched so far. A directory is listed only
 * when the next component does not exist as written. Each match is settled before the next
 * component is tried, with no going back, so a later component without a match fails the whole
 * path.
 */
#include "host/posix/case_resolve.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "host/ascii_case.h"

namespace host {

namespace {

bool exists(const std::string& path) {
  struct stat info {};
  // lstat() lets a symbolic link count as existing even when its target is missing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::string join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + '/' + std::string(name);
}

// The entry of `directory` equal to `name` but for ASCII letter case, the
// first in byte order when there are several.
std::optional<std::string> find_folded_entry(const std::string& directory, std::string_view name) {
  // An empty prefix is the start of a relative path, so the current directory is listed.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.empty() ? "." : directory.c_str()), ::closedir);
  if (!listing) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view candidate(entry->d_name);
    // readdir() promises no order, hence the comparison: README beats ReadMe, as 'E' sorts before
    // 'e'.
    if (equal_ignoring_ascii_case(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  return best;
}

}  // namespace

std::optional<std::string> resolve_path_case(std::string_view path) {
  std::string resolved = path.starts_with('/') ? "/" : "";
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Doubled and trailing slashes vanish here: "a//b/" resolves as "a/b".
    if (component.empty()) continue;
    std::string exact = join(resolved, component);
    if (component == "." || component == ".." || exists(exact)) {
      resolved = std::move(exact);
      continue;
    }
    const std::optional<std::string> folded = find_folded_entry(resolved, component);
    if (!folded) return std::nullopt;
    resolved = join(resolved, *folded);
  }
  return resolved;
}

}  // namespace host

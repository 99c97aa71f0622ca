/*
 * Builds shared file operations on the virtual interface: an open that refuses irregular files, a
 * close that also releases the handle, and an identity comparison.
 */
#include "host/host.h"

namespace host {

DosPathOpen Host::open_configuration_file(std::string_view dos_path) {
  DosPathOpen opened = open_dos_path(dos_path);
  if (opened.file != nullptr && !opened.file->is_regular_file()) {
    opened.file.reset();
    opened.error = NOT_A_REGULAR_FILE;
    opened.unopened = Unopened::REFUSED;
  }
  return opened;
}

int close_file(std::unique_ptr<File>& handle) {
  if (handle == nullptr) return 0;
  const int error = handle->close();
  handle.reset();
  return error;
}

bool same_regular_file(const File& a, const File& b) {
  if (!a.is_regular_file() || !b.is_regular_file()) return false;
  const std::optional<FileIdentity> identity = a.identity();
  // Two files that both lack an identity do not count as the same.
  return identity && identity == b.identity();
}

}  // namespace host

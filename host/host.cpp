#include "host/host.h"

namespace host {

int close_file(std::unique_ptr<File>& handle) {
  if (handle == nullptr) return 0;
  const int error = handle->close();
  handle.reset();
  return error;
}

}  // namespace host

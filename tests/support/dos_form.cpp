#include "tests/support/dos_form.h"

#include <algorithm>

namespace testing_support {

std::string dos_form(const std::filesystem::path& path) {
  std::string dos = path.string();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return path.is_absolute() && !path.has_root_name() ? "C:" + dos : dos;
}

}  // namespace testing_support

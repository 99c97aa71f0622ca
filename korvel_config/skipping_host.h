// The host of the run as a lookup would see it if missing configuration
// files were skipped, for the forms that look at what the configuration
// says beyond an item that does not open.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"

namespace korvel_config {

// Forwards everything to the host it is given, except that its environment
// begins with one more string, MISSING_CONFIG_ERROR=FALSE, which a lookup
// reads first: every item of CONFIG_FILES that does not open is then
// skipped. The host's own strings follow, each one place further on.
class SkippingHost final : public host::Host {
 public:
  explicit SkippingHost(host::Host& host) : host_(host) {}

  int open_file(std::unique_ptr<host::File>& handle, std::string_view path, host::Creation creation,
                host::Access access) override {
    return host_.open_file(handle, path, creation, access);
  }
  host::DosPathOpen open_dos_path(std::string_view dos_path) override { return host_.open_dos_path(dos_path); }
  host::PathStatus path_status(std::string_view path) override { return host_.path_status(path); }
  host::DirectoryListing list_regular_files(std::string_view directory) override {
    return host_.list_regular_files(directory);
  }
  host::TemporaryFile make_temporary_file() override { return host_.make_temporary_file(); }
  host::DosPathOpen open_configuration_file(std::string_view dos_path) override {
    return host_.open_configuration_file(dos_path);
  }
  host::File& standard_output() override { return host_.standard_output(); }
  std::unique_ptr<host::File> open_standard_input() override { return host_.open_standard_input(); }
  std::optional<std::string_view> environment_string(std::size_t index) override {
    if (index == 0) return SKIP;
    return host_.environment_string(index - 1);
  }
  int current_drive() override { return host_.current_drive(); }
  unsigned processor_count() override { return host_.processor_count(); }
  int create_directory(std::string_view path) override { return host_.create_directory(path); }
  std::optional<host::FileIdentity> path_identity(std::string_view path) override { return host_.path_identity(path); }
  std::string_view file_name_of(std::string_view path) const override { return host_.file_name_of(path); }
  std::string path_in_directory(std::string_view directory, std::string_view name) const override {
    return host_.path_in_directory(directory, name);
  }
  std::string file_name_key(std::string_view name) const override { return host_.file_name_key(name); }

  // The position in the host's own environment of the string at `index`
  // here (the added string has none).
  static std::size_t own_position(std::size_t index) { return index - 1; }

 private:
  static constexpr std::string_view SKIP = "MISSING_CONFIG_ERROR=FALSE";

  host::Host& host_;
};

}  // namespace korvel_config

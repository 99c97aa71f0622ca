#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "config/config_expand.h"
#include "config/config_lookup.h"
#include "config/config_source.h"
#include "config/config_text.h"
#include "config/lookup_state.h"

namespace config {

namespace {

constexpr char LIST_TEXT[] = "%CONFIG_FILES%";
constexpr std::uint16_t LIST_TEXT_LENGTH = sizeof LIST_TEXT;  // its characters and the terminator
constexpr char ITEM_SEPARATOR = ';';
constexpr std::string_view DIRECTORY_FILE = "\\CONFIG.KOR";
constexpr std::string_view MISSING_CONFIG_ERROR = "MISSING_CONFIG_ERROR";
constexpr std::size_t PATH_SIZE = 144;  // the longest name that opens has 143 characters
constexpr std::size_t READ_BUFFER_SIZE = 4096;

// Sets a flag of the lookup state for the duration of a nested call.
class BusyFlag {
 public:
  explicit BusyFlag(std::uint16_t& flag) : flag_(flag) { flag_ = 1; }
  ~BusyFlag() { flag_ = 0; }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  std::uint16_t& flag_;
};

// The next line of the file, at most length - 1 characters, ending with its
// LF when the whole line fitted. False at the end of the file or on a read
// error.
bool read_line(host::TextReader& file, char* line, std::uint16_t length) {
  if (length < 2) return false;
  const std::optional<std::string_view> piece = file.read_piece(length - 1);
  if (!piece) return false;
  std::copy(piece->begin(), piece->end(), line);
  line[piece->size()] = '\0';
  return true;
}

void close_file(ConfigFileSourceState& source) {
  if (source.file == nullptr) return;
  source.file->close();
  source.file.reset();
}

// A name too long for the path buffer does not open.
std::unique_ptr<host::TextReader> open_text_file(std::string_view path) {
  if (path.size() >= PATH_SIZE) return nullptr;
  std::unique_ptr<host::File> file = lookup_host().open_dos_path(path).file;
  if (file == nullptr) return nullptr;
  return std::make_unique<host::TextReader>(std::move(file), READ_BUFFER_SIZE);
}

// An item is a file, or a directory that stands for the CONFIG.KOR in it.
std::unique_ptr<host::TextReader> open_item(std::string_view item) {
  if (auto file = open_text_file(item)) return file;
  std::string_view directory = item;
  if (!directory.empty() && directory.back() == '\\') directory.remove_suffix(1);
  if (directory.size() + DIRECTORY_FILE.size() >= PATH_SIZE) return nullptr;
  std::array<char, PATH_SIZE> path{};
  char* const end = std::copy(directory.begin(), directory.end(), path.begin());
  std::copy(DIRECTORY_FILE.begin(), DIRECTORY_FILE.end(), end);
  return open_text_file(std::string_view(path.data(), directory.size() + DIRECTORY_FILE.size()));
}

// Expands the list of files. The expansion's own lookups find no lines in
// this source while the flag is set, so CONFIG_FILES and what it refers to
// never come from a configuration file.
bool make_list(ConfigFileSourceState& source, ConfigStatus& status) {
  std::uint16_t output_length = 0;
  {
    BusyFlag busy(lookup_state().config_files_busy);
    config_expand(status, LIST_TEXT, LIST_TEXT_LENGTH, source.list.data(), FILE_LIST_SIZE, output_length);
  }
  return output_length != 0 && status.code == 0;
}

// The next item of the list, cut out in place at its ";", exactly as written.
// Nothing when the list is exhausted or could not be made (then status may
// hold the expansion's error).
std::optional<std::string_view> next_item(ConfigFileSourceState& source, ConfigStatus& status) {
  if (!source.list_made) {
    if (!make_list(source, status)) return std::nullopt;
    source.list_made = true;
    source.item = source.scan = 0;
  } else {
    source.item = source.scan;
    if (source.list[source.item] == '\0') return std::nullopt;
  }
  std::uint16_t end = source.item;
  while (source.list[end] != '\0' && source.list[end] != ITEM_SEPARATOR) ++end;
  source.scan = end;
  if (source.list[end] == ITEM_SEPARATOR) {
    source.list[end] = '\0';
    source.scan = end + 1;
  }
  return std::string_view(source.list.data() + source.item, end - source.item);
}

// Asks MISSING_CONFIG_ERROR, afresh for every item that does not open. True
// when the source must stop: the value begins with T or t, or the lookup
// itself failed; status then holds the error.
bool missing_file_stops(ConfigFileSourceState& source, ConfigStatus& status) {
  {
    BusyFlag busy(lookup_state().missing_config_busy);
    config_lookup_first(status, "", "", MISSING_CONFIG_ERROR, source.missing_entry);
  }
  if (status.code != 0) return true;
  if (fold_to_upper(source.missing_entry.value[0]) != 'T') return false;
  report_error(status, CONFIG_LOOKUP_ERROR, CONFIG_FILE_MISSING);
  return true;
}

}  // namespace

std::uint16_t config_file_source(SourceContext& context, ConfigStatus& status, char* line, std::uint16_t length,
                                 std::int16_t close) {
  status.code = 0;
  LookupState& state = lookup_state();
  if (state.config_files_busy != 0) return 0;  // even the close call: this sweep opened nothing
  ConfigFileSourceState& source = context.config_file;
  if (close == 1) {
    close_file(source);
    return 0;
  }
  for (;;) {
    if (source.file != nullptr) {
      if (read_line(*source.file, line, length)) return 1;
      close_file(source);  // at its end, or unreadable: on to the next item
    }
    const std::optional<std::string_view> item = next_item(source, status);
    if (!item) return 0;
    source.file = open_item(*item);
    if (source.file != nullptr) continue;
    // Reading for the lookup of MISSING_CONFIG_ERROR ends at the first item
    // that does not open.
    if (state.missing_config_busy != 0) return 0;
    if (missing_file_stops(source, status)) return 0;
  }
}

}  // namespace config

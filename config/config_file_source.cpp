#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_expand.h"
#include "config/config_files.h"
#include "config/config_limits.h"
#include "config/config_lookup.h"
#include "config/config_source.h"
#include "config/config_text.h"
#include "config/lookup_state.h"
#include "host/text_reader.h"

namespace config {

namespace {

constexpr char LIST_TEXT[] = "%CONFIG_FILES%";
constexpr std::uint16_t LIST_TEXT_LENGTH = sizeof LIST_TEXT;  // its characters and the terminator
constexpr std::size_t READ_BUFFER_SIZE = 4096;

}  // namespace

// The state of the source during one sweep.
struct ConfigFileSweep {
  std::unique_ptr<host::TextReader> file;   // the file being read, or none
  bool list_made = false;                   // false until CONFIG_FILES has been expanded
  std::uint16_t item = 0;                   // start of the current item in list
  std::uint16_t scan = 0;                   // where the search for the next item goes on
  std::array<char, FILE_LIST_SIZE> list{};  // the expanded list, cut into items in place
  ConfigEntry missing_entry{};              // the answer for MISSING_CONFIG_ERROR
  // The file being read: how it was tried, whether its first read has been
  // reported, and the number of the line delivered last.
  FileAttempt attempt;
  bool attempt_reported = false;
  std::size_t line_number = 0;
};

void ConfigFileSweepDeleter::operator()(ConfigFileSweep* sweep) const { delete sweep; }

namespace {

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

// Keeps the origin of the answer that a nested lookup finds.
class AnswerOrigin final : public LookupObserver {
 public:
  void line_matched(const ConfigEntry&, const LineOrigin& origin, MatchUse use) override {
    if (use == MatchUse::ANSWER || use == MatchUse::FAILED) origin_ = origin;
  }
  const LineOrigin& origin() const { return origin_; }

 private:
  LineOrigin origin_;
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

void close_file(ConfigFileSweep& sweep) {
  if (sweep.file == nullptr) return;
  sweep.file->close();
  sweep.file.reset();
}

void report(const SourceContext& context, const FileAttempt& attempt) {
  if (context.observer != nullptr) context.observer->file_tried(attempt);
}

// One try at a path; nothing when it does not fit the path buffer.
std::optional<host::DosPathOpen> try_path(std::string_view path) {
  if (path.size() > MAX_PATH_LENGTH) return std::nullopt;
  return lookup_host().open_configuration_file(path);
}

void note_try(FileAttempt& attempt, std::string_view path, host::DosPathOpen& opened) {
  attempt.dos_path = path;
  attempt.host_path = std::move(opened.host_path);
  attempt.error = opened.error;
  attempt.unopened = opened.unopened;
}

std::unique_ptr<host::TextReader> reader_of(host::DosPathOpen& opened) {
  return std::make_unique<host::TextReader>(std::move(opened.file), READ_BUFFER_SIZE);
}

// An item is a file, or a directory that stands for the CONFIG.KOR in it.
// When it opens neither way, the attempt keeps the try that says why:
// something that is there and does not open is the item's own reason; for
// a directory, or for nothing at all, it is the CONFIG.KOR form's.
std::unique_ptr<host::TextReader> open_item(std::string_view item, FileAttempt& attempt) {
  std::optional<host::DosPathOpen> first = try_path(item);
  if (first) {
    note_try(attempt, item, *first);
    if (first->file != nullptr) return reader_of(*first);
  }
  const std::string path = directory_file_path(item);
  std::optional<host::DosPathOpen> second = try_path(path);
  if (second && second->file != nullptr) {
    note_try(attempt, path, *second);
    return reader_of(*second);
  }
  attempt.directory = first && first->unopened == host::Unopened::DIRECTORY;
  const bool item_tells = first && first->unopened == host::Unopened::REFUSED;
  if (second && !item_tells) note_try(attempt, path, *second);
  if (!first) attempt.name_length = item.size();
  if (!second && attempt.directory) attempt.name_length = path.size();
  return nullptr;
}

// The attempt at an item, before anything is known of it.
FileAttempt attempt_at(std::string_view item) {
  FileAttempt attempt;
  attempt.item = item;
  return attempt;
}

// Expands the list of files. The expansion's own lookups find no lines in
// this source while the flag is set, so CONFIG_FILES and what it refers to
// never come from a configuration file.
bool make_list(const SourceContext& context, ConfigFileSweep& sweep, ConfigStatus& status) {
  std::uint16_t output_length = 0;
  ExpansionObserver* const observer = context.observer != nullptr ? context.observer->list_expansion() : nullptr;
  {
    BusyFlag busy(lookup_state().config_files_busy);
    if (observer != nullptr) {
      config_expand(status, LIST_TEXT, LIST_TEXT_LENGTH, sweep.list.data(), FILE_LIST_SIZE, output_length, *observer);
    } else {
      config_expand(status, LIST_TEXT, LIST_TEXT_LENGTH, sweep.list.data(), FILE_LIST_SIZE, output_length);
    }
  }
  return output_length != 0 && status.code == 0;
}

// The next item of the list, cut out in place at its ";", exactly as written.
// Nothing when the list is exhausted or could not be made (then status may
// hold the expansion's error).
std::optional<std::string_view> next_item(SourceContext& context, ConfigFileSweep& sweep, ConfigStatus& status) {
  if (!sweep.list_made) {
    if (!make_list(context, sweep, status)) return std::nullopt;
    if (context.observer != nullptr) context.observer->file_list(text_of(sweep.list));
    sweep.list_made = true;
    sweep.item = sweep.scan = 0;
  } else {
    sweep.item = sweep.scan;
    if (sweep.list[sweep.item] == '\0') return std::nullopt;
  }
  const auto rest_start = sweep.list.begin() + sweep.item;
  const std::string_view rest(&*rest_start,
                              static_cast<std::size_t>(std::find(rest_start, sweep.list.end(), '\0') - rest_start));
  const auto end = static_cast<std::uint16_t>(sweep.item + item_end(rest));
  sweep.scan = end;
  if (sweep.list[end] == ITEM_SEPARATOR) {
    sweep.list[end] = '\0';
    sweep.scan = static_cast<std::uint16_t>(end + 1);
  }
  return std::string_view(sweep.list.data() + sweep.item, end - sweep.item);
}

// Asks MISSING_CONFIG_ERROR, afresh for every item that does not open. True
// when the source must stop: the value begins with T or t, or the lookup
// itself failed; status then holds the error.
bool missing_file_stops(SourceContext& context, ConfigFileSweep& sweep, ConfigStatus& status) {
  AnswerOrigin answer;
  {
    BusyFlag busy(lookup_state().missing_config_busy);
    LookupObserver* const observer = context.observer != nullptr ? &answer : nullptr;
    config_lookup_observed(status, "", "", MISSING_CONFIG_ERROR_NAME, sweep.missing_entry, nullptr, nullptr,
                           LOOKUP_FIRST, observer);
  }
  FileAttempt& attempt = sweep.attempt;
  attempt.missing_config_error = text_of(sweep.missing_entry.value);
  attempt.missing_config_error_origin = answer.origin();
  attempt.stops_lookup = status.code != 0 || missing_config_is_error(attempt.missing_config_error);
  report(context, attempt);
  if (status.code != 0) return true;
  if (!attempt.stops_lookup) return false;
  report_error(status, CONFIG_LOOKUP_ERROR, CONFIG_FILE_MISSING);
  return true;
}

// The next line of the open file. Its first read tells whether the file
// could be read; so does a read that fails later.
bool next_line(SourceContext& context, ConfigFileSweep& sweep, char* line, std::uint16_t length) {
  const bool delivered = read_line(*sweep.file, line, length);
  const bool unreadable = !delivered && sweep.file->failed();
  if (!sweep.attempt_reported || unreadable) {
    sweep.attempt.outcome = unreadable ? FileOutcome::UNREADABLE : FileOutcome::READ;
    sweep.attempt.lines_read = sweep.line_number;
    report(context, sweep.attempt);
    sweep.attempt_reported = true;
  }
  if (delivered) {
    context.delivered_from = SourceKind::CONFIG_FILE;
    context.delivered_number = ++sweep.line_number;
  }
  return delivered;
}

// Opens the next item that opens. False when the source has no more lines:
// the list is exhausted, or an item that does not open ends it (then status
// may hold the error).
bool open_next_item(SourceContext& context, ConfigFileSweep& sweep, ConfigStatus& status) {
  for (;;) {
    const std::optional<std::string_view> item = next_item(context, sweep, status);
    if (!item) return false;
    sweep.attempt = attempt_at(*item);
    sweep.attempt_reported = false;
    sweep.line_number = 0;
    sweep.file = open_item(*item, sweep.attempt);
    if (sweep.file != nullptr) return true;
    sweep.attempt.outcome = sweep.attempt.dos_path.empty() ? FileOutcome::TOO_LONG : FileOutcome::MISSING;
    if (sweep.attempt.error != 0) sweep.attempt.reason = host::error_text(sweep.attempt.error);
    // Reading for the lookup of MISSING_CONFIG_ERROR ends at the first item
    // that does not open.
    if (lookup_state().missing_config_busy != 0) return false;
    if (missing_file_stops(context, sweep, status)) return false;
  }
}

}  // namespace

std::uint16_t config_file_source(SourceContext& context, ConfigStatus& status, char* line, std::uint16_t length,
                                 std::int16_t close) {
  status.code = 0;
  if (lookup_state().config_files_busy != 0) return 0;  // even the close call: this sweep opened nothing
  if (context.config_file == nullptr) context.config_file.reset(new ConfigFileSweep);
  ConfigFileSweep& sweep = *context.config_file;
  if (close == 1) {
    close_file(sweep);
    return 0;
  }
  for (;;) {
    if (sweep.file != nullptr) {
      if (next_line(context, sweep, line, length)) return 1;
      close_file(sweep);  // at its end, or unreadable: on to the next item
    }
    if (!open_next_item(context, sweep, status)) return 0;
  }
}

LineOrigin origin_of_last_line(const SourceContext& context) {
  LineOrigin origin;
  origin.source = context.delivered_from;
  origin.number = context.delivered_number;
  if (origin.source == SourceKind::CONFIG_FILE && context.config_file != nullptr) {
    const FileAttempt& attempt = context.config_file->attempt;
    origin.item = attempt.item;
    origin.dos_path = attempt.dos_path;
    origin.host_path = attempt.host_path;
  }
  return origin;
}

}  // namespace config

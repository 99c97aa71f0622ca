// Where the lines of a lookup come from, which configuration files a sweep
// tried, and the observer through which a caller follows a whole search.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_entry.h"
#include "config/config_status.h"
#include "host/host.h"

namespace config {

enum class SourceKind {
  OTHER,  // a source outside the source table (tests)
  ENVIRONMENT,
  CONFIG_FILE,
  DEFAULTS,
};

// The origin of one configuration line.
struct LineOrigin {
  SourceKind source = SourceKind::OTHER;
  // ENVIRONMENT: the position of the string in the environment, from 0.
  // CONFIG_FILE: the line number in its file, from 1, counting the pieces of
  // at most MAX_LINE_LENGTH characters in which the reader takes a line (its
  // line feed among them): a line of MAX_LINE_LENGTH characters or more
  // counts as two or more.
  // DEFAULTS: the row of defaults_table(), from 0.
  std::size_t number = 0;
  std::string item;       // CONFIG_FILE: the item of CONFIG_FILES, exactly as written
  std::string dos_path;   // CONFIG_FILE: the MS-DOS path opened (the item, or its \CONFIG.KOR)
  std::string host_path;  // CONFIG_FILE: that path as this host opened it
};

// What became of one item of CONFIG_FILES.
enum class FileOutcome {
  READ,        // it opened and was read (to its end, or until the lookup had its answer)
  UNREADABLE,  // it opened but a read failed; the sweep went on with the next item
  MISSING,     // it opened neither as a file nor as a directory holding CONFIG.KOR
  TOO_LONG,    // nothing was tried: neither form fits the path buffer
};

struct FileAttempt {
  std::string item;  // as written in CONFIG_FILES
  // The MS-DOS path that tells what became of the item: the one read or
  // found unreadable; for MISSING the try that says why it did not open
  // (the item itself when something is there that does not open, else its
  // CONFIG.KOR form when that fitted); empty for TOO_LONG.
  std::string dos_path;
  std::string host_path;  // that path as this host tried it; empty for TOO_LONG
  FileOutcome outcome = FileOutcome::READ;
  std::size_t lines_read = 0;                        // UNREADABLE: the lines delivered before the read failed
  int error = 0;                                     // MISSING: the host's error number of that try, else 0
  std::string reason;                                // the host's text for error; empty when there is none
  host::Unopened unopened = host::Unopened::ABSENT;  // MISSING: what stands at dos_path
  // MISSING: the item is a directory, and the try that tells is that of its
  // CONFIG.KOR (or, when name_length is set, that name did not fit).
  bool directory = false;
  // TOO_LONG: the length of the item; MISSING of a directory: that of its
  // CONFIG.KOR name, when that is what did not fit. Else 0.
  std::size_t name_length = 0;
  // MISSING and TOO_LONG: whether MISSING_CONFIG_ERROR (or a failure of its
  // own lookup) made the item an error that ends the lookup.
  bool stops_lookup = false;
  // MISSING and TOO_LONG: the value of MISSING_CONFIG_ERROR that decided
  // (empty when no line sets it) and where that value came from.
  std::string missing_config_error;
  LineOrigin missing_config_error_origin;
};

// What the engine did with a line that matches the request.
enum class MatchUse {
  ANSWER,    // first match: the line found
  STORED,    // all matches: a new entry of the result list
  REPEATED,  // all matches: it repeats a stored entry, which stays
  FAILED,    // the line came with an error (or no memory was left to store it) that ends the lookup
};

class ExpansionObserver;

// Follows one lookup: the engine and the configuration-file source call it
// in the order in which the search runs. The nested lookups that the
// configuration-file source makes for its own needs (the expansion of
// CONFIG_FILES and the lookup of MISSING_CONFIG_ERROR) are not reported as
// steps of the search: the lookup of MISSING_CONFIG_ERROR shows through the
// fields of FileAttempt, and the expansion of CONFIG_FILES through the
// observer that list_expansion gives; so every file appears once, as the
// sweep of the request tried it. The calls come from inside the lookup: an
// observer records what it is given and starts no lookup of its own.
class LookupObserver {
 public:
  virtual ~LookupObserver() = default;
  // The configuration-file source is about to expand CONFIG_FILES: the
  // observer of that expansion, or null for none.
  virtual ExpansionObserver* list_expansion() { return nullptr; }
  // A sweep of a source begins.
  virtual void source_started(SourceKind) {}
  // The configuration-file source expanded CONFIG_FILES to this list.
  virtual void file_list(std::string_view) {}
  // An item was tried. For an item that opens it is called at its first
  // read, with READ or UNREADABLE; a file whose read fails after lines were
  // delivered is reported again, as UNREADABLE.
  virtual void file_tried(const FileAttempt&) {}
  // A line matched the request.
  virtual void line_matched(const ConfigEntry&, const LineOrigin&, MatchUse) {}
  // Follows a match with MatchUse::FAILED whose line was too long: the
  // length of its value (VALUE_TOO_LONG) or of the whole environment string
  // (ENVIRONMENT_LINE_TOO_LONG).
  virtual void line_too_long(std::size_t) {}
  // The lookup ends with this error.
  virtual void lookup_failed(const ConfigStatus&) {}
};

// One step of a search as SearchRecorder keeps it; `kind` tells which of the
// other fields hold something.
struct SearchStep {
  enum class Kind { SOURCE, FILE_LIST, FILE, MATCH, FAILURE };
  Kind kind = Kind::SOURCE;
  SourceKind source = SourceKind::OTHER;  // SOURCE
  std::string list;                       // FILE_LIST: the expanded CONFIG_FILES
  FileAttempt file;                       // FILE
  ConfigEntry entry{};                    // MATCH
  LineOrigin origin;                      // MATCH
  MatchUse use = MatchUse::ANSWER;        // MATCH
  std::size_t length = 0;                 // MATCH that FAILED on a line too long: see line_too_long
  ConfigStatus status{};                  // FAILURE
};

class ExpansionRecorder;

// An observer that keeps every step, in order.
class SearchRecorder final : public LookupObserver {
 public:
  SearchRecorder();
  ~SearchRecorder() override;
  SearchRecorder(SearchRecorder&&) noexcept;
  SearchRecorder& operator=(SearchRecorder&&) noexcept;

  ExpansionObserver* list_expansion() override;
  void source_started(SourceKind source) override;
  void file_list(std::string_view list) override;
  void file_tried(const FileAttempt& attempt) override;
  void line_matched(const ConfigEntry& entry, const LineOrigin& origin, MatchUse use) override;
  void line_too_long(std::size_t length) override;
  void lookup_failed(const ConfigStatus& status) override;

  const std::vector<SearchStep>& steps() const { return steps_; }
  // The expansion of CONFIG_FILES by the sweep of the configuration files;
  // null when the search did not reach it.
  const ExpansionRecorder* list_expansion_record() const { return list_expansion_.get(); }
  // The trail of the sweep: every configuration file tried, in order, each
  // once (a file that became unreadable after its first lines shows as
  // UNREADABLE).
  std::vector<FileAttempt> trail() const;

 private:
  SearchStep& add(SearchStep::Kind kind);

  std::vector<SearchStep> steps_;
  std::unique_ptr<ExpansionRecorder> list_expansion_;
};

// How a failed expansion ended.
enum class ExpansionFailure {
  NONE,
  REFERENCE,        // the lookup of a reference failed: its error is the expansion's
  PASSES,           // the last pass allowed still replaced a reference (TOO_MANY_PASSES)
  TEXT_TOO_LONG,    // the text, or the text being built, would pass MAX_EXPANSION_LENGTH characters
  OUTPUT_TOO_LONG,  // the finished text does not fit the room the caller gave
};

// Follows one expansion, reference by reference, in the order in which the
// passes meet them. Like a LookupObserver it records and starts no lookup.
class ExpansionObserver {
 public:
  virtual ~ExpansionObserver() = default;
  // The reference `name` (the text between its two "%") of pass `pass`,
  // from 1, is about to be looked up: the observer of that lookup, or null.
  virtual LookupObserver* reference_started(std::string_view /*name*/, int /*pass*/) { return nullptr; }
  // The reference was replaced by the value of this line.
  virtual void reference_found(const ConfigEntry&, const LineOrigin&) {}
  // No variable of that name was found: the reference stays as written.
  virtual void reference_not_found() {}
  // The expansion fails; for REFERENCE the status is the lookup's error.
  virtual void expansion_failed(ExpansionFailure, const ConfigStatus&) {}
};

// One reference of an expansion as ExpansionRecorder keeps it.
struct ExpandedReference {
  int pass = 0;
  std::string name;  // as written between the two "%"
  bool found = false;
  std::string value;  // found: the value put in its place
  LineOrigin origin;  // found: where that value came from
};

// An observer that keeps every reference of an expansion, how it ended, and
// the search of the reference whose lookup failed.
class ExpansionRecorder final : public ExpansionObserver {
 public:
  LookupObserver* reference_started(std::string_view name, int pass) override;
  void reference_found(const ConfigEntry& entry, const LineOrigin& origin) override;
  void reference_not_found() override;
  void expansion_failed(ExpansionFailure failure, const ConfigStatus& status) override;

  const std::vector<ExpandedReference>& references() const { return references_; }
  ExpansionFailure failure() const { return failure_; }
  const ConfigStatus& status() const { return status_; }
  // The search of the last reference looked up: for REFERENCE, the one that
  // failed (the last of references()).
  const SearchRecorder& last_search() const { return last_search_; }

 private:
  std::vector<ExpandedReference> references_;
  SearchRecorder last_search_;
  ExpansionFailure failure_ = ExpansionFailure::NONE;
  ConfigStatus status_{};
};

}  // namespace config

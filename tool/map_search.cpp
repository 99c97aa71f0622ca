#include "tool/map_search.h"

#include <functional>

#include "tool/diagnostics.h"
#include "tool/home_explanation.h"
#include "tool/open_home_map.h"

namespace tool {

namespace {

// What became of the reads of the map; it outlives the file.
struct ReadWatch {
  bool failed = false;
  int error = 0;
};

// Passes reads through and notes one that fails, so that a map that cannot
// be read is told from one without a listing.
class WatchedFile final : public host::File {
 public:
  WatchedFile(std::unique_ptr<host::File> file, ReadWatch& watch) : file_(std::move(file)), watch_(watch) {}

  std::optional<std::size_t> read(std::span<char> buffer) override {
    const std::optional<std::size_t> count = file_->read(buffer);
    if (!count) watch_ = ReadWatch{true, file_->last_error()};
    return count;
  }
  bool write(std::span<const char> bytes) override { return file_->write(bytes); }
  bool truncate() override { return file_->truncate(); }
  std::optional<host::FileIdentity> identity() const override { return file_->identity(); }
  bool is_regular_file() const override { return file_->is_regular_file(); }
  int last_error() const override { return file_->last_error(); }
  int close() override { return file_->close(); }

 private:
  std::unique_ptr<host::File> file_;
  ReadWatch& watch_;
};

// The map as found: its host path, and in words where it was found. The
// words of the home directory name where KORVEL_HOME came from, which takes
// a lookup of its own, so they are made only for a line that shows them.
struct FoundMap {
  std::unique_ptr<host::File> file;
  std::string host_path;
  std::function<std::string()> place;
};

std::string publics_held(const SymbolTable& table) {
  const std::size_t stored = table.slots().empty() ? 0 : table.slots().size() - 1;
  return std::to_string(stored) + (stored == 1 ? " public" : " publics");
}

// Loads the map found; `tried` tells of the places tried before.
MapSearch load_found(SymbolTable& table, FoundMap found, bool describe_found, std::vector<std::string> tried = {}) {
  ReadWatch reads;
  MapSearch search;
  search.explanation = std::move(tried);
  search.loaded = load_map_from(table, std::make_unique<WatchedFile>(std::move(found.file), reads));
  const std::string name = "map file " + quoted(found.host_path);
  if (search.loaded) {
    search.explanation.clear();
    if (describe_found) search.found = diagnostic(name + " " + found.place() + ": " + publics_held(table));
  } else if (reads.failed) {
    search.explanation.push_back(cannot("read", name + " " + found.place(), reads.error));
  } else {
    search.explanation.push_back(diagnostic(name + " " + found.place() + " has no \"Publics by Value\" listing"));
  }
  return search;
}

}  // namespace

MapSearch search_map(SymbolTable& table, host::Host& host, std::string_view path, bool describe_found) {
  host::DosPathOpen here = host.open_dos_path(path);
  if (here.file != nullptr) {
    const auto place = [] { return std::string("(in the current directory)"); };
    return load_found(table, {std::move(here.file), here.host_path, place}, describe_found);
  }
  std::vector<std::string> tried{
      cannot("open map file", quoted(here.host_path) + " in the current directory", here.error)};
  HomeMapSearch home = search_home_map(host, path);
  if (home.file == nullptr) {
    tried.push_back(explain_home_failure(host, home));
    free_symbols(table);
    return MapSearch{false, std::move(tried), {}};
  }
  const auto place = [&] { return "(in the home directory; " + home_origin(host, home) + ")"; };
  return load_found(table, {std::move(home.file), home.host_path, place}, describe_found, std::move(tried));
}

bool load_map(SymbolTable& table, host::Host& host, std::string_view path) {
  return search_map(table, host, path).loaded;
}

}  // namespace tool

#include "korvel_config/spelling.h"

#include <algorithm>
#include <array>

#include "config/config_entry.h"
#include "config/config_text.h"
#include "config/defaults_table.h"
#include "korvel_config/records.h"

namespace korvel_config {

namespace {

constexpr std::size_t SHORTEST_COMPARED = 5;      // a spelling shorter than this is too easy to come close to
constexpr std::size_t SHORTEST_ABBREVIATION = 4;  // nor is a shorter beginning told as a short abbreviation

// The one slip that turns `written` into `spelling`, both in upper case;
// nothing when it takes none or more than one.
std::optional<Slip> one_slip(std::string_view written, std::string_view spelling) {
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(written.begin(), written.end(), spelling.begin(), spelling.end()).first - written.begin());
  const std::string_view w = written.substr(common);
  const std::string_view s = spelling.substr(common);
  if (w.empty() && s.empty()) return std::nullopt;
  if (w.size() == s.size()) {
    if (w.size() >= 2 && w[0] == s[1] && w[1] == s[0] && w.substr(2) == s.substr(2)) return Slip::EXCHANGED;
    if (w.substr(1) == s.substr(1)) return Slip::CHANGED;
    return std::nullopt;
  }
  if (w.size() + 1 == s.size() && w == s.substr(1)) return Slip::MISSING;
  if (w.size() == s.size() + 1 && w.substr(1) == s) return Slip::EXTRA;
  return std::nullopt;
}

}  // namespace

std::optional<Misspelling> misspelling_of(std::string_view name) {
  if (name.empty() || is_table_name(name)) return std::nullopt;
  const std::string written = folded(name);
  // The beginning of one variable's name only, too short to stand for it.
  const auto table = config::defaults_table();
  const auto begins = [&](const config::DefaultRow& row) { return row.name.starts_with(written); };
  if (written.size() >= SHORTEST_ABBREVIATION && std::count_if(table.begin(), table.end(), begins) == 1) {
    const config::DefaultRow& row = *std::find_if(table.begin(), table.end(), begins);
    return Misspelling{std::string(row.name), std::string(row.name.substr(0, row.min_length)), Slip::TOO_SHORT};
  }
  for (const config::DefaultRow& row : table) {
    const std::string_view shortest = row.name.substr(0, row.min_length);
    for (const std::string_view spelling : {row.name, shortest}) {
      // A spelling that the name begins, or that begins the name, is a
      // beginning or a name of its own, not a slip.
      if (spelling.size() < SHORTEST_COMPARED || written.starts_with(spelling) || spelling.starts_with(written)) {
        continue;
      }
      if (const std::optional<Slip> slip = one_slip(written, spelling)) {
        return Misspelling{std::string(row.name), std::string(spelling), *slip};
      }
    }
  }
  return std::nullopt;
}

}  // namespace korvel_config

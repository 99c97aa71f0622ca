// The lookup engine: finds the configuration lines that define a variable,
// reading the sources in the order of the source table and parsing each line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "config/config_entry.h"
#include "config/config_origin.h"
#include "config/config_source.h"
#include "config/config_status.h"
#include "config/lookup_state.h"
#include "host/host.h"

namespace config {

enum LookupMode : std::uint16_t {
  LOOKUP_ALL = 0,
  LOOKUP_FIRST = 1,
};

// Gives memory for one ResultNode (called with its size in bytes), or null.
using AllocateCallback = std::function<void*(std::size_t size)>;
// Takes back one node that AllocateCallback gave.
using ReleaseCallback = std::function<void(ResultNode* node)>;

// The request: two qualifiers ("*" matches any, "" only a line without one)
// and a name ("*" matches any; otherwise at most 25 characters, possibly an
// abbreviation that the defaults table completes). Returns 1 or 0 in
// LOOKUP_FIRST mode, the number of entries in the result list in LOOKUP_ALL
// mode; the first answer is in result (all zeros when there is none). Every
// failure returns 0 with the error in status.
std::uint16_t config_lookup(ConfigStatus& status, std::string_view qualifier1, std::string_view qualifier2,
                            std::string_view name, ConfigEntry& result, const AllocateCallback& allocate,
                            const ReleaseCallback& release, LookupMode mode);

// config_lookup that reports the search to an observer (none when null).
// Results and statuses are those of config_lookup.
std::uint16_t config_lookup_observed(ConfigStatus& status, std::string_view qualifier1, std::string_view qualifier2,
                                     std::string_view name, ConfigEntry& result, const AllocateCallback& allocate,
                                     const ReleaseCallback& release, LookupMode mode, LookupObserver* observer);

// config_lookup_observed over the given sources instead of the source table.
std::uint16_t config_lookup_in(std::span<const ConfigSource> sources, ConfigStatus& status, std::string_view qualifier1,
                               std::string_view qualifier2, std::string_view name, ConfigEntry& result,
                               const AllocateCallback& allocate, const ReleaseCallback& release, LookupMode mode,
                               LookupObserver* observer = nullptr);

std::uint16_t config_lookup_first(ConfigStatus& status, std::string_view qualifier1, std::string_view qualifier2,
                                  std::string_view name, ConfigEntry& result);

// Builds a new result list (the nodes of the previous one are not given back:
// call config_release_results first).
std::uint16_t config_lookup_all(ConfigStatus& status, std::string_view qualifier1, std::string_view qualifier2,
                                std::string_view name, ConfigEntry& result, const AllocateCallback& allocate,
                                const ReleaseCallback& release);

// The same two over `host`: the forms for a caller that is not itself inside
// a lookup (see ConfigHostScope).
std::uint16_t config_lookup_first(host::Host& host, ConfigStatus& status, std::string_view qualifier1,
                                  std::string_view qualifier2, std::string_view name, ConfigEntry& result);
std::uint16_t config_lookup_all(host::Host& host, ConfigStatus& status, std::string_view qualifier1,
                                std::string_view qualifier2, std::string_view name, ConfigEntry& result,
                                const AllocateCallback& allocate, const ReleaseCallback& release);

// config_lookup_observed over `host`.
std::uint16_t config_lookup_observed(host::Host& host, ConfigStatus& status, std::string_view qualifier1,
                                     std::string_view qualifier2, std::string_view name, ConfigEntry& result,
                                     const AllocateCallback& allocate, const ReleaseCallback& release, LookupMode mode,
                                     LookupObserver& observer);

// Copies the entry at the cursor into result and moves on: 1, or 0 with
// result untouched when there is none.
std::uint16_t config_next_result(ConfigEntry& result);

// Gives every allocated node back through release and empties the list.
void config_release_results(const ReleaseCallback& release);

}  // namespace config

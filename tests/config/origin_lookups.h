// The lookups that also tell where their lines come from, for the tests of
// origins: an observer over the plain lookups keeps the origin of each line
// that a lookup keeps.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config_lookup.h"
#include "config/config_origin.h"
#include "host/host.h"

namespace testing_support {

// Keeps the origins of the lines that a lookup keeps, in the order kept.
class KeptOrigins final : public config::LookupObserver {
 public:
  explicit KeptOrigins(std::vector<config::LineOrigin>& origins) : origins_(origins) {}
  void line_matched(const config::ConfigEntry&, const config::LineOrigin& origin, config::MatchUse use) override {
    if (use == config::MatchUse::ANSWER || use == config::MatchUse::STORED) origins_.push_back(origin);
  }

 private:
  std::vector<config::LineOrigin>& origins_;
};

// A first-match lookup and the origin of the line found (empty when none
// was).
inline std::uint16_t lookup_first_with_origin(host::Host& host, config::ConfigStatus& status,
                                              std::string_view qualifier1, std::string_view qualifier2,
                                              std::string_view name, config::ConfigEntry& result,
                                              config::LineOrigin& origin) {
  std::vector<config::LineOrigin> origins;
  KeptOrigins kept(origins);
  const std::uint16_t found = config::config_lookup_observed(host, status, qualifier1, qualifier2, name, result,
                                                             nullptr, nullptr, config::LOOKUP_FIRST, kept);
  origin = found != 0 ? std::move(origins.front()) : config::LineOrigin{};
  return found;
}

// An all-matches lookup and the origin of every entry of its result list, in
// list order (none after a failure).
inline std::uint16_t lookup_all_with_origins(host::Host& host, config::ConfigStatus& status,
                                             std::string_view qualifier1, std::string_view qualifier2,
                                             std::string_view name, config::ConfigEntry& result,
                                             const config::AllocateCallback& allocate,
                                             const config::ReleaseCallback& release,
                                             std::vector<config::LineOrigin>& origins) {
  origins.clear();
  KeptOrigins kept(origins);
  const std::uint16_t count = config::config_lookup_observed(host, status, qualifier1, qualifier2, name, result,
                                                             allocate, release, config::LOOKUP_ALL, kept);
  if (status.code != 0) origins.clear();  // a failed list delivers none of its entries
  return count;
}

}  // namespace testing_support

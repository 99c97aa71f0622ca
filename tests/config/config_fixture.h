// The configuration service over a fake host: each test sets the environment,
// the current drive and the files that the sources see.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "config/config_entry.h"
#include "config/config_lookup.h"
#include "config/config_source.h"
#include "config/config_status.h"
#include "config/config_text.h"
#include "config/lookup_state.h"
#include "tests/support/fake_host.h"

// Beside the record, so that argument-dependent lookup finds them.
namespace config {

inline bool operator==(const ConfigStatus& left, const ConfigStatus& right) {
  return left.code == right.code && left.secondary == right.secondary && left.detail == right.detail;
}

inline std::ostream& operator<<(std::ostream& out, const ConfigStatus& status) {
  return out << "{" << status.code << ", " << status.secondary << ", " << status.detail << "}";
}

}  // namespace config

namespace config_testing {

// The configuration file that CONFIG_FILES names by default on drive C.
inline const std::string DEFAULT_CONFIG_FILE = "C:\\KORVEL6\\CONFIG.KOR";

inline config::ConfigStatus lookup_error(std::uint16_t detail) { return {config::CONFIG_LOOKUP_ERROR, 0, detail}; }
inline config::ConfigStatus expansion_error(std::uint16_t detail) {
  return {config::CONFIG_EXPANSION_ERROR, 0, detail};
}

// NAME= followed by count copies of c: a variable set to a value of a given
// length. (Built by appending: g++ 12 warns falsely about the overlap of
// literal + std::string at -O3.)
inline std::string setting(std::string name, std::size_t count, char c) {
  name += '=';
  name.append(count, c);
  return name;
}

// An entry as text, "q1|q2|name|value", for exact comparisons.
inline std::string describe(const config::ConfigEntry& entry) {
  return std::string(config::text_of(entry.qualifier1)) + "|" + std::string(config::text_of(entry.qualifier2)) + "|" +
         std::string(config::text_of(entry.name)) + "|" + std::string(config::text_of(entry.value));
}

inline bool all_zero(const config::ConfigEntry& entry) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
  for (std::size_t i = 0; i < sizeof entry; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Counts what the result list took and gave back.
struct NodeLedger {
  int allocated = 0;
  int released = 0;
  int fail_after = -1;  // allocations that succeed before one fails; -1: never fails

  config::AllocateCallback allocate() {
    return [this](std::size_t size) -> void* {
      if (fail_after >= 0 && allocated >= fail_after) return nullptr;
      ++allocated;
      return std::malloc(size);
    };
  }
  config::ReleaseCallback release() {
    return [this](config::ResultNode* node) {
      ++released;
      std::free(node);
    };
  }
};

class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() {
    // An empty configuration file where CONFIG_FILES points by default, so
    // that lookups do not fail on a missing one.
    host_.add_file(DEFAULT_CONFIG_FILE, "");
  }
  ~ConfigTest() override { config::config_release_results(ledger_.release()); }

  void set_environment(std::vector<std::string> strings) { host_.set_environment(std::move(strings)); }

  // A first-match lookup with empty qualifiers: "value", or "-" when nothing
  // was found.
  std::string first_value(const std::string& name, config::ConfigStatus expected = {}) {
    config::ConfigStatus status{};
    config::ConfigEntry entry{};
    const auto found = config::config_lookup_first(status, "", "", name, entry);
    EXPECT_EQ(status.code, expected.code) << name;
    if (status.code != 0) {
      EXPECT_EQ(status, expected) << name;
    }
    return found ? std::string(config::text_of(entry.value)) : "-";
  }

  // All entries of an all-matches lookup, the first from result and the rest
  // from config_next_result.
  std::vector<std::string> all_entries(const std::string& qualifier1, const std::string& qualifier2,
                                       const std::string& name, config::ConfigStatus& status) {
    config::ConfigEntry entry{};
    const auto count =
        config::config_lookup_all(status, qualifier1, qualifier2, name, entry, ledger_.allocate(), ledger_.release());
    std::vector<std::string> entries;
    if (count > 0) entries.push_back(describe(entry));
    while (config::config_next_result(entry)) entries.push_back(describe(entry));
    EXPECT_EQ(entries.size(), count);
    return entries;
  }

  testing_support::FakeHost host_;
  config::ConfigHostScope scope_{host_};
  NodeLedger ledger_;
};

}  // namespace config_testing

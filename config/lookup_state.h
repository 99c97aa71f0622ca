// The one process-wide state of the configuration service: the result list
// of the last all-matches lookup, the parse record, the two flags of the
// configuration-file source, and the host that the lookup under way reads.
#pragma once

#include <cstdint>

#include "config/config_entry.h"
#include "host/host.h"

namespace config {

struct ResultNode {
  ConfigEntry entry;
  ResultNode* next;  // the following node (memory from the caller's allocate), or null
};

struct LookupState {
  ResultNode* cursor = nullptr;  // the node whose entry config_next_result delivers next
  std::uint16_t config_files_busy = 0;
  std::uint16_t missing_config_busy = 0;
  ResultNode head{};           // first node of the list; empty while head.entry.name is empty
  ConfigEntry parsed{};        // each line read is parsed here; free while a source call runs
  host::Host* host = nullptr;  // set by whoever starts a lookup (ConfigHostScope)
};

LookupState& lookup_state();

// The host of the lookup under way. Every lookup and expansion runs inside a
// ConfigHostScope, whether its caller opened one or passed the host to the
// operation; the nested lookups of the configuration-file source read the
// same host as the lookup that started them.
host::Host& lookup_host();

// Makes `host` the host of the lookups and expansions made during the
// lifetime of the object, and restores the one before it afterwards.
class ConfigHostScope {
 public:
  explicit ConfigHostScope(host::Host& host);
  ~ConfigHostScope();
  ConfigHostScope(const ConfigHostScope&) = delete;
  ConfigHostScope& operator=(const ConfigHostScope&) = delete;

 private:
  host::Host* previous_;
};

}  // namespace config

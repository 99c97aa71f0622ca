// The one process-wide state of the configuration service: the result list
// of the last all-matches lookup, the parse record, the two flags of the
// configuration-file source, and the host that the sources read.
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
  host::Host* host = nullptr;  // null: the native host
};

LookupState& lookup_state();

// The host that the sources read: the installed one, else the native host.
host::Host& config_host();

// Installs a host for the lifetime of the object and restores the previous
// one afterwards; tests use it to put a fake host in place.
class ScopedConfigHost {
 public:
  explicit ScopedConfigHost(host::Host& replacement);
  ~ScopedConfigHost();
  ScopedConfigHost(const ScopedConfigHost&) = delete;
  ScopedConfigHost& operator=(const ScopedConfigHost&) = delete;

 private:
  host::Host* previous_;
};

}  // namespace config

/*
 * Keeps the service's one state, built on first use, and swaps its host as scopes open and close.
 */
#include "config/lookup_state.h"

#include <cassert>

namespace config {

LookupState& lookup_state() {
  static LookupState state;
  return state;
}

host::Host& lookup_host() {
  host::Host* const host = lookup_state().host;
  assert(host != nullptr && "a lookup runs inside a ConfigHostScope");
  return *host;
}

ConfigHostScope::ConfigHostScope(host::Host& host) : previous_(lookup_state().host) { lookup_state().host = &host; }

// Nested scopes must end in reverse order to restore the right host.
ConfigHostScope::~ConfigHostScope() { lookup_state().host = previous_; }

}  // namespace config

#include "config/lookup_state.h"

namespace config {

LookupState& lookup_state() {
  static LookupState state;
  return state;
}

host::Host& config_host() {
  host::Host* const installed = lookup_state().host;
  return installed != nullptr ? *installed : host::native_host();
}

ScopedConfigHost::ScopedConfigHost(host::Host& replacement) : previous_(lookup_state().host) {
  lookup_state().host = &replacement;
}

ScopedConfigHost::~ScopedConfigHost() { lookup_state().host = previous_; }

}  // namespace config

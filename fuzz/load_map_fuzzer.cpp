// Map loading over an in-memory file whose bytes are the fuzzer's input.
//
// Checks, beyond the sanitizers:
// - the table holds exactly the entries of the plain model of the loader,
//   whatever sizes the file's reads come in; a table that did not load is
//   empty;
// - after calibrations taken from the input, every lookup gives exactly what
//   the scan from slot 0 gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/trace_model.h"
#include "tests/support/memory_file.h"
#include "tool/symbols/resolve_address.h"
#include "tool/symbols/symbol_table.h"

namespace {

using testing_support::MemoryFile;
using tool::SymbolTable;
using tool::TraceAddress;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// A small generator seeded from the input, so that each input always checks
// the same addresses.
class Derived {
 public:
  explicit Derived(std::string_view bytes) {
    for (const char c : bytes) state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  }
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state_ >> 32);
  }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325u;
};

bool same_slots(const SymbolTable& table, const trace_model::Symbols& symbols) {
  if (table.slots().size() != symbols.size()) return false;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const tool::SymbolEntry& slot = table.slots()[i];
    if (slot.key() != symbols[i].key() || slot.has_name != symbols[i].named || slot.name_view() != symbols[i].name) {
      return false;
    }
  }
  return true;
}

void check_lookup(const SymbolTable& table, const tool::Calibration& calibration, const trace_model::Symbols& symbols,
                  const trace_model::Calibration& model, TraceAddress address) {
  tool::ResolvedText text;
  const std::size_t length = tool::resolve_address(table, calibration, address, text);
  require(length == text.length && length <= 17, "a lookup writes at most 17 characters and says how many");
  require(text.view() == trace_model::lookup(symbols, model, address.selector, address.offset),
          "the lookup gives what the scan from slot 0 gives");
}

// Addresses around the stored entries find the boundaries; the others are
// spread over the whole range.
TraceAddress address_to_check(const SymbolTable& table, const tool::Calibration& calibration, Derived& derived) {
  const std::uint32_t pick = derived.next();
  if ((pick & 1) == 0) return {static_cast<std::uint16_t>(pick >> 16), static_cast<std::uint16_t>(derived.next())};
  const tool::SymbolEntry& slot = table.slots()[derived.next() % table.slots().size()];
  const std::uint32_t near = slot.key() + (derived.next() % 3) - 1;
  const std::uint16_t segment = static_cast<std::uint16_t>(near >> 16);
  const std::uint16_t selector = static_cast<std::uint16_t>(
      calibration.base + (calibration.shift >= 16 ? 0u : unsigned{segment} << calibration.shift));
  return {selector, static_cast<std::uint16_t>(near)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Derived derived(bytes);
  const std::optional<trace_model::Symbols> symbols = trace_model::load_listing(bytes);

  SymbolTable table;
  const bool loaded = tool::load_map_from(table, std::make_unique<MemoryFile>(bytes)).loaded();
  require(loaded == symbols.has_value(), "the map loads exactly when it has a listing");
  if (!loaded) {
    require(table.slots().empty() && !table.find_entry("_sdtcs"), "a table that did not load is empty");
    return 0;
  }
  require(same_slots(table, *symbols), "the table holds the entries of the listing");

  SymbolTable in_small_reads;
  const std::size_t chunk = 1 + derived.next() % 131;
  require(tool::load_map_from(in_small_reads, std::make_unique<MemoryFile>(bytes, chunk)).loaded() &&
              same_slots(in_small_reads, *symbols),
          "the table does not depend on the sizes of the reads");

  // Before the first calibration no slot is examined: every address is raw.
  tool::Calibration calibration;
  trace_model::Calibration model;
  check_lookup(table, calibration, *symbols, model, {static_cast<std::uint16_t>(derived.next()), 0x1234});

  for (int round = 0; round < 2; ++round) {
    const std::uint16_t shift = static_cast<std::uint16_t>(round == 0 ? 3 : derived.next() % 18);
    const TraceAddress first_frame{static_cast<std::uint16_t>(derived.next()),
                                   static_cast<std::uint16_t>(derived.next())};
    // Either the tool's anchor or the name of a stored entry, so that the
    // anchor is found in most calibrations.
    const std::size_t stored = table.slots().size() - 1;
    const std::string anchor = (derived.next() & 1) && stored > 0
                                   ? std::string(table.slots()[derived.next() % stored].name_view())
                                   : std::string("_sdtcs");
    const std::size_t count = tool::resolve_address(table, calibration, first_frame, shift, anchor);
    trace_model::calibrate(*symbols, model, first_frame.selector, shift, anchor);
    require(count == model.count && calibration.count == model.count && calibration.base == model.base &&
                calibration.shift == model.shift,
            "a calibration sets base, shift and count as the rules say");
    for (int i = 0; i < 16; ++i) {
      check_lookup(table, calibration, *symbols, model, address_to_check(table, calibration, derived));
    }
  }
  return 0;
}

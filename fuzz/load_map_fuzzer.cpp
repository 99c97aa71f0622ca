// Map loading over an in-memory file whose bytes are the fuzzer's input.
//
// Checks, beyond the sanitizers:
// - the table is loaded the same whatever sizes the file's reads come in;
// - a loaded table has its stored entries (each named, at most 12
//   characters) and then the terminating slot without a name; a table that
//   did not load is empty;
// - after a calibration taken from the input, every lookup gives exactly what
//   the scan from slot 0 gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "tests/support/memory_file.h"
#include "tool/symbol_table.h"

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

std::string hex(unsigned value, const char* format) {
  char text[16];
  const int length = std::snprintf(text, sizeof text, format, value);
  return std::string(text, static_cast<std::size_t>(length));
}

// The lookup rule written as the plain scan from slot 0.
std::string scan_lookup(const SymbolTable& table, TraceAddress address) {
  const std::uint16_t difference = static_cast<std::uint16_t>(address.selector - table.base);
  const std::uint16_t segment = table.shift >= 16 ? 0 : static_cast<std::uint16_t>(difference >> table.shift);
  const std::uint32_t key = (std::uint32_t{segment} << 16) | address.offset;
  std::size_t index = 0;
  while (index < table.count && table.slots[index].key() <= key) ++index;
  if (index == 0 || index == table.count) return hex(segment, "%04X") + ":" + hex(address.offset, "%04X");
  const tool::SymbolEntry& symbol = table.slots[index - 1];
  return std::string(symbol.name_view()) + "+" + hex(static_cast<std::uint16_t>(address.offset - symbol.offset), "%x");
}

void check_shape(const SymbolTable& table, bool loaded) {
  if (!loaded) {
    require(table.slots.empty() && table.count == 0, "a table that did not load is empty");
    return;
  }
  require(!table.slots.empty(), "a loaded table has its terminating slot");
  require(!table.slots.back().has_name && table.slots.back().name_length == 0, "the terminating slot has no name");
  for (std::size_t i = 0; i + 1 < table.slots.size(); ++i) {
    require(table.slots[i].has_name, "every stored entry has a name");
    require(table.slots[i].name_length <= tool::MAX_SYMBOL_NAME, "names are cut to 12 characters");
  }
}

bool same_slots(const SymbolTable& a, const SymbolTable& b) {
  if (a.slots.size() != b.slots.size()) return false;
  for (std::size_t i = 0; i < a.slots.size(); ++i) {
    const tool::SymbolEntry& x = a.slots[i];
    const tool::SymbolEntry& y = b.slots[i];
    if (x.key() != y.key() || x.has_name != y.has_name || x.name_view() != y.name_view()) return false;
  }
  return true;
}

void check_lookup(const SymbolTable& table, TraceAddress address) {
  tool::ResolvedText text;
  const std::size_t length = tool::resolve_address(table, address, text);
  require(length == text.length && length <= 17, "a lookup writes at most 17 characters and says how many");
  require(text.view() == scan_lookup(table, address), "the lookup gives what the scan from slot 0 gives");
}

// Addresses around the stored entries find the boundaries; the others are
// spread over the whole range.
TraceAddress address_to_check(const SymbolTable& table, Derived& derived) {
  const std::uint32_t pick = derived.next();
  if ((pick & 1) == 0) return {static_cast<std::uint16_t>(pick >> 16), static_cast<std::uint16_t>(derived.next())};
  const tool::SymbolEntry& slot = table.slots[derived.next() % table.slots.size()];
  const std::uint32_t near = slot.key() + (derived.next() % 3) - 1;
  const std::uint16_t segment = static_cast<std::uint16_t>(near >> 16);
  const std::uint16_t selector =
      static_cast<std::uint16_t>(table.base + (table.shift >= 16 ? 0u : unsigned{segment} << table.shift));
  return {selector, static_cast<std::uint16_t>(near)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Derived derived(bytes);

  SymbolTable table;
  const bool loaded = tool::load_map_from(table, std::make_unique<MemoryFile>(bytes));
  check_shape(table, loaded);

  SymbolTable in_small_reads;
  const std::size_t chunk = 1 + derived.next() % 131;
  const bool loaded_in_small_reads = tool::load_map_from(in_small_reads, std::make_unique<MemoryFile>(bytes, chunk));
  require(loaded == loaded_in_small_reads && same_slots(table, in_small_reads),
          "the table does not depend on the sizes of the reads");
  if (!loaded) return 0;

  // Before the first calibration no slot is examined: every address is raw.
  check_lookup(table, {static_cast<std::uint16_t>(derived.next()), 0x1234});

  for (int calibration = 0; calibration < 2; ++calibration) {
    const std::uint16_t shift = static_cast<std::uint16_t>(calibration == 0 ? 3 : derived.next() % 18);
    const TraceAddress first_frame{static_cast<std::uint16_t>(derived.next()),
                                   static_cast<std::uint16_t>(derived.next())};
    // Either the tool's anchor or the name of a stored entry, so that the
    // anchor is found in most calibrations.
    const std::size_t stored = table.slots.size() - 1;
    const std::string anchor = (derived.next() & 1) && stored > 0
                                   ? std::string(table.slots[derived.next() % stored].name_view())
                                   : std::string("_sdtcs");
    const std::size_t count = tool::resolve_address(table, first_frame, shift, anchor);
    require(count == table.slots.size() && count == table.count, "a calibration examines every slot");
    for (int i = 0; i < 16; ++i) check_lookup(table, address_to_check(table, derived));
  }
  return 0;
}

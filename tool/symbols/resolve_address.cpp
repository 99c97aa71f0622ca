#include "tool/symbols/resolve_address.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace tool {

namespace {

std::uint16_t shifted_left(std::uint16_t value, std::uint16_t shift) {
  return shift >= 16 ? 0 : static_cast<std::uint16_t>(value << shift);
}

std::uint16_t shifted_right(std::uint16_t value, std::uint16_t shift) {
  return shift >= 16 ? 0 : static_cast<std::uint16_t>(value >> shift);
}

constexpr std::string_view UPPER_DIGITS = "0123456789ABCDEF";
constexpr std::string_view LOWER_DIGITS = "0123456789abcdef";

// Four uppercase hexadecimal digits.
void write_hex4(char* out, std::uint16_t value) {
  for (int i = 3; i >= 0; --i, value >>= 4) out[i] = UPPER_DIGITS[value & 0xF];
}

// Lowercase hexadecimal digits without leading zeros; returns their count.
// Four places are always written, each on its own, which the caller has room
// for: the text is read back right away, and narrow stores read back as one
// wide load would stall.
std::size_t write_hex(char* out, std::uint16_t value) {
  const unsigned digits = value == 0 ? 1 : (static_cast<unsigned>(std::bit_width(value)) + 3) / 4;
  const std::uint32_t aligned = std::uint32_t{value} << (4 * (4 - digits));  // first digit at the top
  for (unsigned i = 0; i < 4; ++i) out[i] = LOWER_DIGITS[(aligned >> (12 - 4 * i)) & 0xF];
  return digits;
}

struct TranslatedAddress {
  std::uint16_t segment = 0;
  std::uint32_t key = 0;
};

TranslatedAddress translated(const Calibration& calibration, TraceAddress address) {
  const std::uint16_t segment =
      shifted_right(static_cast<std::uint16_t>(address.selector - calibration.base), calibration.shift);
  return {segment, (std::uint32_t{segment} << 16) | address.offset};
}

// The index of the first of the calibration's slots whose address is
// greater than the key, or its count when none is.
std::size_t first_slot_above(const SymbolTable& table, const Calibration& calibration, std::uint32_t key) {
  assert(calibration.count == 0 || calibration.count == table.slots().size());
  return calibration.count == 0 ? 0 : table.first_slot_above(key);
}

}  // namespace

std::size_t resolve_address(const SymbolTable& table, Calibration& calibration, TraceAddress address,
                            std::uint16_t shift, std::string_view anchor) {
  return resolve_address(table, calibration, address, shift, CalibrationAnchor(table, anchor));
}

std::size_t resolve_address(const SymbolTable& table, Calibration& calibration, TraceAddress address,
                            std::uint16_t shift, const CalibrationAnchor& anchor) {
  calibration.shift = shift;
  if (anchor.entry) {
    const std::uint16_t segment = table.slots()[*anchor.entry].segment;
    calibration.base = static_cast<std::uint16_t>(address.selector - shifted_left(segment, shift));
  }
  calibration.count = table.slots().size();
  return calibration.count;
}

std::size_t resolve_address(const SymbolTable& table, const Calibration& calibration, TraceAddress address,
                            std::span<char, RESOLVED_TEXT_ROOM> room) {
  const auto [segment, key] = translated(calibration, address);
  const std::size_t index = first_slot_above(table, calibration, key);
  char* const out = room.data();
  if (index == 0 || index == calibration.count) {
    write_hex4(out, segment);
    out[4] = ':';
    write_hex4(out + 5, address.offset);
    return 9;
  }
  const SymbolEntry& symbol = table.slots()[index - 1];
  // The whole name area is copied, which the room holds; only name_length
  // of it counts. A longer name is copied whole over it.
  static_assert(SHORT_RESOLVED_TEXT >= sizeof(symbol.name) + 1 + 4);
  std::memcpy(out, symbol.name.data(), sizeof(symbol.name));
  std::size_t length = symbol.name_length;
  if (length > sizeof(symbol.name)) [[unlikely]] {
    const std::string_view name = table.name_of(index - 1);
    std::memcpy(out, name.data(), name.size());
  }
  out[length++] = '+';
  return length + write_hex(out + length, static_cast<std::uint16_t>(address.offset - symbol.offset));
}

std::optional<std::size_t> resolved_entry(const SymbolTable& table, const Calibration& calibration,
                                          TraceAddress address) {
  const std::size_t index = first_slot_above(table, calibration, translated(calibration, address).key);
  if (index == 0 || index == calibration.count) return std::nullopt;
  return index - 1;
}

}  // namespace tool

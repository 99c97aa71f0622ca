// Tables loaded from listings written in a test, and lookups in them as
// text, for the tests of the table and of address resolution.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/memory_file.h"
#include "tool/symbols/resolve_address.h"
#include "tool/symbols/symbol_table.h"

namespace testing_support {

// A map whose listing holds the lines given.
inline tool::SymbolTable load_listing(const std::string& listing, bool expect_loaded = true,
                                      tool::SymbolNames names = tool::SymbolNames::CUT) {
  tool::SymbolTable table;
  const std::string map = "Start of map\r\n  Address         Publics by Value\r\n\r\n" + listing;
  EXPECT_EQ(tool::load_map_from(table, std::make_unique<MemoryFile>(map), names).loaded(), expect_loaded);
  return table;
}

inline std::string lookup(const tool::SymbolTable& table, const tool::Calibration& calibration, std::uint16_t selector,
                          std::uint16_t offset) {
  tool::ResolvedText text;
  const std::size_t length = tool::resolve_address(table, calibration, tool::TraceAddress{selector, offset}, text);
  EXPECT_EQ(length, text.length);
  return std::string(text.view());
}

// A calibration in which selector N stands for segment N: base 0, shift 0.
inline tool::Calibration identity_calibration(const tool::SymbolTable& table) {
  tool::Calibration calibration;
  tool::resolve_address(table, calibration, tool::TraceAddress{}, 0, "no such anchor");
  return calibration;
}

}  // namespace testing_support

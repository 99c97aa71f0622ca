/*
 * Tests the loading of a listing into slots, the search for a name among them and the release of
 * the table. A load finds the header, reads lines up to the blank one that ends the listing, and
 * stores a slot for each line kept plus a terminating slot. Many tests then look addresses up,
 * because names, dropped lines and the terminating slot show their effect there. Such a lookup
 * needs a calibration made from the same loaded table, since the calibration carries its slot
 * count.
 */
#include "tool/symbols/symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "tests/support/memory_file.h"
#include "tests/tool/symbols/listing_table.h"
#include "tool/symbols/resolve_address.h"

namespace {

using testing_support::identity_calibration;
using testing_support::lookup;
using testing_support::MemoryFile;
using tool::Calibration;
using tool::SymbolTable;
using tool::TraceAddress;

// Adds defaults to the shared helper, which writes the header and the blank line after it, so the
// listings here start with their first entry.
SymbolTable load(const std::string& listing, bool expect_loaded = true,
                 tool::SymbolNames names = tool::SymbolNames::CUT) {
  return testing_support::load_listing(listing, expect_loaded, names);
}

TEST(LoadMap, ReadsTheListingBetweenItsHeaderAndTheBlankLine) {
  SymbolTable table = load(
      " 0001:0010  START\r\n"
      " 0001:0040  NEXT\r\n"
      "\r\n"
      " 0001:0050  AFTER_BLANK\r\n");
  // Two entries and the terminating slot, which has no name. The blank line ends the listing, so
  // AFTER_BLANK is not read.
  ASSERT_EQ(table.slots().size(), 3u);
  EXPECT_EQ(table.slots()[0].name_view(), "START");
  EXPECT_EQ(table.slots()[1].name_view(), "NEXT");
  EXPECT_FALSE(table.slots()[2].has_name);
  const Calibration calibration = identity_calibration(table);
  EXPECT_EQ(lookup(table, calibration, 1, 0x2A), "START+1a");
  EXPECT_EQ(lookup(table, calibration, 1, 0x10), "START+0");
  EXPECT_EQ(lookup(table, calibration, 1, 0x40), "0001:0040") << "the last stored entry gives the raw form";
  EXPECT_EQ(lookup(table, calibration, 1, 0x0F), "0001:000F") << "below the first entry";
  EXPECT_EQ(lookup(table, calibration, 9, 0x123), "0009:0123");
}

// The word after the address must be exactly Imp or Abs for a line to be dropped, so Impish stays.
// The next line kept takes over the slot with its own address: Impish has offset 30, not the 20 of
// the dropped line. Three names and the terminating slot make 4.
TEST(LoadMap, DropsImpAndAbsLinesAndReusesTheirSlot) {
  SymbolTable table = load(
      " 0000:0000  Abs  __kv_abs_base\r\n"
      " 0001:0010  FIRST\r\n"
      " 0001:0020  Imp  KVSYS_WRITE\r\n"
      " 0001:0030  Impish\r\n"
      " 0001:0040  LAST\r\n");
  ASSERT_EQ(table.slots().size(), 4u);
  EXPECT_EQ(table.slots()[0].name_view(), "FIRST");
  EXPECT_EQ(table.slots()[1].name_view(), "Impish");
  EXPECT_EQ(table.slots()[1].offset, 0x30);
}

TEST(LoadMap, TheTerminatingSlotKeepsADroppedLastLinesAddress) {
  // The dropped line at 0009:0000 stays in the terminating slot, which the
  // lookup examines: addresses below it resolve against the last entry.
  SymbolTable table = load(" 0001:0010  ONLY\r\n 0009:0000  Abs  X\r\n");
  const Calibration calibration = identity_calibration(table);
  // 0002:0000 lies below 0009:0000, so ONLY is the entry before it, and 0000 - 0010 is fff0 in
  // sixteen bits. At 0009:0000 itself no slot is greater, and the address is raw.
  EXPECT_EQ(lookup(table, calibration, 2, 0), "ONLY+fff0");
  EXPECT_EQ(lookup(table, calibration, 9, 0), "0009:0000");
}

TEST(LoadMap, CutsNamesToTwelveCharactersAndKeepsEveryByte) {
  // The length 66 is the whole listing, 32 + 17 + 17 bytes. Without it the string would stop at
  // the zero byte inside A\0B, so it must be changed along with the text.
  SymbolTable table =
      load(std::string(" 0001:0000  _kv_open_databases\r\n 0001:0010  A\0B\r\n 0001:0020  END\r\n", 66));
  const Calibration calibration = identity_calibration(table);
  EXPECT_EQ(lookup(table, calibration, 1, 5), "_kv_open_dat+5");
  EXPECT_EQ(lookup(table, calibration, 1, 0x11), std::string("A\0B+1", 5));
}

// With full names a name keeps the whole word, as long as the piece of 127
// characters that the listing line is read in; the slots and the lookup
// are otherwise those of the cut names.
TEST(LoadMap, FullNamesKeepTheWholeWordOfThePiece) {
  // The longest line that is one piece with its line break: 126 characters.
  const std::string longest(126 - 12, 'L');
  // The dropped Imp line has a long name and stands just before _db_update_record, which reuses
  // its slot; nothing of the dropped name may be left there. The twelve taken off for the longest
  // name are the address and the spaces around it.
  const std::string listing =
      " 0001:0000  _kv_open_databases\r\n"
      " 0001:0010  Imp  _kv_imported_by_name\r\n"
      " 0001:0010  _db_update_record\r\n"
      " 0001:0020  SHORT\r\n"
      " 0001:0030  " +
      longest + "\r\n 0001:0040  _sdtcs\r\n 0001:0050  END\r\n";
  SymbolTable cut = load(listing);
  SymbolTable full = load(listing, true, tool::SymbolNames::FULL);
  ASSERT_EQ(full.slots().size(), cut.slots().size());
  EXPECT_EQ(full.name_of(0), "_kv_open_databases");
  EXPECT_EQ(full.name_of(1), "_db_update_record") << "a dropped line's long name read over";
  EXPECT_EQ(full.name_of(2), "SHORT");
  EXPECT_EQ(full.name_of(3), longest);
  // The slot keeps the cut name even in a table with full names; name_of gives the whole one.
  EXPECT_EQ(full.slots()[1].name_view(), "_db_update_r");
  EXPECT_EQ(full.find_entry("_sdtcs"), cut.find_entry("_sdtcs"));
  EXPECT_EQ(full.find_entry("_db_update_record"), std::optional<std::size_t>(1));
  // The name searched for is not cut to fit, so a table of cut names does not find it.
  EXPECT_EQ(cut.find_entry("_db_update_record"), std::nullopt);
  const Calibration in_cut = identity_calibration(cut);
  const Calibration in_full = identity_calibration(full);
  EXPECT_EQ(lookup(cut, in_cut, 1, 0x15), "_db_update_r+5");
  EXPECT_EQ(lookup(full, in_full, 1, 0x15), "_db_update_record+5");
  EXPECT_EQ(lookup(full, in_full, 1, 0x3F), longest + "+f");
  EXPECT_EQ(lookup(full, in_full, 1, 0x25), "SHORT+5");
  // Sweeps from the first entry to past the last one, so that raw results are compared as well.
  for (std::uint16_t offset = 0; offset < 0x60; ++offset) {
    const std::string whole = lookup(full, in_full, 1, offset);
    const std::string short_form = lookup(cut, in_cut, 1, offset);
    // The distance follows the last plus sign, so the search runs from the end.
    const std::size_t plus = whole.rfind('+');
    if (plus == std::string::npos) {
      EXPECT_EQ(whole, short_form);
    } else {
      // Cutting the name part to twelve must give the other table's text: _db_update_record+5
      // becomes _db_update_r+5. A shorter name such as SHORT is left whole.
      EXPECT_EQ(whole.substr(0, std::min<std::size_t>(plus, 12)) + whole.substr(plus), short_form) << offset;
    }
  }
}

TEST(LoadMap, LinesWithoutAWordOrWithoutAnAddress) {
  SymbolTable table = load(
      " 0002:0010\r\n"  // an entry with an empty name
      " 0002:0020  AFTER\r\n"
      " NOADDRESS here\r\n"  // named, at the fresh slot's 0000:0000
      " 0003:0000  Abs  X\r\n"
      " REUSED\r\n"  // named, at the dropped line's address
      " 0004:0000  END\r\n");
  // Five entries and the terminating slot: the Abs line gives none of its own, but its address
  // passes to REUSED, which brings no address to replace it.
  ASSERT_EQ(table.slots().size(), 6u);
  EXPECT_EQ(table.slots()[2].name_view(), "NOADDRESS");
  EXPECT_EQ(table.slots()[2].key(), 0u);
  EXPECT_EQ(table.slots()[3].name_view(), "REUSED");
  EXPECT_EQ(table.slots()[3].key(), 0x00030000u);
  const Calibration calibration = identity_calibration(table);
  // The entry at 0002:0010 has no name but still counts as a match, so the result is a bare
  // distance and not the raw form.
  EXPECT_EQ(lookup(table, calibration, 2, 0x15), "+5");
}

TEST(LoadMap, ListingsThatEndEarlyLoad) {
  EXPECT_EQ(load("").slots().size(), 1u);
  // A blank line right at the start ends the listing before its first entry.
  EXPECT_EQ(load("\r\n 0001:0000  NEVER\r\n").slots().size(), 1u);
  SymbolTable at_end;
  EXPECT_TRUE(tool::load_map_from(at_end, std::make_unique<MemoryFile>("  Address         Publics by Value")).loaded());
  // The last line counts although it has no line break: A, B and the terminating slot.
  EXPECT_EQ(load(" 0001:0000  A\r\n 0001:0010  B").slots().size(), 3u);
  SymbolTable empty_listing = load("");
  const Calibration calibration = identity_calibration(empty_listing);
  EXPECT_EQ(lookup(empty_listing, calibration, 1, 2), "0001:0002");
}

TEST(LoadMap, SaysWhyItFailed) {
  using tool::MapLoadStatus;
  SymbolTable table;
  EXPECT_EQ(tool::load_map_from(table, std::make_unique<MemoryFile>("")).status, MapLoadStatus::NO_LISTING);
  // The header is matched with its letter case, and the list by name does not serve instead.
  EXPECT_EQ(tool::load_map_from(table, std::make_unique<MemoryFile>("Publics by Name\r\npublics by value\r\n")).status,
            MapLoadStatus::NO_LISTING);
  auto failing = std::make_unique<MemoryFile>("  Address  Publics by Value\r\n\r\n 0001:0000  A\r\n 0001:0010  B\r\n");
  // Counted in bytes, 40 lies inside the first entry's line, as the header and blank line take 31.
  // The listing has been found by then, so the status is not NO_LISTING, and no part of it may
  // stay in the table.
  failing->fail_reads_after(40);
  const tool::MapLoad failed = tool::load_map_from(table, std::move(failing));
  EXPECT_EQ(failed.status, MapLoadStatus::READ_FAILED);
  EXPECT_TRUE(table.slots().empty());
}

TEST(LoadMap, AHeaderSplitAcrossPiecesIsNotFound) {
  SymbolTable table;
  // After 120 dashes a piece of 127 characters ends with "Publics", and the rest of the header
  // falls into the next piece.
  const std::string split = std::string(120, '-') + "Publics by Value\r\n\r\n 0001:0000  A\r\n";
  EXPECT_FALSE(tool::load_map_from(table, std::make_unique<MemoryFile>(split)).loaded());
}

TEST(LoadMap, GrowsPastTheOldLimitOfSlots) {
  std::string listing;
  for (int i = 0; i < 7000; ++i) {
    char line[32];
    // Gives segments 1 to 7 with 1000 entries each, 16 bytes apart, in rising order.
    std::snprintf(line, sizeof line, " %04X:%04X  S%d\r\n", 1 + i / 1000, (i % 1000) * 16, i);
    listing += line;
  }
  SymbolTable table = load(listing);
  EXPECT_EQ(table.slots().size(), 7001u);
  const Calibration calibration = identity_calibration(table);
  // Uses the last entry but one, because an address in S6999 would have no greater slot after it
  // and come out raw.
  EXPECT_EQ(lookup(table, calibration, 7, 998 * 16 + 3), "S6998+3");
}

// Dropped lines take no number, so B is entry 1 and the second A is entry 2, hidden behind the
// first. Names match in full and by letter case. An empty table gives nothing.
TEST(FindEntry, GivesTheFirstStoredEntryOfAName) {
  SymbolTable table = load(
      " 0001:0000  A\r\n 0001:0010  Abs  DROPPED\r\n 0001:0020  B\r\n 0001:0030  A\r\n"
      " 0001:0040  _kv_open_databases\r\n 0001:0050\r\n 0001:0060  END\r\n");
  EXPECT_EQ(table.find_entry("A"), std::optional<std::size_t>(0));
  EXPECT_EQ(table.find_entry("B"), std::optional<std::size_t>(1));
  EXPECT_EQ(table.find_entry("_kv_open_dat"), std::optional<std::size_t>(3)) << "names are stored cut";
  EXPECT_EQ(table.find_entry("_kv_open_databases"), std::nullopt);
  EXPECT_EQ(table.find_entry(""), std::optional<std::size_t>(4)) << "not the terminating slot";
  EXPECT_EQ(table.find_entry("Abs"), std::nullopt);
  EXPECT_EQ(table.find_entry("DROPPED"), std::nullopt);
  EXPECT_EQ(table.find_entry("a"), std::nullopt);
  EXPECT_EQ(SymbolTable().find_entry("A"), std::nullopt);
}

TEST(FreeSymbols, EmptiesTheTable) {
  SymbolTable table = load(" 0001:0000  A\r\n");
  tool::free_symbols(table);
  // A freed table has not even the terminating slot that an empty listing leaves, so calibration
  // below returns 0 and lookups give the raw form.
  EXPECT_TRUE(table.slots().empty());
  EXPECT_EQ(table.find_entry("A"), std::nullopt);
  Calibration calibration;
  EXPECT_EQ(tool::resolve_address(table, calibration, TraceAddress{}, 0, "A"), 0u);
  EXPECT_EQ(lookup(table, calibration, 1, 1), "0001:0001");
}

}  // namespace

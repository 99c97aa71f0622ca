#include "tool/symbols/symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "tests/support/memory_file.h"

namespace {

using testing_support::MemoryFile;
using tool::SymbolTable;
using tool::TraceAddress;

const std::string HEADER = "  Address         Publics by Value\r\n\r\n";

SymbolTable load(const std::string& listing, bool expect_loaded = true,
                 tool::SymbolNames names = tool::SymbolNames::CUT) {
  SymbolTable table;
  EXPECT_EQ(
      tool::load_map_from(table, std::make_unique<MemoryFile>("Start of map\r\n" + HEADER + listing), names).loaded(),
      expect_loaded);
  return table;
}

std::string lookup(const SymbolTable& table, std::uint16_t selector, std::uint16_t offset) {
  tool::ResolvedText text;
  const std::size_t length = tool::resolve_address(table, TraceAddress{selector, offset}, text);
  EXPECT_EQ(length, text.length);
  return std::string(text.view());
}

// Makes selector N stand for segment N: base 0, shift 0 after a calibration.
SymbolTable& identity_calibrated(SymbolTable& table) {
  tool::resolve_address(table, TraceAddress{}, 0, "no such anchor");
  return table;
}

TEST(LoadMap, ReadsTheListingBetweenItsHeaderAndTheBlankLine) {
  SymbolTable table = load(
      " 0001:0010  START\r\n"
      " 0001:0040  NEXT\r\n"
      "\r\n"
      " 0001:0050  AFTER_BLANK\r\n");
  ASSERT_EQ(table.slots().size(), 3u);
  EXPECT_EQ(table.slots()[0].name_view(), "START");
  EXPECT_EQ(table.slots()[1].name_view(), "NEXT");
  EXPECT_FALSE(table.slots()[2].has_name);
  identity_calibrated(table);
  EXPECT_EQ(lookup(table, 1, 0x2A), "START+1a");
  EXPECT_EQ(lookup(table, 1, 0x10), "START+0");
  EXPECT_EQ(lookup(table, 1, 0x40), "0001:0040") << "the last stored entry gives the raw form";
  EXPECT_EQ(lookup(table, 1, 0x0F), "0001:000F") << "below the first entry";
  EXPECT_EQ(lookup(table, 9, 0x123), "0009:0123");
}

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
  identity_calibrated(table);
  EXPECT_EQ(lookup(table, 2, 0), "ONLY+fff0");
  EXPECT_EQ(lookup(table, 9, 0), "0009:0000");
}

TEST(LoadMap, CutsNamesToTwelveCharactersAndKeepsEveryByte) {
  SymbolTable table =
      load(std::string(" 0001:0000  _kv_open_databases\r\n 0001:0010  A\0B\r\n 0001:0020  END\r\n", 66));
  identity_calibrated(table);
  EXPECT_EQ(lookup(table, 1, 5), "_kv_open_dat+5");
  EXPECT_EQ(lookup(table, 1, 0x11), std::string("A\0B+1", 5));
}

// With full names a name keeps the whole word, as long as the piece of 127
// characters that the listing line is read in; the slots and the lookup
// are otherwise those of the cut names.
TEST(LoadMap, FullNamesKeepTheWholeWordOfThePiece) {
  // The longest line that is one piece with its line break: 126 characters.
  const std::string longest(126 - 12, 'L');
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
  EXPECT_EQ(full.slots()[1].name_view(), "_db_update_r");
  EXPECT_EQ(full.find_entry("_sdtcs"), cut.find_entry("_sdtcs"));
  EXPECT_EQ(full.find_entry("_db_update_record"), std::optional<std::size_t>(1));
  EXPECT_EQ(cut.find_entry("_db_update_record"), std::nullopt);
  identity_calibrated(cut);
  identity_calibrated(full);
  EXPECT_EQ(lookup(cut, 1, 0x15), "_db_update_r+5");
  EXPECT_EQ(lookup(full, 1, 0x15), "_db_update_record+5");
  EXPECT_EQ(lookup(full, 1, 0x3F), longest + "+f");
  EXPECT_EQ(lookup(full, 1, 0x25), "SHORT+5");
  for (std::uint16_t offset = 0; offset < 0x60; ++offset) {
    const std::string whole = lookup(full, 1, offset);
    const std::string short_form = lookup(cut, 1, offset);
    const std::size_t plus = whole.rfind('+');
    if (plus == std::string::npos) {
      EXPECT_EQ(whole, short_form);
    } else {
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
  ASSERT_EQ(table.slots().size(), 6u);
  EXPECT_EQ(table.slots()[2].name_view(), "NOADDRESS");
  EXPECT_EQ(table.slots()[2].key(), 0u);
  EXPECT_EQ(table.slots()[3].name_view(), "REUSED");
  EXPECT_EQ(table.slots()[3].key(), 0x00030000u);
  identity_calibrated(table);
  EXPECT_EQ(lookup(table, 2, 0x15), "+5");
}

TEST(LoadMap, ListingsThatEndEarlyLoad) {
  EXPECT_EQ(load("").slots().size(), 1u);
  EXPECT_EQ(load("\r\n 0001:0000  NEVER\r\n").slots().size(), 1u);
  SymbolTable at_end;
  EXPECT_TRUE(tool::load_map_from(at_end, std::make_unique<MemoryFile>("  Address         Publics by Value")).loaded());
  EXPECT_EQ(load(" 0001:0000  A\r\n 0001:0010  B").slots().size(), 3u);
  SymbolTable empty_listing = load("");
  identity_calibrated(empty_listing);
  EXPECT_EQ(lookup(empty_listing, 1, 2), "0001:0002");
}

TEST(LoadMap, SaysWhyItFailed) {
  using tool::MapLoadStatus;
  SymbolTable table;
  EXPECT_EQ(tool::load_map_from(table, std::make_unique<MemoryFile>("")).status, MapLoadStatus::NO_LISTING);
  EXPECT_EQ(tool::load_map_from(table, std::make_unique<MemoryFile>("Publics by Name\r\npublics by value\r\n")).status,
            MapLoadStatus::NO_LISTING);
  auto failing = std::make_unique<MemoryFile>("  Address  Publics by Value\r\n\r\n 0001:0000  A\r\n 0001:0010  B\r\n");
  failing->fail_reads_after(40);
  const tool::MapLoad failed = tool::load_map_from(table, std::move(failing));
  EXPECT_EQ(failed.status, MapLoadStatus::READ_FAILED);
  EXPECT_TRUE(table.slots().empty());
}

TEST(LoadMap, AHeaderSplitAcrossPiecesIsNotFound) {
  SymbolTable table;
  const std::string split = std::string(120, '-') + "Publics by Value\r\n\r\n 0001:0000  A\r\n";
  EXPECT_FALSE(tool::load_map_from(table, std::make_unique<MemoryFile>(split)).loaded());
}

TEST(LoadMap, GrowsPastTheOldLimitOfSlots) {
  std::string listing;
  for (int i = 0; i < 7000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, " %04X:%04X  S%d\r\n", 1 + i / 1000, (i % 1000) * 16, i);
    listing += line;
  }
  SymbolTable table = load(listing);
  EXPECT_EQ(table.slots().size(), 7001u);
  identity_calibrated(table);
  EXPECT_EQ(lookup(table, 7, 998 * 16 + 3), "S6998+3");
}

TEST(ResolveAddress, CalibrationFindsTheBaseWithSixteenBitArithmetic) {
  SymbolTable table = load(
      " 0001:0000  A\r\n 0005:0120  _sdtcs\r\n 0008:0000  H\r\n 0009:0000  I\r\n 1FFF:0000  J\r\n 2000:0000  K\r\n");
  EXPECT_EQ(tool::resolve_address(table, TraceAddress{0x2F, 0x9999}, 3, "_sdtcs"), 7u);
  EXPECT_EQ(table.base(), 7);
  EXPECT_EQ(table.shift(), 3);
  EXPECT_EQ(lookup(table, 0x47, 0x10), "H+10");
  EXPECT_EQ(lookup(table, 0x2F, 0x0120), "_sdtcs+0");
  EXPECT_EQ(lookup(table, 0x03, 0x0001), "J+1") << "selector 3 wraps below base 7 to segment 1FFF";
}

TEST(ResolveAddress, AnAnchorNotFoundKeepsTheBase) {
  SymbolTable table = load(" 0001:0000  A\r\n 0005:0000  B\r\n 0006:0000  C\r\n");
  tool::resolve_address(table, TraceAddress{0x2F, 0}, 3, "_sdtcs");
  EXPECT_EQ(table.base(), 0);
  EXPECT_EQ(lookup(table, 0x2F, 4), "B+4");
  tool::resolve_address(table, TraceAddress{0x18, 0}, 3, "A");
  EXPECT_EQ(table.base(), 0x10);
  tool::resolve_address(table, TraceAddress{0x2F, 0}, 2, "_sdtcs");
  EXPECT_EQ(table.base(), 0x10);
  EXPECT_EQ(table.shift(), 2);
}

TEST(ResolveAddress, BeforeAnyCalibrationEveryAddressIsRaw) {
  const SymbolTable table = load(" 0001:0000  A\r\n 0005:0000  B\r\n");
  EXPECT_EQ(lookup(table, 0x2F, 0xabc), "002F:0ABC");
}

TEST(ResolveAddress, DistancesComeFromTheOffsetsAloneAndTheLastOfEqualAddressesWins) {
  SymbolTable table = load(" 0004:FFF0  A\r\n 0005:0100  B\r\n 0005:0100  B2\r\n 0006:0000  C\r\n");
  identity_calibrated(table);
  EXPECT_EQ(lookup(table, 5, 0x10), "A+20");
  EXPECT_EQ(lookup(table, 5, 0x100), "B2+0");
}

// The bisection must give what the scan from slot 0 gives on any table.
std::string scan_from_slot_zero(const SymbolTable& table, TraceAddress address) {
  const std::uint16_t difference = static_cast<std::uint16_t>(address.selector - table.base());
  const auto segment = static_cast<std::uint16_t>(difference >> table.shift());
  const std::uint32_t key = (std::uint32_t{segment} << 16) | address.offset;
  for (std::size_t i = 0; i < table.count(); ++i) {
    if (table.slots()[i].key() > key) {
      if (i == 0) break;
      const auto& entry = table.slots()[i - 1];
      char distance[8];
      std::snprintf(distance, sizeof distance, "+%x", static_cast<unsigned>((address.offset - entry.offset) & 0xFFFF));
      return std::string(entry.name_view()) + distance;
    }
  }
  char raw[16];
  std::snprintf(raw, sizeof raw, "%04X:%04X", segment, address.offset);
  return raw;
}

TEST(ResolveAddress, BisectionMatchesTheScanOnRandomTables) {
  std::mt19937 random(20261223);
  for (int round = 0; round < 300; ++round) {
    const int entries = std::uniform_int_distribution<int>(0, 40)(random);
    const bool sorted = round % 3 == 0;
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < entries; ++i)
      keys.push_back(std::uniform_int_distribution<std::uint32_t>(0, 0x000A0100)(random));
    if (sorted) std::sort(keys.begin(), keys.end());
    std::string listing;
    for (int i = 0; i < entries; ++i) {
      char address[16];
      std::snprintf(address, sizeof address, " %04X:%04X  ", keys[i] >> 16, keys[i] & 0xFFFF);
      const bool dropped = std::uniform_int_distribution<int>(0, 9)(random) == 0;
      listing += address;
      if (dropped) {
        listing += "Abs";
      } else {
        listing += 'N';
        listing += std::to_string(i);
      }
      listing += "\r\n";
    }
    SymbolTable table = load(listing);
    tool::resolve_address(table, TraceAddress{0x2F, 0}, static_cast<std::uint16_t>(1 + round % 4), "N3");
    for (int probe = 0; probe < 200; ++probe) {
      TraceAddress address{static_cast<std::uint16_t>(random()), static_cast<std::uint16_t>(random() % 0x200)};
      if (probe % 4 == 0 && entries > 0) {
        const std::uint32_t key = keys[static_cast<std::size_t>(probe) % keys.size()];
        address = TraceAddress{static_cast<std::uint16_t>(table.base() + ((key >> 16) << table.shift())),
                               static_cast<std::uint16_t>(key)};
      }
      ASSERT_EQ(lookup(table, address.selector, address.offset), scan_from_slot_zero(table, address))
          << "round " << round << " selector " << address.selector << " offset " << address.offset;
    }
  }
}

// Large listings, where the lookup narrows its bisection to a bucket of
// keys: clustered segments, runs of equal addresses and unsorted stretches.
TEST(ResolveAddress, BucketedLookupsMatchTheScanOnLargeTables) {
  std::mt19937 random(20261224);
  for (const int entries : {1, 2, 100, 3000, 20000}) {
    for (const bool sorted : {true, false}) {
      std::vector<std::uint32_t> keys;
      std::uint32_t key = 0x00010000;
      for (int i = 0; i < entries; ++i) {
        if (random() % 500 == 0) key += 0x00030000;                                   // a gap of segments
        if (random() % 4 != 0) key += static_cast<std::uint32_t>(random() % 40 + 1);  // else the same address again
        keys.push_back(key);
      }
      if (!sorted) std::shuffle(keys.begin() + entries / 3, keys.begin() + entries / 2, random);
      std::string listing;
      for (int i = 0; i < entries; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, " %04X:%04X  N%d\r\n", keys[i] >> 16, keys[i] & 0xFFFF, i);
        listing += line;
      }
      SymbolTable table = load(listing);
      identity_calibrated(table);
      std::vector<std::uint32_t> probes = {0, 0xFFFFFFFF, keys.front() - 1, keys.back() + 1};
      for (int i = 0; i < 1000; ++i) {
        const std::uint32_t k = keys[random() % keys.size()];
        probes.insert(probes.end(), {k - 1, k, k + 1});
      }
      for (int i = 0; i < 1000; ++i)
        probes.push_back(keys.front() + static_cast<std::uint32_t>(random() % (keys.back() - keys.front() + 2)));
      for (const std::uint32_t probe : probes) {
        const TraceAddress address{static_cast<std::uint16_t>(probe >> 16), static_cast<std::uint16_t>(probe)};
        ASSERT_EQ(lookup(table, address.selector, address.offset), scan_from_slot_zero(table, address))
            << entries << " entries, sorted " << sorted << ", key " << probe;
      }
    }
  }
}

// Dense clusters beside far-away slots make buckets wide: some hold fewer
// slots than a lookup compares at once, some exactly as many, some more.
// The highest key may be the highest address of all.
TEST(ResolveAddress, LookupsMatchTheScanWhereBucketsHoldManySlots) {
  std::mt19937 random(20261225);
  for (const int cluster : {1, 7, 8, 9, 16, 17, 200}) {
    for (const std::uint32_t far : {0x00020000u, 0xFFFFFFFFu}) {
      for (const bool sorted : {true, false}) {
        std::vector<std::uint32_t> keys = {0x00010000};
        for (int i = 0; i < cluster; ++i) keys.push_back(0x00010100 + static_cast<std::uint32_t>(random() % 3));
        keys.push_back(far);
        std::sort(keys.begin(), keys.end());
        if (!sorted) std::shuffle(keys.begin(), keys.end(), random);
        std::string listing;
        for (std::size_t i = 0; i < keys.size(); ++i) {
          char line[40];
          std::snprintf(line, sizeof line, " %04X:%04X  N%zu\r\n", keys[i] >> 16, keys[i] & 0xFFFF, i);
          listing += line;
        }
        SymbolTable table = load(listing);
        identity_calibrated(table);
        std::vector<std::uint32_t> probes = {0, 0xFFFFFFFF, 0xFFFFFFFE, 0x0001FFFF};
        for (const std::uint32_t key : keys) probes.insert(probes.end(), {key - 1, key, key + 1});
        for (int i = 0; i < 200; ++i) probes.push_back(0x000100F0 + static_cast<std::uint32_t>(random() % 0x20));
        for (const std::uint32_t probe : probes) {
          const TraceAddress address{static_cast<std::uint16_t>(probe >> 16), static_cast<std::uint16_t>(probe)};
          ASSERT_EQ(lookup(table, address.selector, address.offset), scan_from_slot_zero(table, address))
              << cluster << " in the cluster, far key " << far << ", sorted " << sorted << ", key " << probe;
        }
      }
    }
  }
}

TEST(FreeSymbols, EmptiesTheTable) {
  SymbolTable table = load(" 0001:0000  A\r\n");
  tool::resolve_address(table, TraceAddress{}, 3, "A");
  tool::free_symbols(table);
  EXPECT_TRUE(table.slots().empty());
  EXPECT_EQ(table.count(), 0u);
  EXPECT_EQ(lookup(table, 1, 1), "0001:0001");
}

}  // namespace

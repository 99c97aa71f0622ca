/*
 * Tests how a traced selector and offset become a name with a distance, or raw hexadecimal when no
 * entry fits. Calibration comes first: an anchor name and the selector it was seen at give the
 * base, and the slot count and shift are stored with it. A lookup then turns the selector into a
 * segment and takes the entry before the first slot with a greater key. The first tests check
 * worked cases; the later ones compare the lookup with a plain scan on generated tables, both
 * sorted and unsorted.
 */
#include "tool/symbols/resolve_address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/tool/symbols/listing_table.h"

namespace {

using testing_support::identity_calibration;
using testing_support::lookup;
using tool::Calibration;
using tool::SymbolTable;
using tool::TraceAddress;

// Narrows the shared helper to one argument: these tests expect the listing to load, with names
// cut.
SymbolTable load(const std::string& listing) { return testing_support::load_listing(listing); }

// The anchor lies in segment 5 and was seen at selector 2F, so the base is 2F - (5 << 3) = 7. The
// offset 9999 plays no part in this. The result 7 is also the slot count, six entries and the
// terminating slot, so it does not stand for the base.
TEST(ResolveAddress, CalibrationFindsTheBaseWithSixteenBitArithmetic) {
  const SymbolTable table = load(
      " 0001:0000  A\r\n 0005:0120  _sdtcs\r\n 0008:0000  H\r\n 0009:0000  I\r\n 1FFF:0000  J\r\n 2000:0000  K\r\n");
  Calibration calibration;
  EXPECT_EQ(tool::resolve_address(table, calibration, TraceAddress{0x2F, 0x9999}, 3, "_sdtcs"), 7u);
  EXPECT_EQ(calibration, (Calibration{7, 7, 3}));
  // (47 - 7) >> 3 = 8, the segment of H.
  EXPECT_EQ(lookup(table, calibration, 0x47, 0x10), "H+10");
  EXPECT_EQ(lookup(table, calibration, 0x2F, 0x0120), "_sdtcs+0");
  // 3 - 7 wraps to FFFC in sixteen bits, and FFFC >> 3 is 1FFF. Wider arithmetic would give
  // another segment.
  EXPECT_EQ(lookup(table, calibration, 0x03, 0x0001), "J+1") << "selector 3 wraps below base 7 to segment 1FFF";
}

// Shift and count are stored even when the anchor is missing; the base alone stays. With base 0,
// 2F >> 3 is 5, which finds B. Anchor A at selector 18 then gives 18 - (1 << 3) = 10, and the last
// call keeps that 10 while it changes the shift to 2.
TEST(ResolveAddress, AnAnchorNotFoundKeepsTheBase) {
  const SymbolTable table = load(" 0001:0000  A\r\n 0005:0000  B\r\n 0006:0000  C\r\n");
  Calibration calibration;
  tool::resolve_address(table, calibration, TraceAddress{0x2F, 0}, 3, "_sdtcs");
  EXPECT_EQ(calibration.base, 0);
  EXPECT_EQ(lookup(table, calibration, 0x2F, 4), "B+4");
  tool::resolve_address(table, calibration, TraceAddress{0x18, 0}, 3, "A");
  EXPECT_EQ(calibration.base, 0x10);
  tool::resolve_address(table, calibration, TraceAddress{0x2F, 0}, 2, "_sdtcs");
  EXPECT_EQ(calibration, (Calibration{4, 0x10, 2}));
}

// The count in a fresh calibration is 0, so no slot is examined although the table has entries.
TEST(ResolveAddress, BeforeAnyCalibrationEveryAddressIsRaw) {
  const SymbolTable table = load(" 0001:0000  A\r\n 0005:0000  B\r\n");
  EXPECT_EQ(lookup(table, Calibration{}, 0x2F, 0xabc), "002F:0ABC");
}

TEST(ResolveAddress, DistancesComeFromTheOffsetsAloneAndTheLastOfEqualAddressesWins) {
  SymbolTable table = load(" 0004:FFF0  A\r\n 0005:0100  B\r\n 0005:0100  B2\r\n 0006:0000  C\r\n");
  const Calibration calibration = identity_calibration(table);
  // The entry before lies in another segment, yet the offsets alone are subtracted: 0010 - FFF0 is
  // 20 in sixteen bits.
  EXPECT_EQ(lookup(table, calibration, 5, 0x10), "A+20");
  // The first slot with a greater key is C, and the slot just before it is B2, the later of the
  // two equal addresses.
  EXPECT_EQ(lookup(table, calibration, 5, 0x100), "B2+0");
}

// The bisection must give what the scan from slot 0 gives on any table.
std::string scan_from_slot_zero(const SymbolTable& table, const Calibration& calibration, TraceAddress address) {
  // The cast back to sixteen bits makes a selector below the base wrap as the lookup does.
  const std::uint16_t difference = static_cast<std::uint16_t>(address.selector - calibration.base);
  const auto segment = static_cast<std::uint16_t>(difference >> calibration.shift);
  const std::uint32_t key = (std::uint32_t{segment} << 16) | address.offset;
  for (std::size_t i = 0; i < calibration.count; ++i) {
    // Takes the first greater key in stored order, which in an unsorted table need not be the
    // nearest one. This is the rule the faster lookup must reproduce.
    if (table.slots()[i].key() > key) {
      // Nothing is stored before slot 0, so the address is given raw.
      if (i == 0) break;
      const auto& entry = table.slots()[i - 1];
      char distance[8];
      std::snprintf(distance, sizeof distance, "+%x", static_cast<unsigned>((address.offset - entry.offset) & 0xFFFF));
      return std::string(entry.name_view()) + distance;
    }
  }
  char raw[16];
  // Reached too when no slot has a greater key, so addresses from the last entry on come out raw.
  // The number before the colon is the computed segment, not the selector.
  std::snprintf(raw, sizeof raw, "%04X:%04X", segment, address.offset);
  return raw;
}

TEST(ResolveAddress, BisectionMatchesTheScanOnRandomTables) {
  // A fixed seed repeats the same tables on each run, so a round named in a failure can be run
  // again.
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
      // About one line in ten is dropped by the loader, so slot numbers drift away from line
      // numbers.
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
    const SymbolTable table = load(listing);
    Calibration calibration;
    // N3 is missing when the table is short or its line was dropped; the base then stays 0, so
    // both outcomes of calibration are covered, with shifts 1 to 4.
    tool::resolve_address(table, calibration, TraceAddress{0x2F, 0}, static_cast<std::uint16_t>(1 + round % 4), "N3");
    for (int probe = 0; probe < 200; ++probe) {
      TraceAddress address{static_cast<std::uint16_t>(random()), static_cast<std::uint16_t>(random() % 0x200)};
      // Every fourth probe aims at a listed address by undoing the lookup's arithmetic: the
      // segment is shifted left and the base added. Random selectors would seldom land exactly on
      // a key.
      if (probe % 4 == 0 && entries > 0) {
        const std::uint32_t key = keys[static_cast<std::size_t>(probe) % keys.size()];
        address = TraceAddress{static_cast<std::uint16_t>(calibration.base + ((key >> 16) << calibration.shift)),
                               static_cast<std::uint16_t>(key)};
      }
      ASSERT_EQ(lookup(table, calibration, address.selector, address.offset),
                scan_from_slot_zero(table, calibration, address))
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
        // The keys never decrease here, so the first is the least and the last the greatest.
        if (random() % 500 == 0) key += 0x00030000;                                   // a gap of segments
        if (random() % 4 != 0) key += static_cast<std::uint32_t>(random() % 40 + 1);  // else the same address again
        keys.push_back(key);
      }
      // Only the stretch from a third to half of the list is shuffled, so the ends keep the least
      // and greatest keys that the probes rely on. With 1 or 2 entries nothing moves.
      if (!sorted) std::shuffle(keys.begin() + entries / 3, keys.begin() + entries / 2, random);
      std::string listing;
      for (int i = 0; i < entries; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, " %04X:%04X  N%d\r\n", keys[i] >> 16, keys[i] & 0xFFFF, i);
        listing += line;
      }
      SymbolTable table = load(listing);
      const Calibration calibration = identity_calibration(table);
      std::vector<std::uint32_t> probes = {0, 0xFFFFFFFF, keys.front() - 1, keys.back() + 1};
      for (int i = 0; i < 1000; ++i) {
        const std::uint32_t k = keys[random() % keys.size()];
        probes.insert(probes.end(), {k - 1, k, k + 1});
      }
      // The + 2 lets the probes reach one past the greatest key and keeps the divisor above zero
      // when there is a single entry.
      for (int i = 0; i < 1000; ++i)
        probes.push_back(keys.front() + static_cast<std::uint32_t>(random() % (keys.back() - keys.front() + 2)));
      for (const std::uint32_t probe : probes) {
        const TraceAddress address{static_cast<std::uint16_t>(probe >> 16), static_cast<std::uint16_t>(probe)};
        ASSERT_EQ(lookup(table, calibration, address.selector, address.offset),
                  scan_from_slot_zero(table, calibration, address))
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
        // Only three different addresses occur, 0001:0100 to 0001:0102, so larger clusters hold
        // long runs of equal keys.
        for (int i = 0; i < cluster; ++i) keys.push_back(0x00010100 + static_cast<std::uint32_t>(random() % 3));
        keys.push_back(far);
        std::sort(keys.begin(), keys.end());
        // The far key can land in slot 0, where it hides all later slots from any lower address.
        if (!sorted) std::shuffle(keys.begin(), keys.end(), random);
        std::string listing;
        for (std::size_t i = 0; i < keys.size(); ++i) {
          char line[40];
          std::snprintf(line, sizeof line, " %04X:%04X  N%zu\r\n", keys[i] >> 16, keys[i] & 0xFFFF, i);
          listing += line;
        }
        SymbolTable table = load(listing);
        const Calibration calibration = identity_calibration(table);
        std::vector<std::uint32_t> probes = {0, 0xFFFFFFFF, 0xFFFFFFFE, 0x0001FFFF};
        // For the far key FFFFFFFF, key + 1 wraps to 0, which is still a valid probe.
        for (const std::uint32_t key : keys) probes.insert(probes.end(), {key - 1, key, key + 1});
        // Covers 0001:00F0 to 0001:010F, both sides of the cluster.
        for (int i = 0; i < 200; ++i) probes.push_back(0x000100F0 + static_cast<std::uint32_t>(random() % 0x20));
        for (const std::uint32_t probe : probes) {
          const TraceAddress address{static_cast<std::uint16_t>(probe >> 16), static_cast<std::uint16_t>(probe)};
          ASSERT_EQ(lookup(table, calibration, address.selector, address.offset),
                    scan_from_slot_zero(table, calibration, address))
              << cluster << " in the cluster, far key " << far << ", sorted " << sorted << ", key " << probe;
        }
      }
    }
  }
}

}  // namespace

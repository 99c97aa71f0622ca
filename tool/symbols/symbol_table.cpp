#include "tool/symbols/symbol_table.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "host/text_reader.h"
#include "tool/symbols/map_listing.h"
#include "tool/symbols/words.h"

namespace tool {

namespace {

constexpr std::size_t MAP_PIECE = 127;
// A map is read through a buffer small enough to be reused from one map to
// the next when a choice among candidates loads several.
constexpr std::size_t MAP_BUFFER = 64 * 1024;
// The slots of a bucket that a lookup compares at once.
constexpr std::size_t BUCKET_WINDOW = 8;
constexpr std::string_view LISTING_HEADER = "Publics by Value";

static_assert(MAX_LISTED_NAME <= MAP_PIECE && MAX_LISTED_NAME <= UINT8_MAX);

// The slots and the long names of a listing as it is read.
struct Listing {
  std::vector<SymbolEntry> slots;
  LongNames long_names;
};

// A name longer than the slot holds is kept whole among the long names,
// whose places are counted for every slot once there is one. (A slot that
// a dropped line leaves current is read over; its old name stays unused,
// within the size of the listing.)
void store_name(Listing& listing, std::string_view name) {
  SymbolEntry& slot = listing.slots.back();
  const std::size_t kept = std::min(name.size(), slot.name.size());
  std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(kept), slot.name.begin());
  slot.name_length = static_cast<std::uint8_t>(name.size());
  slot.has_name = true;
  if (name.size() <= slot.name.size()) return;
  LongNames& long_names = listing.long_names;
  long_names.at.resize(listing.slots.size());
  long_names.at.back() = long_names.text.size();
  long_names.text += name;
}

// Reads the listing lines into slots. The current slot is the last one: a
// line marked Imp or Abs leaves it current, so that the next line is read
// over it, and what remains current at the end is the terminating slot.
Listing read_listing(host::TextReader& map, SymbolNames names) {
  const std::size_t name_limit = names == SymbolNames::FULL ? MAX_LISTED_NAME : MAX_SYMBOL_NAME;
  Listing listing;
  listing.slots.resize(1);
  while (const std::optional<std::string_view> line = map.read_piece(MAP_PIECE)) {
    if (is_blank_line(*line)) break;
    const ListingLine listed = parse_listing_line(*line, name_limit);
    SymbolEntry& current = listing.slots.back();
    if (listed.address) {
      current.segment = listed.address->segment;
      current.offset = listed.address->offset;
    }
    store_name(listing, listed.word);
    if (!is_dropped_marker(listed.word)) listing.slots.emplace_back();
  }
  SymbolEntry& terminating = listing.slots.back();
  terminating.has_name = false;
  terminating.name_length = 0;
  if (!listing.long_names.at.empty()) listing.long_names.at.resize(listing.slots.size());
  return listing;
}

bool skip_to_listing(host::TextReader& map) {
  while (const std::optional<std::string_view> line = map.read_piece(MAP_PIECE)) {
    if (line->find(LISTING_HEADER) != std::string_view::npos) return true;
  }
  return false;
}

// The number of the `length` keys from `keys` on, in ascending order, that
// are not greater than `key`: a bisection without branches on the keys.
std::size_t bisect(const std::uint32_t* keys, std::size_t length, std::uint32_t key) {
  const std::uint32_t* part = keys;
  while (length > 1) {
    const std::size_t half = length / 2;
    part = part[half] <= key ? part + half : part;
    length -= half;
  }
  return static_cast<std::size_t>(part - keys) + (*part <= key ? 1 : 0);
}

}  // namespace

// The index answers "which is the first slot whose address exceeds this
// one", which is what the scan from slot 0 asks, in O(log n), for any order
// of the slots:
// - prefix_maximum_[i] is the greatest key among slots 0..i. It never
//   falls, and the first slot whose key exceeds a given one is the first
//   whose prefix maximum does. BUCKET_WINDOW - 1 places past the slots hold
//   the greatest key, so that a lookup may compare a whole window from any
//   slot on.
// - bucket_start_ narrows the search: the keys from lowest_key_ (the
//   lowest prefix maximum) on fall into buckets of 1 << bucket_shift_ keys,
//   at most one bucket per slot, and bucket_start_[b] is the first slot whose
//   prefix maximum reaches bucket b. It never falls either, and its last
//   element is the number of slots.
void SymbolTable::assign(std::vector<SymbolEntry> slots, LongNames long_names) {
  *this = SymbolTable{};
  slots_ = std::move(slots);
  long_names_ = std::move(long_names);
  if (slots_.empty()) return;
  prefix_maximum_.resize(slots_.size());
  std::uint32_t maximum = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    maximum = std::max(maximum, slots_[i].key());
    prefix_maximum_[i] = maximum;
  }
  lowest_key_ = prefix_maximum_.front();
  highest_key_ = maximum;
  const std::uint64_t range = std::uint64_t{highest_key_} - lowest_key_;
  while ((range >> bucket_shift_) >= prefix_maximum_.size()) ++bucket_shift_;
  const std::size_t buckets = static_cast<std::size_t>(range >> bucket_shift_) + 1;
  bucket_start_.resize(buckets + 1);
  std::size_t slot = 0;
  for (std::size_t bucket = 0; bucket <= buckets; ++bucket) {
    const std::uint64_t first_key = lowest_key_ + (std::uint64_t{bucket} << bucket_shift_);
    while (slot < prefix_maximum_.size() && prefix_maximum_[slot] < first_key) ++slot;
    bucket_start_[bucket] = static_cast<std::uint32_t>(slot);
    if (bucket > 0) long_buckets_ |= bucket_start_[bucket] - bucket_start_[bucket - 1] > BUCKET_WINDOW;
  }
  prefix_maximum_.resize(slots_.size() + BUCKET_WINDOW - 1, highest_key_);
}

// The answer lies between the starts of the key's bucket and of the next,
// since prefix maxima only grow: the slots before the first start are all
// lower, those from the second on all greater. So it is the first start
// plus the number of slots from there that are not greater, which for a
// bucket of at most BUCKET_WINDOW slots is counted over the whole window:
// loads that do not wait on each other, and no branches on the keys, which
// random addresses would mispredict.
std::size_t SymbolTable::first_slot_above(std::uint32_t key) const {
  assert(!bucket_start_.empty());
  const std::size_t count = slots_.size();
  if (key < lowest_key_) return 0;
  // Every key still to be placed is below the greatest, which therefore
  // ends every window.
  if (key >= highest_key_) return count;
  const std::size_t bucket = (key - lowest_key_) >> bucket_shift_;
  const std::uint32_t* keys = prefix_maximum_.data();
  const std::size_t start = bucket_start_[bucket];
  if (long_buckets_ && bucket_start_[bucket + 1] - start > BUCKET_WINDOW) {
    return start + bisect(keys + start, bucket_start_[bucket + 1] - start, key);
  }
  std::size_t not_greater = 0;
  for (std::size_t i = 0; i < BUCKET_WINDOW; ++i) not_greater += keys[start + i] <= key ? 1 : 0;
  return start + not_greater;
}

std::optional<std::size_t> SymbolTable::find_entry(std::string_view name) const {
  // The search ends at the terminating slot, which has no name.
  const std::size_t stored = slots_.empty() ? 0 : slots_.size() - 1;
  for (std::size_t i = 0; i < stored; ++i) {
    if (name_of(i) == name) return i;
  }
  return std::nullopt;
}

MapLoad load_map_from(SymbolTable& table, std::unique_ptr<host::File> file, SymbolNames names) {
  host::TextReader map(std::move(file), MAP_BUFFER);
  free_symbols(table);
  MapLoad load{skip_to_listing(map) ? MapLoadStatus::LOADED : MapLoadStatus::NO_LISTING};
  if (load.loaded()) {
    map.read_piece(MAP_PIECE);  // the line under the header is thrown away
    try {
      Listing listing = read_listing(map, names);
      table.assign(std::move(listing.slots), std::move(listing.long_names));
    } catch (const std::bad_alloc&) {
      load.status = MapLoadStatus::OUT_OF_MEMORY;  // a listing too large for memory loads nothing
    }
  }
  // A read error is a failure wherever it happened; the end of the file is not.
  if (map.failed()) load = {MapLoadStatus::READ_FAILED, map.error()};
  map.close();
  if (!load.loaded()) free_symbols(table);
  return load;
}

void free_symbols(SymbolTable& table) { table = SymbolTable{}; }

}  // namespace tool

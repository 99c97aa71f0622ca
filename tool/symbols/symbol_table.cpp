#include "tool/symbols/symbol_table.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>

#include "host/text_reader.h"
#include "tool/symbols/map_listing.h"
#include "tool/symbols/words.h"

namespace tool {

namespace {

constexpr std::size_t MAP_PIECE = 127;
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

// The index of the first slot whose address is greater than the key; the
// number of slots when there is none. The answer lies between the starts of
// the key's bucket and of the next, since prefix maxima only grow: the slots
// before the first start are all lower, those from the second on all
// greater. So it is the first start plus the number of slots from there
// that are not greater, which for a bucket of at most BUCKET_WINDOW slots
// is counted over the whole window: loads that do not wait on each other,
// and no branches on the keys, which random addresses would mispredict.
std::size_t SymbolTable::first_greater(std::size_t count, std::uint32_t key) const {
  assert(count + BUCKET_WINDOW - 1 == prefix_maximum_.size() && !bucket_start_.empty());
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

Calibration SymbolTable::calibrated(const Calibration& from, TraceAddress address, std::uint16_t shift,
                                    std::optional<std::size_t> anchor) const {
  Calibration calibration = from;
  calibration.shift = shift;
  if (anchor) {
    calibration.base = static_cast<std::uint16_t>(address.selector - shifted_left(slots_[*anchor].segment, shift));
  }
  calibration.count = slots_.size();
  return calibration;
}

std::size_t SymbolTable::calibrate(TraceAddress address, std::uint16_t shift, std::string_view anchor) {
  if (anchor_name_ != anchor) {
    anchor_name_ = std::string(anchor);
    anchor_index_ = find_entry(anchor);
  }
  calibration_ = calibrated(calibration_, address, shift, anchor_index_);
  return calibration_.count;
}

void SymbolTable::set_calibration(const Calibration& calibration) {
  assert(calibration.count == 0 || calibration.count == slots_.size());
  calibration_ = calibration;
}

namespace {

struct TranslatedAddress {
  std::uint16_t segment = 0;
  std::uint32_t key = 0;
};

TranslatedAddress translated(const Calibration& calibration, TraceAddress address) {
  const std::uint16_t segment =
      shifted_right(static_cast<std::uint16_t>(address.selector - calibration.base), calibration.shift);
  return {segment, (std::uint32_t{segment} << 16) | address.offset};
}

}  // namespace

std::optional<std::size_t> SymbolTable::entry_at(const Calibration& calibration, TraceAddress address) const {
  const std::size_t count = calibration.count;
  const std::size_t index = count == 0 ? 0 : first_greater(count, translated(calibration, address).key);
  if (index == 0 || index == count) return std::nullopt;
  return index - 1;
}

void SymbolTable::lookup(const Calibration& calibration, TraceAddress address, ResolvedText& text) const {
  text.length = lookup_into(calibration, address, text.characters.data());
}
std::size_t SymbolTable::lookup_into(const Calibration& calibration, TraceAddress address, char* out) const {
  const auto [segment, key] = translated(calibration, address);
  const std::size_t count = calibration.count;
  const std::size_t index = count == 0 ? 0 : first_greater(count, key);
  if (index == 0 || index == count) {
    write_hex4(out, segment);
    out[4] = ':';
    write_hex4(out + 5, address.offset);
    return 9;
  }
  const SymbolEntry& symbol = slots_[index - 1];
  // The whole name area is copied, which the text has room for; only
  // name_length of it counts. A longer name is copied whole over it.
  static_assert(SHORT_RESOLVED_TEXT >= sizeof(symbol.name) + 1 + 4);
  std::memcpy(out, symbol.name.data(), sizeof(symbol.name));
  std::size_t length = symbol.name_length;
  if (length > sizeof(symbol.name)) [[unlikely]] {
    std::memcpy(out, long_names_.text.data() + long_names_.at[index - 1], length);
  }
  out[length++] = '+';
  return length + write_hex(out + length, static_cast<std::uint16_t>(address.offset - symbol.offset));
}

MapLoad load_map_from(SymbolTable& table, std::unique_ptr<host::File> file, SymbolNames names) {
  host::TextReader map(std::move(file));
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

std::size_t resolve_address(SymbolTable& table, TraceAddress address, std::uint16_t shift, std::string_view anchor) {
  return table.calibrate(address, shift, anchor);
}

std::size_t resolve_address(const SymbolTable& table, TraceAddress address, ResolvedText& text) {
  table.lookup(address, text);
  return text.length;
}

void free_symbols(SymbolTable& table) { table = SymbolTable{}; }

}  // namespace tool

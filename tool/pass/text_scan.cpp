#include "tool/pass/text_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TRACESYM_HAS_SSE2 1
#endif

namespace tool {

namespace {

// The baseline x86-64 has no population count instruction, and the library
// call that stands in for it costs more than these few operations.
unsigned count_bits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<unsigned>((bits * 0x0101010101010101) >> 56);
}

}  // namespace

namespace plain_scans {

std::size_t find_text(std::string_view text, std::string_view pattern) { return text.find(pattern); }

// From `at` on, where `scan` holds what came before.
LineFeedScan find_bare_line_feed_from(std::string_view text, std::size_t at, LineFeedScan scan) {
  for (; at < text.size(); ++at) {
    if (text[at] != '\n') continue;
    if (at == 0 || text[at - 1] != '\r') {
      scan.bare = at;
      return scan;
    }
    ++scan.line_feeds;
  }
  return scan;
}

LineFeedScan find_bare_line_feed(std::string_view text) { return find_bare_line_feed_from(text, 0, LineFeedScan{}); }

ByteClasses classify_bytes(const char* at) {
  ByteClasses classes;
  for (std::size_t i = 0; i < CLASSIFIED_BYTES; ++i) {
    const std::uint32_t bit = std::uint32_t{1} << i;
    if (is_white_space(at[i])) classes.white |= bit;
    if (hex_digit_value(at[i]) >= 0) classes.hex |= bit;
    if (at[i] == '\n') classes.line_feed |= bit;
  }
  return classes;
}

}  // namespace plain_scans

#ifdef TRACESYM_HAS_SSE2
namespace sse2 {
namespace {

constexpr std::size_t LANES = 16;

__m128i load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

std::uint64_t mask(__m128i bytes) { return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes)); }

// One bit for each of the 16 places from `at` on that holds `first` and,
// `distance` places further on, `last`; with FOLD, bytes are compared with
// bit 5 set, which makes the two cases of a letter one.
template <bool FOLD>
std::uint64_t pair_places(const char* at, std::size_t distance, __m128i first, __m128i last) {
  __m128i at_first = load(at);
  __m128i at_last = load(at + distance);
  if constexpr (FOLD) {
    at_first = _mm_or_si128(at_first, _mm_set1_epi8(0x20));
    at_last = _mm_or_si128(at_last, _mm_set1_epi8(0x20));
  }
  return mask(_mm_and_si128(_mm_cmpeq_epi8(at_first, first), _mm_cmpeq_epi8(at_last, last)));
}

// The first place from which `size` bytes of the text begin with `first` and
// end with `last`, as pair_places compares them, and `matches` takes them
// for the pattern; npos when there is none. 64 or 16 starting places at a
// time are screened on the two characters, and only those that pass are
// compared in full. The text holds at least size + LANES - 1 bytes.
template <bool FOLD, typename Matches>
std::size_t screen(std::string_view text, std::size_t size, char first, char last, Matches&& matches) {
  const std::size_t distance = size - 1;
  const std::size_t final_block = text.size() - distance - LANES;
  const __m128i first_char = _mm_set1_epi8(first);
  const __m128i last_char = _mm_set1_epi8(last);
  const auto first_match = [&](std::size_t at, std::uint64_t hits) {
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(hits));
      if (matches(start)) return start;
    }
    return std::string_view::npos;
  };
  std::size_t at = 0;
  for (; at + 4 * LANES <= final_block; at += 4 * LANES) {
    const char* p = text.data() + at;
    const std::uint64_t hits = pair_places<FOLD>(p, distance, first_char, last_char) |
                               pair_places<FOLD>(p + LANES, distance, first_char, last_char) << 16 |
                               pair_places<FOLD>(p + 2 * LANES, distance, first_char, last_char) << 32 |
                               pair_places<FOLD>(p + 3 * LANES, distance, first_char, last_char) << 48;
    if (hits == 0) continue;
    if (const std::size_t found = first_match(at, hits); found != std::string_view::npos) return found;
  }
  // The final block may overlap the one before it, so that no place is
  // left over; places seen twice hold no match.
  for (;; at = std::min(at + LANES, final_block)) {
    const std::uint64_t hits = pair_places<FOLD>(text.data() + at, distance, first_char, last_char);
    if (const std::size_t found = first_match(at, hits); found != std::string_view::npos) return found;
    if (at == final_block) return std::string_view::npos;
  }
}

// Bits for each of the 16 places from `at` on: those that hold an LF, and
// those that hold an LF with no CR right before it.
struct LineFeeds {
  std::uint64_t all = 0;
  std::uint64_t bare = 0;
};

LineFeeds line_feeds(const char* at) {
  const __m128i line_feed = _mm_cmpeq_epi8(load(at), _mm_set1_epi8('\n'));
  const __m128i after_cr = _mm_cmpeq_epi8(load(at - 1), _mm_set1_epi8('\r'));
  return {mask(line_feed), mask(_mm_andnot_si128(after_cr, line_feed))};
}

std::uint32_t in_range(__m128i bytes, char low, char high) {
  const __m128i above = _mm_sub_epi8(bytes, _mm_set1_epi8(low));
  const __m128i width = _mm_set1_epi8(static_cast<char>(high - low));
  return static_cast<std::uint32_t>(mask(_mm_cmpeq_epi8(_mm_min_epu8(above, width), above)));
}

std::uint32_t classify_white(__m128i bytes) {
  return static_cast<std::uint32_t>(mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))) | in_range(bytes, '\t', '\r');
}

std::uint32_t classify_hex(__m128i bytes) {
  return in_range(bytes, '0', '9') | in_range(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'f');
}

}  // namespace
}  // namespace sse2
#endif

// The first place where `pattern` occurs in `text`, or npos. Every line of a
// trace is searched for the section header, and free text in whole buffers,
// so where the processor allows the places are screened (sse2::screen).
std::size_t find_text(std::string_view text, std::string_view pattern) {
#ifdef TRACESYM_HAS_SSE2
  if (pattern.size() >= 2 && text.size() >= pattern.size() + sse2::LANES - 1) {
    return sse2::screen<false>(text, pattern.size(), pattern.front(), pattern.back(), [&](std::size_t start) {
      return std::memcmp(text.data() + start + 1, pattern.data() + 1, pattern.size() - 2) == 0;
    });
  }
#endif
  return plain_scans::find_text(text, pattern);
}

LineFeedScan find_bare_line_feed(std::string_view text) {
  LineFeedScan scan;
  if (text.empty() || text.front() == '\n') return plain_scans::find_bare_line_feed(text);
  std::size_t at = 1;
  [[maybe_unused]] const auto found = [&](std::size_t block, std::uint64_t line_feeds, std::uint64_t bare) {
    if (bare == 0) {
      scan.line_feeds += count_bits(line_feeds);
      return false;
    }
    const int place = std::countr_zero(bare);
    scan.line_feeds += count_bits(line_feeds & ((std::uint64_t{1} << place) - 1));
    scan.bare = block + static_cast<std::size_t>(place);
    return true;
  };
#ifdef TRACESYM_HAS_SSE2
  using sse2::LANES;
  for (; at + 4 * LANES <= text.size(); at += 4 * LANES) {
    const char* p = text.data() + at;
    std::uint64_t line_feeds = 0;
    std::uint64_t bare = 0;
    for (unsigned lane = 0; lane < 4; ++lane) {
      const sse2::LineFeeds block = sse2::line_feeds(p + lane * LANES);
      line_feeds |= block.all << (16 * lane);
      bare |= block.bare << (16 * lane);
    }
    if (found(at, line_feeds, bare)) return scan;
  }
  for (; at + LANES <= text.size(); at += LANES) {
    const sse2::LineFeeds block = sse2::line_feeds(text.data() + at);
    if (found(at, block.all, block.bare)) return scan;
  }
#endif
  return plain_scans::find_bare_line_feed_from(text, at, scan);
}

ByteClasses classify_bytes(const char* at) {
#ifdef TRACESYM_HAS_SSE2
  ByteClasses classes;
  using sse2::LANES;
  static_assert(CLASSIFIED_BYTES == 2 * LANES);
  for (unsigned half = 0; half < 2; ++half) {
    const __m128i bytes = sse2::load(at + half * LANES);
    const unsigned place = half * LANES;
    classes.white |= sse2::classify_white(bytes) << place;
    classes.hex |= sse2::classify_hex(bytes) << place;
    classes.line_feed |= static_cast<std::uint32_t>(sse2::mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))) << place;
  }
  return classes;
#else
  return plain_scans::classify_bytes(at);
#endif
}

// Free text is searched through in whole buffers as long as no section has
// begun, so where the processor allows, the places are screened on the
// pattern's first and last characters, when both are letters, whose cases
// one bit tells apart.
std::size_t CaselessSearch::find(std::string_view text) const {
#ifdef TRACESYM_HAS_SSE2
  const auto is_letter = [](char c) { return folded(c) >= 'a' && folded(c) <= 'z'; };
  if (pattern_.size() >= 2 && text.size() >= pattern_.size() + sse2::LANES - 1 && is_letter(pattern_.front()) &&
      is_letter(pattern_.back())) {
    return sse2::screen<true>(text, pattern_.size(), static_cast<char>(folded(pattern_.front())),
                              static_cast<char>(folded(pattern_.back())),
                              [&](std::size_t start) { return matches_at(text, start); });
  }
#endif
  return find_by_skips(text);
}

bool CaselessSearch::matches_at(std::string_view text, std::size_t start) const {
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    if (folded(text[start + i]) != folded(pattern_[i])) return false;
  }
  return true;
}

std::size_t CaselessSearch::find_by_skips(std::string_view text) const {
  const std::size_t length = pattern_.size();
  if (length == 0) return 0;
  for (std::size_t at = 0; at + length <= text.size(); at += skips_[folded(text[at + length - 1])]) {
    std::size_t i = length;
    while (i > 0 && folded(text[at + i - 1]) == folded(pattern_[i - 1])) --i;
    if (i == 0) return at;
  }
  return std::string_view::npos;
}

}  // namespace tool

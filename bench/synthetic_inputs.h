// Made-up inputs for the benchmarks: linker maps with a "Publics by Value"
// listing, and traces that are either plain text or full of call-stack
// sections. Everything is drawn from a seeded generator of our own, so that a
// seed and a size give the same bytes on every run and every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct SyntheticPublic {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::string name;
};

struct SyntheticMap {
  std::vector<SyntheticPublic> publics;  // in ascending address order
  std::uint16_t segment_count = 0;       // publics lie in segments 1 to segment_count
  std::size_t anchor_index = 0;          // the public named _sdtcs
};

constexpr std::uint32_t DEFAULT_MAP_SEED = 1994;
constexpr std::uint32_t DEFAULT_TRACE_SEED = 317;
// The frame-heavy traces put segment s at selector TRACE_SELECTOR_BASE + (s << 3).
constexpr std::uint16_t TRACE_SELECTOR_BASE = 7;

SyntheticMap make_map(std::size_t public_count, std::uint32_t seed = DEFAULT_MAP_SEED);

// The map file: segment table, the listing header, the line under it, one
// line per public, a blank line and a trailer, with CR LF line ends.
std::string map_text(const SyntheticMap& map);

// PLAIN: no call-stack section. FRAME_HEAVY: many short sections.
// ONE_SECTION: a single section of short frame lines to the end, each a
// one-letter word and one hexadecimal number ("x 4F1A2C"), which comes out
// about three times as long. ONE_LINE: free text without a line break up to
// the last byte.
enum class TraceKind { PLAIN, FRAME_HEAVY, ONE_SECTION, ONE_LINE };
enum class LineEnd { CR_LF, LF };

using TextSink = std::function<void(std::string_view)>;

// Writes a trace of at least `size` bytes as counted with CR LF line ends,
// ending at a line end (a frame-heavy trace at the end of a section), in
// chunks handed to the sink. The two line-end forms hold the same lines.
void write_trace(const SyntheticMap& map, TraceKind kind, std::size_t size, LineEnd line_end, const TextSink& sink,
                 std::uint32_t seed = DEFAULT_TRACE_SEED);

std::string make_trace(const SyntheticMap& map, TraceKind kind, std::size_t size, LineEnd line_end = LineEnd::CR_LF,
                       std::uint32_t seed = DEFAULT_TRACE_SEED);

}  // namespace bench

/*
 * Builds a made-up linker map and traces whose frames point into its publics, each drawn from its
 * own seeded generator. make_map fills the SyntheticMap that map_text prints and write_trace
 * reads; write_trace chooses a writer by kind, and the writers append to one ChunkWriter, which
 * passes large chunks to the caller's sink. A trace ends by its size counted with CR LF, so the
 * line-end form changes neither the draws nor the lines. The order and number of draws are part of
 * the output: one more draw shifts what follows it.
 */
#include "bench/synthetic_inputs.h"

#include <algorithm>
#include <array>

namespace bench {

namespace {

// The last public of a full segment starts at 15 + 999 * 48 = 47967 at most, so offsets fit in 16
// bits. A much larger count could wrap them and break the ascending order.
constexpr std::size_t PUBLICS_PER_SEGMENT = 1000;
constexpr std::size_t CHUNK_SIZE = 1 << 20;
// Generated names have a second underscore after the module word, so none of them can equal this
// one.
constexpr std::string_view ANCHOR = "_sdtcs";

constexpr std::array<std::string_view, 10> MODULES = {"db",   "io",   "net", "sched", "dump",
                                                      "util", "heap", "cfg", "log",   "msg"};
constexpr std::array<std::string_view, 16> WORDS = {
    "open",  "close", "read", "write", "commit", "update", "lookup", "insert",
    "flush", "wait",  "post", "alloc", "free",   "format", "parse",  "rollback_segment"};
constexpr std::array<std::string_view, 8> TASKS = {"DBWRITER", "NETLISTEN", "SCHEDULER", "LOGGER",
                                                   "WATCHDOG", "SPOOLER",   "REPLICA",   "CLIENT"};
constexpr std::array<std::string_view, 6> DATABASES = {"CUSTOMER", "ORDERS", "STOCK", "LEDGER", "AUDIT", "SUPPLIER"};

// splitmix64: small, fast, and the same sequence everywhere, unlike the
// standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state advances by a fixed step and the mixing works on a copy. The arithmetic wraps
    // modulo 2^64, which is part of the sequence.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number in [0, bound), bound > 0.
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
  // Both ends are included: between(8, 31) is 8 + below(24). high must not be less than low.
  std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }
  // The table's size is the modulus, so adding one entry changes picks throughout the output. The
  // table must not be empty.
  template <typename Items>
  std::string_view pick(const Items& items) {
    return items[below(items.size())];
  }

 private:
  std::uint64_t state_;
};

// Writes exactly `digits` digits, highest first, with leading zeros: 0x2F in 4 digits is shifted
// by 12, 8, 4 and 0 and gives 002F. Higher bits are left out.
void append_hex(std::string& out, std::uint32_t value, int digits, bool upper = true) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(alphabet[(value >> shift) & 0xF]);
}

void append_decimal(std::string& out, std::size_t value) { out += std::to_string(value); }

// Gives names such as _db_open or, in about one case of three, _db_open_42. Names can repeat; the
// address tells such publics apart.
std::string public_name(Random& random) {
  std::string name = "_";
  name += random.pick(MODULES);
  name += '_';
  name += random.pick(WORDS);
  if (random.below(3) == 0) {
    name += '_';
    append_decimal(name, random.below(100));
  }
  return name;
}

void add_segment_publics(SyntheticMap& map, std::uint16_t segment, std::size_t count, Random& random) {
  std::size_t offset = random.below(16);
  for (std::size_t i = 0; i < count; ++i) {
    map.publics.push_back({segment, static_cast<std::uint16_t>(offset), public_name(random)});
    // A step of at least 2 keeps the offsets strictly rising, which offset_within needs to find
    // the room before the next public.
    offset += random.between(2, 48);
  }
}

// Collects text and hands it to the sink in large chunks; counts the size
// the text has with CR LF line ends, whichever form is written.
class ChunkWriter {
 public:
  // The sink is held by reference and must outlive the writer, whose destructor may still call it.
  ChunkWriter(LineEnd line_end, const TextSink& sink) : line_end_(line_end), sink_(sink) { chunk_.reserve(CHUNK_SIZE); }
  // A copy would hold the same pending text and hand it on a second time when destroyed.
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;
  ~ChunkWriter() { flush(); }

  // This is the whole pending chunk, finished lines included, so callers may only append to it.
  std::string& line() { return chunk_; }
  std::size_t line_size() const { return chunk_.size() - line_start_; }
  void end_line() {
    chunk_ += line_end_ == LineEnd::CR_LF ? "\r\n" : "\n";
    // Must run before the flush, while line_start_ still marks this line. With LF, "ab" adds 3
    // bytes plus 1, the same 4 as with CR LF.
    crlf_size_ += chunk_.size() - line_start_ + (line_end_ == LineEnd::LF ? 1 : 0);
    if (chunk_.size() >= CHUNK_SIZE) flush();
    line_start_ = chunk_.size();
  }
  void write_line(std::string_view text) {
    chunk_ += text;
    end_line();
  }
  // Hands on what the line holds so far, which a line longer than a chunk
  // needs; the size counted is that of the whole line at its end.
  void hand_on_part_of_line() {
    // Finished lines in the chunk were already counted by end_line(), so only the open part is
    // added. Setting line_start_ to 0 keeps this part from being counted again at the line's end.
    crlf_size_ += chunk_.size() - line_start_;
    sink_(chunk_);
    chunk_.clear();
    line_start_ = 0;
  }
  // Leaves out the line still being built; line_size() gives that part.
  std::size_t crlf_size() const { return crlf_size_; }

 private:
  void flush() {
    if (!chunk_.empty()) sink_(chunk_);
    chunk_.clear();
    line_start_ = 0;
  }

  LineEnd line_end_;
  const TextSink& sink_;
  std::string chunk_;
  // Start of the current line within chunk_. Whatever clears chunk_ must reset it too, or
  // line_size() would wrap around.
  std::size_t line_start_ = 0;
  std::size_t crlf_size_ = 0;
};

void write_dump_header(ChunkWriter& out) {
  out.write_line("KORVEL Server 6.0 state dump");
  out.write_line("Dumped at 1994-03-17 14:22:05 by the watchdog");
  out.write_line("");
}

// The fields start at 10 or 100 and so keep their width without padding. Serial 61234 gives
// 14:11:21.134, from 10 + 1, 10 + 61 % 50 and 100 + 34. Times can step back, since the last field
// restarts every 900 serials.
void write_timestamp(std::string& line, std::size_t serial) {
  line += "14:";
  append_decimal(line, 10 + serial / 60000 % 50);
  line += ':';
  append_decimal(line, 10 + serial / 1000 % 50);
  line += '.';
  append_decimal(line, 100 + serial % 900);
}

// One line of the kinds a state dump holds outside the call stacks: events,
// registers, open databases (now and then longer than a trace piece).
void write_free_line(ChunkWriter& out, Random& random, std::size_t serial) {
  std::string& line = out.line();
  switch (random.below(8)) {
    case 0:
      line += "  AX=";
      append_hex(line, static_cast<std::uint32_t>(random.below(65536)), 4);
      line += "  BX=";
      append_hex(line, static_cast<std::uint32_t>(random.below(65536)), 4);
      line += "  CS=";
      // Has the form that selector_of gives for segments 0 to 63.
      append_hex(line, static_cast<std::uint32_t>(TRACE_SELECTOR_BASE + 8 * random.below(64)), 4);
      line += "  IP=";
      append_hex(line, static_cast<std::uint32_t>(random.below(65536)), 4);
      break;
    case 1:
      line += "Open databases:";
      for (std::size_t i = random.between(3, 24); i > 0; --i) {
        line += ' ';
        line += random.pick(DATABASES);
      }
      break;
    default:
      write_timestamp(line, serial);
      line += " task ";
      append_decimal(line, random.below(40));
      line += ' ';
      line += random.pick(TASKS);
      line += ": ";
      line += random.pick(WORDS);
      line += " of record ";
      append_decimal(line, random.below(1000000));
      line += " in ";
      line += random.pick(DATABASES);
      line += random.below(16) == 0 ? " failed, retrying" : " done";
      break;
  }
  out.end_line();
}

// The header counts towards the size and is written even for size 0. The last line is always
// completed.
void write_plain_trace(ChunkWriter& out, std::size_t size, Random& random) {
  write_dump_header(out);
  for (std::size_t serial = 0; out.crlf_size() < size; ++serial) write_free_line(out, random, serial);
}

void write_frame(ChunkWriter& out, std::size_t number, std::uint16_t selector, std::uint16_t offset, std::uint16_t bp) {
  std::string& line = out.line();
  // The line string may already hold earlier lines, so the width is measured from here. "#12" is 3
  // wide and gets 4 spaces, which puts the address under its heading at column 7.
  const std::size_t start = line.size();
  line += '#';
  append_decimal(line, number);
  const std::size_t width = line.size() - start;
  line.append(width < 7 ? 7 - width : 1, ' ');
  append_hex(line, selector, 4);
  line += ':';
  append_hex(line, offset, 4);
  line += "  ";
  append_hex(line, bp, 4);
  out.end_line();
}

// Segment 3 gives 7 + 24 = 31, written 001F.
std::uint16_t selector_of(std::uint16_t segment) {
  return static_cast<std::uint16_t>(TRACE_SELECTOR_BASE + (segment << 3));
}

// An offset inside the public at `index`: at or past its start, below the next one.
std::uint16_t offset_within(const SyntheticMap& map, std::size_t index, Random& random) {
  const SyntheticPublic& symbol = map.publics[index];
  // The last public of a segment has no neighbour to bound it. 32 stays inside the 0x100 bytes
  // that map_text allows past the start of the last public.
  std::size_t room = 32;
  if (index + 1 < map.publics.size() && map.publics[index + 1].segment == symbol.segment) {
    // Two publics at the same offset would leave no room, and below() cannot take 0.
    room = std::max<std::size_t>(1, map.publics[index + 1].offset - symbol.offset);
  }
  return static_cast<std::uint16_t>(symbol.offset + random.below(room));
}

void write_section(ChunkWriter& out, const SyntheticMap& map, Random& random, std::size_t task) {
  std::string& header = out.line();
  header += "Call Stack Trace of task ";
  append_decimal(header, task);
  header += ':';
  out.end_line();
  out.write_line("Frame  Address    BP");
  // Starts at 0x4FFF at most and grows by at most 0x4F in each of up to 30 further frames, so it
  // rises through the section without wrapping.
  std::uint16_t bp = static_cast<std::uint16_t>(0x1000 + random.below(0x4000));
  const SyntheticPublic& anchor = map.publics[map.anchor_index];
  // Frame 0 lies in the anchor in every section; the section_evidence benchmark checks that the
  // trace's own map finds it there each time.
  write_frame(out, 0, selector_of(anchor.segment), offset_within(map, map.anchor_index, random), bp);
  for (std::size_t number = 1, frames = random.between(8, 31); number < frames; ++number) {
    bp = static_cast<std::uint16_t>(bp + 0x10 + random.below(0x40));
    // Now and then a frame in a segment the map does not list: the raw form.
    const std::size_t index = random.below(map.publics.size());
    const std::uint16_t segment =
        random.below(64) == 0 ? static_cast<std::uint16_t>(map.segment_count + 1) : map.publics[index].segment;
    // The offset is drawn from the public at `index` even when the segment is the unlisted one, so
    // both cases use the same number of draws.
    write_frame(out, number, selector_of(segment), offset_within(map, index, random), bp);
  }
  out.write_line("");
}

// Frames whose address is one number: the selector in its upper half.
void write_one_section_trace(ChunkWriter& out, const SyntheticMap& map, std::size_t size, Random& random) {
  write_dump_header(out);
  out.write_line("Call Stack Trace of task 0:");
  out.write_line("Frame  Address    BP");
  const SyntheticPublic& anchor = map.publics[map.anchor_index];
  write_frame(out, 0, selector_of(anchor.segment), offset_within(map, map.anchor_index, random), 0x1000);
  while (out.crlf_size() < size) {
    const std::size_t index = random.below(map.publics.size());
    std::string& line = out.line();
    line += static_cast<char>('a' + random.below(26));
    line += ' ';
    // Segment 1 at offset 0x0123 has selector 0x000F and is written 000F0123.
    append_hex(line, (std::uint32_t{selector_of(map.publics[index].segment)} << 16) | offset_within(map, index, random),
               8);
    out.end_line();
  }
  out.write_line("");
}

// Words and numbers separated by spaces, as one line, handed on in whole
// chunks so that it is never held whole.
void write_one_line_trace(ChunkWriter& out, std::size_t size, Random& random) {
  // The 2 stands for the line end still to come, counted as CR LF in both forms. Parts already
  // handed on are in crlf_size() and the rest in line_size(), so the sum covers the whole line.
  while (out.crlf_size() + out.line_size() + 2 < size) {
    std::string& line = out.line();
    line += random.pick(WORDS);
    line += ' ';
    append_decimal(line, random.below(100000));
    line += ' ';
    if (out.line_size() >= CHUNK_SIZE) out.hand_on_part_of_line();
  }
  out.end_line();
}

// The size is tested only between rounds, so a section is never cut short. The free lines after a
// section share its serial.
void write_frame_heavy_trace(ChunkWriter& out, const SyntheticMap& map, std::size_t size, Random& random) {
  write_dump_header(out);
  for (std::size_t serial = 0; out.crlf_size() < size; ++serial) {
    write_section(out, map, random, serial % 64);
    for (std::size_t lines = random.between(1, 3); lines > 0; --lines) write_free_line(out, random, serial);
  }
}

}  // namespace

SyntheticMap make_map(std::size_t public_count, std::uint32_t seed) {
  Random random(seed);
  SyntheticMap map;
  // With at least one public there is a segment, and the search for the anchor below finds
  // something.
  public_count = std::max<std::size_t>(public_count, 1);
  map.segment_count = static_cast<std::uint16_t>((public_count + PUBLICS_PER_SEGMENT - 1) / PUBLICS_PER_SEGMENT);
  for (std::size_t segment = 0; segment < map.segment_count; ++segment) {
    // Spreads the publics evenly, with no segment above PUBLICS_PER_SEGMENT: 2500 publics in 3
    // segments are split at 833 and 1666, giving 833, 833 and 834.
    const std::size_t begin = segment * public_count / map.segment_count;
    const std::size_t end = (segment + 1) * public_count / map.segment_count;
    add_segment_publics(map, static_cast<std::uint16_t>(segment + 1), end - begin, random);
  }
  // The anchor sits in the middle of the middle segment.
  const std::uint16_t anchor_segment = static_cast<std::uint16_t>((map.segment_count + 1) / 2);
  const auto first = std::find_if(map.publics.begin(), map.publics.end(),
                                  [&](const SyntheticPublic& p) { return p.segment == anchor_segment; });
  const auto last =
      std::find_if(first, map.publics.end(), [&](const SyntheticPublic& p) { return p.segment != anchor_segment; });
  // For 6000 publics the anchor segment is 3, at indices 2000 to 2999, and the anchor is 2500.
  // Only its name is replaced, so its address and the other publics stay as drawn.
  map.anchor_index = static_cast<std::size_t>(first - map.publics.begin()) + static_cast<std::size_t>(last - first) / 2;
  map.publics[map.anchor_index].name = std::string(ANCHOR);
  return map;
}

std::string map_text(const SyntheticMap& map) {
  std::string text = "\r\n KORVEL\r\n\r\n Start  Stop   Length Name                   Class\r\n";
  std::uint32_t start = 0;
  for (std::uint16_t segment = 1; segment <= map.segment_count; ++segment) {
    std::uint32_t length = 0x100;
    for (const SyntheticPublic& symbol : map.publics) {
      if (symbol.segment == segment) length = std::max<std::uint32_t>(length, symbol.offset + 0x100u);
    }
    // Rounds up to a multiple of 16, so that each segment starts on such a boundary: 0x1234
    // becomes 0x1240.
    length = (length + 15) & ~15u;
    text += ' ';
    append_hex(text, start, 5);
    text += "H ";
    append_hex(text, start + length - 1, 5);
    text += "H ";
    append_hex(text, length, 5);
    text += "H KV_SEG";
    append_hex(text, segment, 4);
    text += "_TEXT          CODE\r\n";
    start += length;
  }
  text += "\r\n  Address         Publics by Value\r\n\r\n";
  for (const SyntheticPublic& symbol : map.publics) {
    text += ' ';
    append_hex(text, symbol.segment, 4);
    text += ':';
    append_hex(text, symbol.offset, 4);
    text += "       ";
    text += symbol.name;
    text += "\r\n";
  }
  text += "\r\nProgram entry point at 0001:0000\r\n";
  return text;
}

// The last chunk reaches the sink when `out` is destroyed, so the text is complete only once this
// returns.
void write_trace(const SyntheticMap& map, TraceKind kind, std::size_t size, LineEnd line_end, const TextSink& sink,
                 std::uint32_t seed) {
  Random random(seed);
  ChunkWriter out(line_end, sink);
  switch (kind) {
    case TraceKind::PLAIN:
      write_plain_trace(out, size, random);
      break;
    case TraceKind::FRAME_HEAVY:
      write_frame_heavy_trace(out, map, size, random);
      break;
    case TraceKind::ONE_SECTION:
      write_one_section_trace(out, map, size, random);
      break;
    case TraceKind::ONE_LINE:
      write_one_line_trace(out, size, random);
      break;
  }
}

std::string make_trace(const SyntheticMap& map, TraceKind kind, std::size_t size, LineEnd line_end,
                       std::uint32_t seed) {
  std::string trace;
  // Leaves room for the text past `size` that completes the last line or section.
  trace.reserve(size + CHUNK_SIZE);
  write_trace(
      map, kind, size, line_end, [&](std::string_view chunk) { trace += chunk; }, seed);
  return trace;
}

}  // namespace bench

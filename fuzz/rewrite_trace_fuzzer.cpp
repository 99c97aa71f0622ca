// The rewriting pass with the map and the trace both taken from the input:
// the bytes before the first line "=TRACE=" are the map, the bytes after it
// the trace. Without that line the whole input is the trace; without it, or
// when the map part does not load, a small built-in map is used.
//
// Checks, beyond the sanitizers:
// - the pass neither fails nor depends on the sizes of the reads and writes;
// - every LF of the output has a CR before it;
// - no line break of the text is lost: the output has at least as many LFs as
//   the text read (up to its first Ctrl-Z, with CR LF read as LF);
// - the output is, byte for byte, that of the plain model of the pass;
// - the threaded pass, with chunks, threads and look-ahead chosen from the
//   input, writes the same bytes;
// - every line that the fast read of the common frame shape takes reads as
//   the general frame parse reads it;
// - in the forms for the host's tools chosen from the input (LF line breaks,
//   full names), the pass on one thread and the threaded pass write what the
//   model writes in them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/trace_model.h"
#include "tests/support/memory_file.h"
#include "tool/pass/frame_line.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/rewrite_trace.h"
#include "tool/pass/text_scan.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/symbols/symbol_table.h"

namespace {

using testing_support::MemoryFile;

constexpr std::string_view SEPARATOR = "\n=TRACE=\n";
constexpr std::string_view BUILT_IN_MAP =
    "Publics by Value\r\n\r\n"
    " 0001:0010  START\r\n 0001:0040  NEXT\r\n 0005:0120  _sdtcs\r\n 0009:0000  END\r\n";

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

std::size_t count_line_feeds(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += c == '\n';
  return count;
}

std::string rewrite(std::string_view map, std::string_view trace, std::size_t read_chunk, std::size_t write_buffer,
                    const tool::PassOptions& options = {}, tool::SymbolNames names = tool::SymbolNames::CUT) {
  tool::SymbolTable table;
  if (!tool::load_map_from(table, std::make_unique<MemoryFile>(std::string(map)), names).loaded()) {
    require(tool::load_map_from(table, std::make_unique<MemoryFile>(std::string(BUILT_IN_MAP)), names).loaded(),
            "built-in map");
  }
  MemoryFile output_file;
  tool::OutputStream output(output_file, write_buffer);
  const tool::RewriteOutcome outcome =
      tool::rewrite_trace(std::make_unique<MemoryFile>(std::string(trace), read_chunk), output, table, {}, options);
  require(!outcome.read_failed && !outcome.write_failed, "the pass over a memory file does not fail");
  require(output.flush(), "the output is flushed");
  return output_file.written();
}

void check_common_frames(std::string_view trace) {
  for (std::size_t start = 0; start < trace.size();) {
    const std::size_t end = std::min(trace.find('\n', start), trace.size());
    const std::string_view line = trace.substr(start, end - start);
    start = end + 1;
    if (line.size() >= tool::CLASSIFIED_BYTES) continue;
    std::string room(line);
    room.resize(2 * tool::CLASSIFIED_BYTES, 'A');
    const std::string_view text(room.data(), line.size());
    tool::FrameLine fast;
    if (!tool::parse_common_frame_line(text, tool::classify_bytes(room.data()), fast)) continue;
    const std::optional<tool::FrameLine> general = tool::parse_frame_line(text);
    require(general && general->first_word == fast.first_word && general->third_word == fast.third_word &&
                general->address.selector == fast.address.selector && general->address.offset == fast.address.offset,
            "the common frame shape reads as the general parse reads it");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view map = BUILT_IN_MAP;
  std::string_view trace = input;
  if (const std::size_t separator = input.find(SEPARATOR); separator != std::string_view::npos) {
    map = input.substr(0, separator + 1);
    trace = input.substr(separator + SEPARATOR.size());
  }

  const std::string output = rewrite(map, trace, SIZE_MAX, 64 * 1024);
  const std::size_t small_chunk = 1 + size % 7;
  require(rewrite(map, trace, small_chunk, 1 + size % 13) == output,
          "the output does not depend on the sizes of the reads and writes");

  tool::PassOptions threaded;
  threaded.threads = 2 + static_cast<unsigned>(size % 3);
  threaded.chunk_size = 1 + (size * 7919) % 2000;
  threaded.look_ahead = size % 61;  // 0: no agreement, every chunk as its survey says
  require(rewrite(map, trace, small_chunk, 4096, threaded) == output, "the threaded pass writes the same bytes");
  check_common_frames(trace);

  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\n') require(i > 0 && output[i - 1] == '\r', "every LF of the output follows a CR");
  }

  const std::string text = trace_model::read_as_text(trace);
  require(count_line_feeds(output) >= count_line_feeds(text), "no line break is lost");

  std::optional<trace_model::Symbols> symbols = trace_model::load_listing(map);
  if (!symbols) symbols = trace_model::load_listing(BUILT_IN_MAP);
  require(output == trace_model::rewrite(*symbols, trace), "the output is that of the plain model");

  const bool lf = (size >> 1) % 2 == 1;
  const bool full_names = (size >> 2) % 2 == 1;
  if (!lf && !full_names) return 0;
  tool::PassOptions form;
  form.form.lf = lf;
  threaded.form.lf = lf;
  const tool::SymbolNames names = full_names ? tool::SymbolNames::FULL : tool::SymbolNames::CUT;
  const std::string formed = rewrite(map, trace, small_chunk, 1 + size % 13, form, names);
  require(rewrite(map, trace, small_chunk, 4096, threaded, names) == formed,
          "the threaded pass writes the same bytes in the forms for the host's tools");
  std::optional<trace_model::Symbols> formed_symbols = trace_model::load_listing(map, full_names ? 127 : 12);
  if (!formed_symbols) formed_symbols = trace_model::load_listing(BUILT_IN_MAP, full_names ? 127 : 12);
  require(formed == trace_model::rewrite(*formed_symbols, trace, lf),
          "the output in the forms for the host's tools is that of the model");
  return 0;
}

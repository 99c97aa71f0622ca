// Microbenchmarks of the symbolizer on synthetic inputs held in memory:
// address lookups, map loading and the rewriting pass.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/memory_files.h"
#include "bench/synthetic_inputs.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/pass_state.h"
#include "tool/pass/rewrite_trace.h"
#include "tool/pass/section_evidence.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/symbols/resolve_address.h"
#include "tool/symbols/symbol_table.h"

namespace {

constexpr std::size_t TRACE_SIZE = 32 << 20;
constexpr std::size_t LOOKUP_ADDRESSES = 1 << 16;  // a power of two, for the wrap-around

tool::SymbolTable loaded_table(const std::string& map_text) {
  tool::SymbolTable table;
  if (!tool::load_map_from(table, std::make_unique<bench::TextFile>(map_text)).loaded()) std::abort();
  return table;
}

std::uint16_t selector_of(std::uint16_t segment) {
  return static_cast<std::uint16_t>(bench::TRACE_SELECTOR_BASE + (segment << tool::CALIBRATION_SHIFT));
}

// Addresses spread over the map's segments and one segment past them, at
// any offset: most resolve to a symbol, some give the raw form.
std::vector<tool::TraceAddress> random_addresses(const bench::SyntheticMap& map) {
  std::vector<tool::TraceAddress> addresses(LOOKUP_ADDRESSES);
  std::uint64_t state = 12345;
  for (tool::TraceAddress& address : addresses) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto segment = static_cast<std::uint16_t>(1 + (state >> 40) % (map.segment_count + 1u));
    address = {selector_of(segment), static_cast<std::uint16_t>(state >> 16)};
  }
  return addresses;
}

void resolve_address(benchmark::State& state) {
  const bench::SyntheticMap map = bench::make_map(static_cast<std::size_t>(state.range(0)));
  const tool::SymbolTable table = loaded_table(bench::map_text(map));
  const std::uint16_t anchor_selector = selector_of(map.publics[map.anchor_index].segment);
  tool::Calibration calibration;
  tool::resolve_address(table, calibration, tool::TraceAddress{anchor_selector, 0}, tool::CALIBRATION_SHIFT,
                        tool::CALIBRATION_ANCHOR);
  const std::vector<tool::TraceAddress> addresses = random_addresses(map);
  std::size_t next = 0;
  tool::ResolvedText text;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tool::resolve_address(table, calibration, addresses[next], text));
    benchmark::DoNotOptimize(text);
    next = (next + 1) & (LOOKUP_ADDRESSES - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(resolve_address)->Arg(6000)->Arg(200000);

void load_map(benchmark::State& state) {
  const std::string text = bench::map_text(bench::make_map(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    tool::SymbolTable table;
    benchmark::DoNotOptimize(tool::load_map_from(table, std::make_unique<bench::TextFile>(text)).loaded());
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(load_map)->Arg(6000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The whole pass, reading and writing in memory, over a 32 MB trace.
void rewrite_trace(benchmark::State& state, bench::TraceKind kind) {
  const bench::SyntheticMap map = bench::make_map(6000);
  const tool::SymbolTable table = loaded_table(bench::map_text(map));
  const std::string trace = bench::make_trace(map, kind, TRACE_SIZE);
  for (auto _ : state) {
    bench::DiscardSink output;
    tool::OutputStream stream(output);
    const tool::RewriteOutcome outcome = tool::rewrite_trace(std::make_unique<bench::TextFile>(trace), stream, table);
    if (outcome.read_failed || outcome.write_failed || !stream.flush()) state.SkipWithError("the pass failed");
    benchmark::DoNotOptimize(output.written());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * trace.size()));
}
BENCHMARK_CAPTURE(rewrite_trace, plain, bench::TraceKind::PLAIN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rewrite_trace, frame_heavy, bench::TraceKind::FRAME_HEAVY)->Unit(benchmark::kMillisecond);

// The evidence for a choice among maps: one pass over a 32 MB frame-heavy
// trace that writes nothing, and each section's first frame looked up under
// every candidate (the first the trace's own map, the others other builds).
void section_evidence(benchmark::State& state) {
  const bench::SyntheticMap map = bench::make_map(6000);
  const std::string trace = bench::make_trace(map, bench::TraceKind::FRAME_HEAVY, TRACE_SIZE);
  std::vector<tool::SymbolTable> tables;
  for (std::uint32_t build = 0; build < static_cast<std::uint32_t>(state.range(0)); ++build) {
    tables.push_back(loaded_table(bench::map_text(bench::make_map(6000, bench::DEFAULT_MAP_SEED + build))));
  }
  std::vector<const tool::SymbolTable*> candidates;
  for (const tool::SymbolTable& table : tables) candidates.push_back(&table);
  for (auto _ : state) {
    const tool::SectionEvidence evidence =
        tool::gather_section_evidence(std::make_unique<bench::TextFile>(trace), candidates);
    if (candidates.empty() || evidence.in_anchor[0] != evidence.sections) state.SkipWithError("the wrong evidence");
    benchmark::DoNotOptimize(evidence.sections);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * trace.size()));
}
BENCHMARK(section_evidence)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

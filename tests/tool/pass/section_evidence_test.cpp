// The evidence for a choice of map is what the pass itself tells of the
// sections under each map, whatever the trace and however the pass runs.
#include "tool/pass/section_evidence.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

#include "tests/support/memory_file.h"
#include "tests/tool/pass/kept_calibration.h"
#include "tests/tool/pass/random_trace.h"
#include "tool/pass/rewrite_trace.h"

namespace {

using testing_support::MemoryFile;

// _sdtcs up to the end of its segment; _sdtcs over a narrower range; none.
const std::vector<std::string> MAPS = {
    "Publics by Value\r\n\r\n 0001:0010  START\r\n 0005:0120  _sdtcs\r\n 0009:0000  END\r\n",
    "Publics by Value\r\n\r\n 0005:0000  OPEN\r\n 0005:0125  _sdtcs\r\n 0005:0200  CLOSE\r\n",
    "Publics by Value\r\n\r\n 0001:0010  START\r\n 0009:0000  END\r\n",
};

// Keeps the order of MAPS, on which the tests rely: the last table is the one without _sdtcs.
std::vector<tool::SymbolTable> load_maps() {
  std::vector<tool::SymbolTable> tables(MAPS.size());
  for (std::size_t i = 0; i < MAPS.size(); ++i) {
    // EXPECT, because the ASSERT macros return without a value and cannot stand in a function that
    // returns one.
    EXPECT_TRUE(tool::load_map_from(tables[i], std::make_unique<MemoryFile>(MAPS[i])).loaded());
  }
  return tables;
}

// What the rewriting pass under the table tells of the sections: how many,
// and how many begin in _sdtcs.
std::pair<std::uint64_t, std::uint64_t> told_by_the_pass(const std::string& trace, tool::SymbolTable table) {
  // The rewritten text goes to a file that nobody looks at; only the observer's calls matter here.
  MemoryFile output_file;
  tool::OutputStream output(output_file, 4096);
  std::uint64_t sections = 0;
  std::uint64_t in_anchor = 0;
  // The observer is called once for each section, so counting the calls counts the sections.
  tool::rewrite_trace(std::make_unique<MemoryFile>(trace), output, table, [&](const tool::SectionCalibration& record) {
    ++sections;
    in_anchor += record.in_anchor ? 1 : 0;
  });
  return {sections, in_anchor};
}

// One gathering for three maps must give the same as three rewriting passes, each under one of the
// maps. Each trace is gathered with the default options and again in small chunks on three
// threads, so neither the number of maps nor the division of the work may change a count.
TEST(SectionEvidence, IsWhatThePassTellsUnderEachMapOnOneThreadOrSeveral) {
  const std::vector<tool::SymbolTable> tables = load_maps();
  const std::vector<const tool::SymbolTable*> candidates = {&tables[0], &tables[1], &tables[2]};
  std::mt19937 random(2024);
  tool::PassOptions threaded;
  threaded.threads = 3;
  // Chunks this small cut a trace of a few hundred lines into many pieces, so that sections begin
  // in one chunk and go on in another.
  threaded.chunk_size = 600;
  threaded.look_ahead = 8;
  for (int round = 0; round < 40; ++round) {
    const std::string trace = testing_support::random_trace(random, 50 + random() % 400, round % 2 == 0);
    for (const tool::PassOptions& options : {tool::PassOptions{}, threaded}) {
      const tool::SectionEvidence evidence =
          tool::gather_section_evidence(std::make_unique<MemoryFile>(trace, 97), candidates, options);
      // Has to hold before the loop uses the map's number as an index.
      ASSERT_EQ(evidence.in_anchor.size(), tables.size());
      for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto [sections, in_anchor] = told_by_the_pass(trace, tables[i]);
        // The same total is compared under every map: what counts as a section does not depend on
        // the symbols.
        EXPECT_EQ(evidence.sections, sections) << "round " << round << ", map " << i;
        EXPECT_EQ(evidence.in_anchor[i], in_anchor) << "round " << round << ", map " << i;
      }
      // The third map has no _sdtcs, so no section can begin in it, whatever the trace holds.
      EXPECT_EQ(evidence.in_anchor[2], 0u);
      EXPECT_FALSE(evidence.read_failed);
    }
  }
}

// What a pass tells of the sections: each calibration, and the headers.
struct Told {
  std::vector<testing_support::KeptCalibration> records;
  std::uint64_t headers = 0;
};

Told told(const std::string& trace, const tool::SymbolTable& table, const tool::PassOptions& options) {
  MemoryFile output_file;
  tool::OutputStream output(output_file, 4096);
  Told told;
  // The record's texts last only for the call, so the observer copies each one at once into a
  // KeptCalibration.
  const tool::RewriteOutcome outcome = tool::rewrite_trace(
      std::make_unique<MemoryFile>(trace, 97), output, table,
      [&](const tool::SectionCalibration& record) { told.records.emplace_back(record); }, options);
  told.headers = outcome.sections.headers;
  return told;
}

// Two passes differ in sections_only alone, and must agree on the headers and on each field of
// each record. The maps take turns by round, and each trace is run on one thread and on three.
TEST(SectionEvidence, APassThatOnlyFindsTheSectionsTellsEachAsTheRewritingDoes) {
  const std::vector<tool::SymbolTable> tables = load_maps();
  std::mt19937 random(77);
  for (int round = 0; round < 40; ++round) {
    const std::string trace = testing_support::random_trace(random, 50 + random() % 400, round % 2 == 0);
    for (const unsigned threads : {1u, 3u}) {
      tool::PassOptions rewriting;
      rewriting.threads = threads;
      rewriting.chunk_size = 600;
      rewriting.look_ahead = 8;
      tool::PassOptions finding = rewriting;
      finding.sections_only = true;
      const Told expected = told(trace, tables[round % 3], rewriting);
      const Told found = told(trace, tables[round % 3], finding);
      EXPECT_EQ(found.headers, expected.headers) << "round " << round;
      // Without equal counts the loop below could index past the end of the shorter list.
      ASSERT_EQ(found.records.size(), expected.records.size()) << "round " << round;
      for (std::size_t i = 0; i < found.records.size(); ++i) {
        EXPECT_EQ(found.records[i].line_number, expected.records[i].line_number) << "round " << round;
        EXPECT_EQ(found.records[i].frame, expected.records[i].frame) << "round " << round;
        EXPECT_EQ(found.records[i].resolved, expected.records[i].resolved) << "round " << round;
        EXPECT_EQ(found.records[i].in_anchor, expected.records[i].in_anchor) << "round " << round;
        EXPECT_EQ(found.records[i].base, expected.records[i].base) << "round " << round;
      }
    }
  }
}

TEST(SectionEvidence, AFailedReadIsReported) {
  const std::vector<tool::SymbolTable> tables = load_maps();
  const std::vector<const tool::SymbolTable*> candidates = {&tables[0]};
  // The header and its frame take up the first 34 bytes, far ahead of the place where reading
  // fails. The section is therefore counted, and the flag alone tells that the rest was not seen.
  auto trace = std::make_unique<MemoryFile>("Call Stack Trace\n\n#0 002F:0130 A\n\n" + std::string(5000, 'x'), 100);
  trace->fail_reads_after(1000);
  const tool::SectionEvidence evidence = tool::gather_section_evidence(std::move(trace), candidates);
  EXPECT_TRUE(evidence.read_failed);
  EXPECT_EQ(evidence.sections, 1u);
}

// Evidence from a pass that stopped short covers only a part of the trace:
// it says so, and the choice takes nothing from it.
TEST(SectionEvidence, APassThatStoppedShortIsReported) {
  const std::vector<tool::SymbolTable> tables = load_maps();
  const std::vector<const tool::SymbolTable*> candidates = {&tables[0]};
  std::string trace;
  // Each round adds one section of 39 bytes. The 2000 sections fill about 156 chunks of 500, so a
  // stop at chunk 4 leaves most of them unread.
  for (int i = 0; i < 2000; ++i) trace += "Call Stack Trace\n head\n#0 002F:0130 A\n\n";
  tool::PassOptions options;
  options.threads = 3;
  options.chunk_size = 500;
  // Throws as an allocation would when memory runs out, just before the chunk is worked on.
  options.before_chunk = [](std::size_t chunk) {
    if (chunk == 4) throw std::bad_alloc();
  };
  const tool::SectionEvidence evidence =
      tool::gather_section_evidence(std::make_unique<MemoryFile>(trace), candidates, options);
  EXPECT_EQ(evidence.stopped, tool::PassStop::OUT_OF_MEMORY);
  // Shows that the count is really a partial one, which is why the reason for the stop has to
  // travel with it.
  EXPECT_LT(evidence.sections, 2000u);
}

}  // namespace

/*
 * Runs the same trace through the rewriting pass on one thread and on several, and demands the
 * same output, section records, final calibration and findings. The helpers build the traces, run
 * a pass over files in memory and compare two results. Small chunks bring chunk borders into
 * sections, headers and long lines. Later tests make reads, writes, thread starts and workers
 * fail, and the last one checks how many threads a run is given.
 */
#include "tool/pass/threaded_pass.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/support/memory_file.h"
#include "tests/tool/pass/kept_calibration.h"
#include "tests/tool/pass/random_trace.h"
#include "tool/pass/rewrite_trace.h"
#include "tool/pass/thread_budget.h"

namespace {

using testing_support::MemoryFile;

// The two maps differ in having _sdtcs or not, so the passes are compared both when a section can
// be calibrated and when it cannot.
constexpr std::string_view MAP_WITH_ANCHOR =
    "Publics by Value\r\n\r\n"
    " 0001:0010  START\r\n 0001:0040  NEXT\r\n 0005:0120  _sdtcs\r\n 0009:0000  END\r\n";
constexpr std::string_view MAP_WITHOUT_ANCHOR = "Publics by Value\r\n\r\n 0001:0010  START\r\n 0009:0000  END\r\n";
// Names of 12 characters and more, up to the longest that a listing line of
// one piece holds.
const std::string MAP_WITH_LONG_NAMES = "Publics by Value\r\n\r\n 0001:0010  START_OF_THE_TEXT\r\n 0001:0040  " +
                                        std::string(114, 'N') + "\r\n 0005:0120  _sdtcs\r\n 0009:0000  END_WHOLE\r\n";

tool::SymbolTable load(std::string_view map, tool::SymbolNames names = tool::SymbolNames::CUT) {
  tool::SymbolTable table;
  EXPECT_TRUE(tool::load_map_from(table, std::make_unique<MemoryFile>(std::string(map)), names).loaded());
  return table;
}

// Holds copies of all that a pass gives, so two results can be compared after their files, tables
// and streams are gone.
struct Pass {
  std::string output;
  std::vector<testing_support::KeptCalibration> records;
  tool::RewriteOutcome outcome;
  tool::Calibration final_calibration;
};

// The output file is taken by value, so a caller can hand over one prepared to fail, and no two
// passes share what they wrote.
Pass run_pass(std::string_view map, std::unique_ptr<MemoryFile> trace, const tool::PassOptions& options,
              MemoryFile output_file = MemoryFile(), tool::SymbolNames names = tool::SymbolNames::CUT) {
  const tool::SymbolTable table = load(map, names);
  // The buffer size matters to the test of failed writes, whose limits 4095 and 4096 lie just
  // below and exactly at the end of its first block.
  tool::OutputStream output(output_file, 4096);
  Pass pass;
  pass.outcome = tool::rewrite_trace(
      std::move(trace), output, table, [&](const tool::SectionCalibration& r) { pass.records.emplace_back(r); },
      options);
  // Must come before the written text is read, or the end of the output would still lie in the
  // stream's buffer.
  output.flush();
  pass.output = output_file.written();
  pass.final_calibration = pass.outcome.calibration;
  return pass;
}

Pass run_pass(std::string_view map, const std::string& trace, const tool::PassOptions& options,
              tool::SymbolNames names = tool::SymbolNames::CUT) {
  return run_pass(map, std::make_unique<MemoryFile>(trace, 1000), options, MemoryFile(), names);
}

// Traces whose sections are long enough to span many small chunks, with the
// shapes that make a chunk's start state hard to know, sometimes without a
// final line break or with a Ctrl-Z inside.
std::string random_trace(std::mt19937& random, std::size_t lines) {
  std::string trace = testing_support::random_trace(random, lines, random() % 2 == 0);
  if (random() % 4 == 0) trace.pop_back();  // no final line break, or a lone CR last
  // The trace is not empty here, since the callers ask for at least 20 lines and each has a line
  // end, so the division is by more than zero.
  if (random() % 8 == 0) trace.insert(random() % trace.size(), "\x1a");
  return trace;
}

tool::PassOptions threaded(unsigned threads, std::size_t chunk_size, std::size_t look_ahead = 1024) {
  tool::PassOptions options;
  options.threads = threads;
  options.chunk_size = chunk_size;
  options.look_ahead = look_ahead;
  return options;
}

// The output and the number of records are asserted, because the rest means little once the texts
// differ and the loop needs equal lengths. The text passed in names the round or the setting, so
// that a failure can be found again.
void expect_same_pass(const Pass& threaded, const Pass& single, const std::string& what) {
  ASSERT_EQ(threaded.output, single.output) << what;
  ASSERT_EQ(threaded.records.size(), single.records.size()) << what;
  for (std::size_t i = 0; i < single.records.size(); ++i) {
    EXPECT_EQ(threaded.records[i].line_number, single.records[i].line_number) << what << " record " << i;
    EXPECT_EQ(threaded.records[i].frame, single.records[i].frame) << what << " record " << i;
    EXPECT_EQ(threaded.records[i].resolved, single.records[i].resolved) << what << " record " << i;
    EXPECT_EQ(threaded.records[i].base, single.records[i].base) << what << " record " << i;
  }
  EXPECT_EQ(threaded.final_calibration, single.final_calibration) << what;
  const tool::SectionFindings& found = threaded.outcome.sections;
  const tool::SectionFindings& expected = single.outcome.sections;
  EXPECT_EQ(found.headers, expected.headers) << what;
  // Both must have a value or both lack one; only then may the two be read below.
  ASSERT_EQ(found.other_case.has_value(), expected.other_case.has_value()) << what;
  if (expected.other_case) {
    EXPECT_EQ(found.other_case->line_number, expected.other_case->line_number) << what;
    EXPECT_EQ(found.other_case->text, expected.other_case->text) << what;
  }
}

// Varies all that decides where the work is cut: 2 to 5 threads, chunks of 200 to 3199 and
// look-aheads of 0 to 39, over traces of 20 to 2019 lines. Every fifth round uses the map without
// _sdtcs. The result must not depend on any of it.
TEST(ThreadedPass, WritesWhatOneThreadWrites) {
  std::mt19937 random(15);
  for (int round = 0; round < 150; ++round) {
    const std::string trace = random_trace(random, 20 + random() % 2000);
    const std::string_view map = round % 5 == 4 ? MAP_WITHOUT_ANCHOR : MAP_WITH_ANCHOR;
    // A look-ahead of 0 never agrees: every chunk ends as its survey says.
    const tool::PassOptions options =
        threaded(2 + static_cast<unsigned>(random() % 4), 200 + random() % 3000, random() % 40);
    const std::string what = "round " + std::to_string(round) + ", " + std::to_string(options.threads) +
                             " threads, chunks of " + std::to_string(options.chunk_size) + ", look-ahead " +
                             std::to_string(options.look_ahead);
    expect_same_pass(run_pass(map, trace, options), run_pass(map, trace, tool::PassOptions{}), what);
  }
}

// The LF form and full names, alone and together, and the resolved texts of
// the sections' records as long as the names.
TEST(ThreadedPass, WritesWhatOneThreadWritesInTheFormsForTheHostsTools) {
  std::mt19937 random(18);
  for (int round = 0; round < 60; ++round) {
    const std::string trace = random_trace(random, 20 + random() % 2000);
    tool::PassOptions single;
    // The form changes every second round and the names every third, so six rounds in a row cover
    // all four combinations.
    single.form.lf = round % 2 == 0;
    const tool::SymbolNames names = round % 3 == 0 ? tool::SymbolNames::CUT : tool::SymbolNames::FULL;
    tool::PassOptions options = threaded(2 + static_cast<unsigned>(random() % 4), 200 + random() % 3000);
    // Both passes need the same form; otherwise they would differ in their line ends and not
    // through the threads.
    options.form = single.form;
    expect_same_pass(run_pass(MAP_WITH_LONG_NAMES, trace, options, names),
                     run_pass(MAP_WITH_LONG_NAMES, trace, single, names), "round " + std::to_string(round));
  }
}

// Without a section, the first header in another case may lie in any chunk.
TEST(ThreadedPass, FindsTheFirstHeaderInAnotherCaseWhereOneThreadFindsIt) {
  // No line has the header in its usual case, so no section begins. About one line in 400 has it
  // in another case, some seven in each trace, and the threads must agree on the first one
  // although a later chunk may be finished earlier.
  std::mt19937 random(16);
  for (int round = 0; round < 60; ++round) {
    std::string trace;
    for (std::size_t line = 0; line < 3000; ++line) {
      trace += random() % 400 == 0
                   ? (random() % 2 == 0 ? "x CALL stack trace\n" : std::string(120, 'o') + "CALL STACK TRACE\n")
                   : "free text of a file that is not a trace\r\n";
    }
    const tool::PassOptions options = threaded(2 + static_cast<unsigned>(random() % 4), 200 + random() % 3000);
    expect_same_pass(run_pass(MAP_WITH_ANCHOR, trace, options), run_pass(MAP_WITH_ANCHOR, trace, {}),
                     "round " + std::to_string(round));
  }
}

TEST(ThreadedPass, ASectionSpanningManyChunksAndLinesLongerThanAChunk) {
  std::string trace = "Call Stack Trace\r\n head\r\n";
  // The frames come to about 56,000 bytes, so this one section covers more than 180 chunks of 300.
  // A worker in the middle sees no header and cannot tell from its own chunk that it is inside a
  // section.
  for (int i = 0; i < 3000; ++i) trace += "#" + std::to_string(i) + " 000F:0010 a\r\n";
  // The lines of 5000 and 4000 characters leave whole chunks without a line end. The second one
  // also stands between a header and its first frame.
  trace += "\r\n" + std::string(5000, 'x') + "\r\nCall Stack Trace\n\n" + std::string(4000, 'y') + "\n#1 002F:0130\n";
  // A look-ahead of 1 gives almost no room to find agreement, while 1024 is more than three whole
  // chunks.
  for (const std::size_t look_ahead : {std::size_t{1}, std::size_t{1024}}) {
    const tool::PassOptions options = threaded(3, 300, look_ahead);
    expect_same_pass(run_pass(MAP_WITH_ANCHOR, trace, options), run_pass(MAP_WITH_ANCHOR, trace, {}),
                     "look-ahead " + std::to_string(look_ahead));
  }
}

TEST(ThreadedPass, AReadFailureComesAfterWhatWasRead) {
  std::string trace;
  // Each section is 54 bytes long, so the failure after 40000 bytes falls inside section 741, not
  // on a border between sections.
  for (int i = 0; i < 2000; ++i) trace += "Call Stack Trace\n head\n#0 002F:0130 A\n#1 000F:0010 a\n\n";
  const tool::PassOptions options = threaded(4, 500);
  // Builds a new file for each pass, since a pass takes ownership of its trace and reads it to the
  // failure.
  const auto failing = [&] {
    auto file = std::make_unique<MemoryFile>(trace, 333);
    file->fail_reads_after(40000);
    return file;
  };
  const Pass threaded = run_pass(MAP_WITH_ANCHOR, failing(), options);
  const Pass single = run_pass(MAP_WITH_ANCHOR, failing(), {});
  EXPECT_TRUE(threaded.outcome.read_failed);
  // A failed read must not pass for a failed write: all that was read before it still has to reach
  // the output.
  EXPECT_FALSE(threaded.outcome.write_failed);
  expect_same_pass(threaded, single, "read failure");
}

// The output stops at the same block on every number of threads, and the
// sections reported are those whose frames begin before its end: the same
// as on one thread, section for section.
TEST(ThreadedPass, AWriteFailureStopsThePassWhereItStopsOnOneThread) {
  std::mt19937 random(17);
  std::string trace;
  // The first frame is drawn at random from two selectors, so the sections differ and a record
  // that is missing or out of order would show.
  while (trace.size() < 300000) {
    trace += "Call Stack Trace\n head\n#0 00" + std::string(random() % 2 == 0 ? "2F" : "0F") +
             ":0130 A\n#1 000F:0010 a\n\nfree text\n";
  }
  // The full output serves twice: it gives a limit close to the end, and each stopped output must
  // be a beginning of it.
  const std::string whole = run_pass(MAP_WITH_ANCHOR, trace, {}).output;
  for (const std::size_t limit : {std::size_t{0}, std::size_t{4095}, std::size_t{4096}, std::size_t{50000},
                                  std::size_t{123457}, whole.size() - 5000}) {
    // A failing file is made anew for every pass, because each one has to start with an empty
    // output and its full limit.
    const auto failing_at = [&] {
      MemoryFile output_file;
      output_file.fail_writes_after(limit);
      return output_file;
    };
    const Pass single = run_pass(MAP_WITH_ANCHOR, std::make_unique<MemoryFile>(trace), {}, failing_at());
    EXPECT_TRUE(single.outcome.write_failed) << limit;
    EXPECT_EQ(single.output, whole.substr(0, single.output.size())) << limit;
    for (const unsigned threads : {2u, 3u, 8u}) {
      const std::string what = "limit " + std::to_string(limit) + ", " + std::to_string(threads) + " threads";
      const Pass threaded_pass =
          run_pass(MAP_WITH_ANCHOR, std::make_unique<MemoryFile>(trace), threaded(threads, 1000), failing_at());
      EXPECT_TRUE(threaded_pass.outcome.write_failed) << what;
      EXPECT_FALSE(threaded_pass.outcome.read_failed) << what;
      // The pass on one thread sets the standard. Chunks that were finished ahead but lie beyond
      // the failure must show neither in the output nor in the records.
      EXPECT_EQ(threaded_pass.output, single.output) << what;
      ASSERT_EQ(threaded_pass.records.size(), single.records.size()) << what;
      for (std::size_t i = 0; i < single.records.size(); ++i) {
        EXPECT_EQ(threaded_pass.records[i].line_number, single.records[i].line_number) << what;
      }
    }
  }
}

// A budget whose threads start until `starts` have started.
tool::ThreadBudget refusing_after(unsigned slots, unsigned starts) {
  // The count is shared through a pointer because the function outlives this call and may be
  // copied; every copy has to count the same starts.
  auto started = std::make_shared<unsigned>(0);
  return tool::ThreadBudget(slots, [started, starts](std::function<void()> work) -> std::optional<std::thread> {
    if (*started >= starts) return std::nullopt;
    ++*started;
    return std::thread(std::move(work));
  });
}

// Runs from no start at all to as many as the six threads could need. With none, the pass has to
// do all the work itself and still write the same.
TEST(ThreadedPass, AThreadThatDoesNotStartMeansFewerThreadsDownToOne) {
  std::mt19937 random(18);
  const std::string trace = random_trace(random, 3000);
  const Pass single = run_pass(MAP_WITH_ANCHOR, trace, {});
  for (unsigned starts = 0; starts <= 6; ++starts) {
    tool::ThreadBudget budget = refusing_after(7, starts);
    tool::PassOptions options = threaded(6, 300, 8);
    // The options hold only a pointer, so the budget has to outlive the pass.
    options.budget = &budget;
    expect_same_pass(run_pass(MAP_WITH_ANCHOR, trace, options), single, std::to_string(starts) + " starts");
    EXPECT_EQ(budget.free_threads(), 7u) << "every slot goes back";
  }
}

TEST(ThreadedPass, TakesItsThreadsFromTheBudgetThatIsLeft) {
  std::mt19937 random(19);
  const std::string trace = random_trace(random, 3000);
  const Pass single = run_pass(MAP_WITH_ANCHOR, trace, {});
  // Takes 0 to 8 of the 8 slots away beforehand. With all of them gone the pass gets no worker,
  // yet it must finish with the same result.
  for (unsigned taken = 0; taken <= 8; ++taken) {
    tool::ThreadBudget budget(8);
    const tool::ThreadLease elsewhere(budget, taken);
    tool::PassOptions options = threaded(6, 300);
    options.budget = &budget;
    expect_same_pass(run_pass(MAP_WITH_ANCHOR, trace, options), single, std::to_string(taken) + " taken");
    // The outer lease is still held here, so the sum comes out only if the pass returned exactly
    // the threads that it took.
    EXPECT_EQ(budget.free_threads(), 8u - taken);
  }
}

// Memory that runs out in a worker stops the pass cleanly: everything
// before the chunk that could not be made is written, with its sections.
TEST(ThreadedPass, AWorkerOutOfMemoryStopsThePassAfterTheChunksBeforeIt) {
  std::string trace;
  for (int i = 0; i < 3000; ++i) trace += "Call Stack Trace\n head\n#" + std::to_string(i) + " 002F:0130 A\n\n";
  for (const std::size_t failing : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{40}}) {
    // Chunks 0 and 40 fail with a look-ahead of 1024, chunks 1 and 7 with one of 0, so the stop is
    // tried both when agreement can be found and when it cannot.
    tool::PassOptions options = threaded(4, 500, failing % 2 == 0 ? 1024 : 0);
    options.before_chunk = [failing](std::size_t chunk) {
      if (chunk == failing) throw std::bad_alloc();
    };
    const Pass pass = run_pass(MAP_WITH_ANCHOR, trace, options);
    const std::string what = "chunk " + std::to_string(failing);
    // The reason for the stop is kept apart from failed reads and writes, since the files
    // themselves were in order.
    EXPECT_EQ(pass.outcome.stopped, tool::PassStop::OUT_OF_MEMORY) << what;
    EXPECT_FALSE(pass.outcome.write_failed) << what;
    // Finds the end of the last line written by stepping over that many line feeds; with no line
    // written it stays at 0. One thread run on just that beginning of the trace then gives the
    // output and the records to expect.
    std::size_t lines_end = 0;
    for (std::uint64_t line = 0; line < pass.outcome.lines_written; ++line) lines_end = trace.find('\n', lines_end) + 1;
    const Pass before = run_pass(MAP_WITH_ANCHOR, trace.substr(0, lines_end), {});
    EXPECT_EQ(pass.output, before.output) << what;
    EXPECT_EQ(pass.records.size(), before.records.size()) << what;
    // Guards against a test that passes for the wrong reason: had the exception gone unnoticed,
    // the output would be whole.
    EXPECT_LT(pass.output.size(), run_pass(MAP_WITH_ANCHOR, trace, {}).output.size()) << what;
  }
}

TEST(ThreadedPass, AnyOtherFailureOfAWorkerStopsThePassAsCleanly) {
  std::string trace;
  for (int i = 0; i < 3000; ++i) trace += "free text " + std::to_string(i) + "\n";
  tool::PassOptions options = threaded(3, 500);
  options.before_chunk = [](std::size_t chunk) {
    // An exception other than std::bad_alloc must be reported as THREAD_FAILED. It must not escape
    // from the thread, where it would end the whole program.
    if (chunk == 5) throw std::runtime_error("no");
  };
  const Pass pass = run_pass(MAP_WITH_ANCHOR, trace, options);
  EXPECT_EQ(pass.outcome.stopped, tool::PassStop::THREAD_FAILED);
  EXPECT_GT(pass.outcome.lines_written, 0u);
}

TEST(PassThreads, LargeRegularFilesOnlyTheProcessorsUpToACapOrAsTheEnvironmentSaysAndTheSizeAllows) {
  struct Case {
    const char* label;
    // No value stands for a file that cannot tell its size, such as a pipe; that one gets a single
    // thread whatever else is set.
    std::optional<std::uint64_t> size;
    unsigned processors;
    std::vector<std::string> environment;
    unsigned threads;
  };
  // 1 GiB would allow 512 workers at one for every 2 MB, so in the cases that use it the
  // processors, the environment or a cap decides.
  const std::uint64_t large = std::uint64_t{1} << 30;
  const std::uint64_t just_past = tool::PASS_THRESHOLD + 1;
  // The size limits even what the environment asks for: 20 MB allow 10 workers, so 64 becomes 10.
  // Without a usable setting the processors count, up to 8; with one, up to 64. A value of 0 or
  // "two" is passed over, and TRACESYM_THREADSX must not be taken for the shorter name.
  const std::vector<Case> cases = {
      {"a pipe", std::nullopt, 8, {}, 1},
      {"a small file", 1000, 8, {}, 1},
      {"at the threshold", tool::PASS_THRESHOLD, 8, {}, 1},
      {"a worker for every 2 MB at most", just_past, 8, {}, 4},
      {"the environment, as far as the size allows", std::uint64_t{20} << 20, 4, {"TRACESYM_THREADS=64"}, 10},
      {"the processors", large, 4, {}, 4},
      {"up to the cap", large, 64, {}, 8},
      {"the environment", large, 4, {"TRACESYM_THREADSX=2", "TRACESYM_THREADS=12"}, 12},
      {"one from the environment", large, 4, {"TRACESYM_THREADS=1"}, 1},
      {"the environment up to a limit", large, 4, {"TRACESYM_THREADS=1000"}, 64},
      {"a pipe whatever the environment says", std::nullopt, 4, {"TRACESYM_THREADS=6"}, 1},
      {"not a number", large, 4, {"TRACESYM_THREADS=two"}, 4},
      {"zero", large, 4, {"TRACESYM_THREADS=0"}, 4},
  };
  // Every case gets a new host and a new file, so no setting carries over to the next.
  for (const Case& c : cases) {
    testing_support::FakeHost host;
    host.set_processor_count(c.processors);
    host.set_environment(c.environment);
    MemoryFile trace;
    trace.tell_size(c.size);
    EXPECT_EQ(tool::pass_threads(host, trace), c.threads) << c.label;
  }
}

}  // namespace

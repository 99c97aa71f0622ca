// -d DIR as a user runs it over many traces: each output byte for byte what
// a run over that trace alone writes, each trace's lines on standard error
// in their order whatever the threads, and the refusals that write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/tracesym_runner.h"
#include "tests/support/failing_files.h"

namespace {

using testing_support::ProcessResult;
using testing_support::SMALL_MAP;
using testing_support::SMALL_TRACE;
using testing_support::SMALL_TRACE_REWRITTEN;
using testing_support::TracesymRun;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The lines that name the trace, in order.
std::vector<std::string> lines_naming(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> named;
  for (const std::string& line : lines) {
    if (line.starts_with("tracesym: " + name + ":") || line.find("'" + name + "'") != std::string::npos) {
      named.push_back(line);
    }
  }
  return named;
}

// Sections whose first frames alternate between one in _sdtcs and one
// outside it, so that a trace has warnings and -v lines all along, written
// to the file as they are made.
void write_sections(const std::filesystem::path& path, std::size_t sections, std::size_t filler_lines) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream trace(path, std::ios::binary);
  for (std::size_t section = 0; section < sections; ++section) {
    for (std::size_t i = 0; i < filler_lines; ++i) trace << "free text between the sections of the trace\r\n";
    trace << "Call Stack Trace\r\nFrame\r\n"
          << (section % 3 == 0 ? "#0 002F:0130 A\r\n" : "#0 000F:002A B\r\n") << "#1 000F:0010 a\r\n\r\n";
  }
}

class Batch : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("KORVEL.MAP", SMALL_MAP); }
  TracesymRun dir;
};

// Small and large traces (the large ones past the size from which one trace
// is rewritten on several threads), traces without sections and traces that
// do not open, on eight threads.
TEST_F(Batch, EachTraceAsARunOverItAloneWritesIt) {
  std::vector<std::string> arguments = {"-v", "-d", "out"};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 40; ++i) {
    const std::string name = "t" + std::to_string(100 + i) + ".trc";
    names.push_back(name);
    arguments.push_back("in/" + name);
    if (i % 10 == 7) continue;  // missing
    if (i % 10 == 3) {
      dir.write("in/" + name, "no sections here\n");
    } else if (i % 13 == 0) {
      write_sections(dir.path() / "in" / name, 30, 7000);  // 9 MB
    } else {
      write_sections(dir.path() / "in" / name, 20 + i * 7, i % 5);
    }
  }
  const ProcessResult batch = dir.run(arguments, {"TRACESYM_THREADS=8"});
  EXPECT_EQ(batch.status, 8);
  EXPECT_EQ(batch.standard_output, "");
  const std::vector<std::string> batch_lines = lines_of(batch.standard_error);
  ASSERT_FALSE(batch_lines.empty());
  EXPECT_EQ(batch_lines.front(), "tracesym: map file 'KORVEL.MAP' (in the current directory): 4 publics");
  EXPECT_EQ(batch_lines.back(),
            "tracesym: 4 of 40 traces failed: 'in/t107.trc', 'in/t117.trc', 'in/t127.trc', 'in/t137.trc'");
  const std::vector<std::string> told(batch_lines.begin() + 1, batch_lines.end() - 1);
  std::size_t lines_of_traces = 0;
  for (const std::string& name : names) {
    const ProcessResult alone = dir.run({"-v", "-o", "alone.out", "in/" + name}, {"TRACESYM_THREADS=3"});
    const bool missing = alone.status == 8;
    EXPECT_EQ(std::filesystem::exists(dir.path() / "out" / name), !missing) << name;
    if (!missing) {
      EXPECT_TRUE(testing_support::same_lines(dir.path() / "out" / name, dir.path() / "alone.out")) << name;
      EXPECT_EQ(std::filesystem::file_size(dir.path() / "out" / name),
                std::filesystem::file_size(dir.path() / "alone.out"));
    }
    std::vector<std::string> alone_lines = lines_of(alone.standard_error);
    if (!missing) alone_lines.erase(alone_lines.begin());  // the map's line, told once in the batch
    EXPECT_EQ(lines_naming(told, "in/" + name), alone_lines) << name;
    lines_of_traces += alone_lines.size();
  }
  EXPECT_EQ(told.size(), lines_of_traces) << "every line names its trace";

  // Two large traces alone leave the budget's other threads to their passes.
  const ProcessResult large = dir.run({"-d", "large", "in/t100.trc", "in/t113.trc"}, {"TRACESYM_THREADS=8"});
  EXPECT_EQ(large.status, 0);
  for (const char* name : {"t100.trc", "t113.trc"}) {
    EXPECT_TRUE(testing_support::same_lines(dir.path() / "large" / name, dir.path() / "out" / name)) << name;
  }
}

TEST_F(Batch, StatusesAreTheWorstOfTheTraces) {
  dir.write("good.trc", SMALL_TRACE);
  dir.write("plain.txt", "text\n");
  EXPECT_EQ(dir.run({"-d", "out", "good.trc", "plain.txt"}).status, 0);
  EXPECT_EQ(dir.run({"--strict", "-d", "out", "good.trc", "plain.txt"}).status, 1);
  EXPECT_EQ(dir.run({"--strict", "-d", "out", "good.trc", "plain.txt", ""}).status, 4);
  EXPECT_EQ(dir.run({"--strict", "-d", "out", "missing.trc", "plain.txt", ""}).status, 8);
  EXPECT_EQ(dir.read("out/good.trc"), SMALL_TRACE_REWRITTEN);
  EXPECT_EQ(dir.read("out/plain.txt"), "text\r\n");
}

TEST_F(Batch, AMissingDirectoryIsMadeButNotItsParent) {
  dir.write("t.trc", SMALL_TRACE);
  EXPECT_EQ(dir.run({"--output-dir", "new", "t.trc"}).status, 0);
  EXPECT_EQ(dir.read("new/t.trc"), SMALL_TRACE_REWRITTEN);
  const ProcessResult no_parent = dir.run({"-d", "no/such", "t.trc"});
  EXPECT_EQ(no_parent.status, 8);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
  EXPECT_NE(no_parent.standard_error.find("tracesym: cannot create output directory 'no/such'"), std::string::npos)
      << no_parent.standard_error;
}

// Refused with status 2 before anything is written: no directory is made
// and no trace is touched.
TEST_F(Batch, NoInputIsEverWrittenOver) {
  dir.write("t.trc", SMALL_TRACE);
  dir.write("a/x.trc", SMALL_TRACE);
  dir.write("b/x.trc", SMALL_TRACE);
  std::filesystem::create_directory(dir.path() / "links");
  std::filesystem::create_hard_link(dir.path() / "a/x.trc", dir.path() / "links/x.trc");
  struct Refusal {
    std::vector<std::string> arguments;
    std::string reason;
  };
  const std::vector<Refusal> refusals = {
      {{"-d", ".", "t.trc"}, "would be the trace file 't.trc' itself"},
      {{"-d", "a", "t.trc", "a/x.trc"}, "would be the trace file 'a/x.trc' itself"},
      {{"-d", "links", "a/x.trc"}, "would be the trace file 'a/x.trc' itself"},
      {{"-d", "out", "a/x.trc", "t.trc", "b/x.trc"}, "the traces 'a/x.trc' and 'b/x.trc' have the same file name"},
      {{"-d", "out", "t.trc", "t.trc"}, "the traces 't.trc' and 't.trc' have the same file name"},
  };
  for (const Refusal& refusal : refusals) {
    const ProcessResult result = dir.run(refusal.arguments);
    EXPECT_EQ(result.status, 2) << refusal.reason;
    EXPECT_NE(result.standard_error.find(refusal.reason), std::string::npos) << result.standard_error;
    EXPECT_TRUE(result.standard_error.ends_with("Try 'tracesym --help' for more information.\n"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
  }
  for (const char* trace : {"t.trc", "a/x.trc", "b/x.trc"}) EXPECT_EQ(dir.read(trace), SMALL_TRACE) << trace;
}

#ifndef _WIN32
TEST_F(Batch, ATraceThatCannotBeReadIsToldAndTheOthersGoOn) {
  dir.write("t.trc", SMALL_TRACE);
  const std::string missing = testing_support::missing_failing_files({testing_support::UNREADABLE_FILE});
  if (!missing.empty()) GTEST_SKIP() << missing;
  const ProcessResult result = dir.run({"-d", "out", testing_support::UNREADABLE_FILE, "t.trc"});
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.standard_error,
            "tracesym: cannot read trace file '/proc/self/mem': Input/output error\n"
            "tracesym: 1 of 2 traces failed: '/proc/self/mem'\n");
  EXPECT_EQ(dir.read("out/t.trc"), SMALL_TRACE_REWRITTEN);
}

// However many traces, the run holds only what the traces being rewritten
// hold.
TEST_F(Batch, MemoryStaysBoundedOverManyTraces) {
  std::vector<std::string> arguments = {"-v", "-d", "out"};
  write_sections(dir.path() / "in/m0.trc", 50, 1);
  for (std::size_t i = 0; i < 3000; ++i) {
    const std::string name = "m" + std::to_string(i) + ".trc";
    if (i > 0) std::filesystem::copy_file(dir.path() / "in/m0.trc", dir.path() / "in" / name);
    arguments.push_back("in/" + name);
  }
  const ProcessResult result = dir.run(arguments, {"TRACESYM_THREADS=4"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(lines_of(result.standard_error).size(), 1 + 3000 * (50 + 5 + 1));
  EXPECT_LT(result.peak_memory_bytes, std::size_t{48} << 20) << result.peak_memory_bytes / (1 << 20) << " MiB";
}
#endif

}  // namespace

// tracesym on the inputs that crashed servers, bad copies and hand edits
// produce: every run ends with the documented output, message and status,
// keeps its memory bounded, and loses no output file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/tracesym_runner.h"
#include "tests/support/failing_files.h"

namespace {

using testing_support::dos_path_from_work;

using namespace std::string_literals;
using testing_support::CANNOT_READ;
using testing_support::CANNOT_WRITE;
using testing_support::expect_outcome;
using testing_support::FULL_DEVICE;
using testing_support::NO_MAP;
using testing_support::NO_OUTPUT;
using testing_support::NO_TRACE_FILE;
using testing_support::ProcessRequest;
using testing_support::ProcessResult;
using testing_support::SMALL_MAP;
using testing_support::TracesymRun;
using testing_support::UNREADABLE_FILE;
const std::string& TRACE = testing_support::SMALL_TRACE;
const std::string& REWRITTEN = testing_support::SMALL_TRACE_REWRITTEN;

const std::string LISTING_HEADER = "  Address         Publics by Value\r\n\r\n";
const std::string PRECIOUS = "an output file of an earlier run";

constexpr std::size_t MIB = 1024 * 1024;
constexpr std::size_t LONG_LINE = 64 * MIB;

// No run may hold much more than its buffers, whatever the size of its input
// (sanitizer builds included): the 64 MB lines must never be held whole.
constexpr std::size_t MEMORY_LIMIT = 32 * MIB;
// A map of a million publics is held whole, as it must be.
constexpr std::size_t LARGE_MAP_MEMORY_LIMIT = 160 * MIB;
// So is a map of 26 MB whose names are held whole: about 37 MiB, and
// twice that in sanitizer builds.
constexpr std::size_t LONG_NAMES_MEMORY_LIMIT = 128 * MIB;

// The run's own largest resident set, in MiB where it fails.
void expect_memory_below(const ProcessResult& result, std::size_t limit) {
  EXPECT_LT(result.peak_memory_bytes, limit) << result.peak_memory_bytes / MIB << " MiB";
}

// What the tool writes for a trace without a call-stack section: the text up
// to the first Ctrl-Z, a CR right before an LF dropped, every LF as CR LF.
std::string copied_as_text(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}

bool every_line_feed_follows_a_cr(const std::string& output) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\n' && (i == 0 || output[i - 1] != '\r')) return false;
  }
  return true;
}

// Random bytes, half of them the ones that text handling gets wrong most
// often: NUL, Ctrl-Z, 0xFF, CR, LF and space.
std::string random_bytes(std::size_t size, unsigned seed, bool with_ctrl_z) {
  std::mt19937 random(seed);
  const std::string special = with_ctrl_z ? std::string("\0\x1a\xff\r\n ", 6) : std::string("\0\xff\r\n ", 5);
  std::string bytes;
  while (bytes.size() < size) {
    const auto pick = static_cast<unsigned>(random());
    char c = (pick & 1) ? special[(pick >> 1) % special.size()] : static_cast<char>(pick >> 8);
    if (!with_ctrl_z && c == '\x1a') c = 'z';
    bytes += c;
  }
  return bytes;
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// Big inputs are written and checked piece by piece, through buffers that
// are reused, so that this process stays small: a child starts as a copy of
// it, and the memory that a run is charged with includes that copy.
constexpr std::size_t LONG_LINE_BLOCK = 4096;

// The 64 MB line is made of blocks of 4 KB that begin with a NUL or a lone CR
// in turn and hold x otherwise.
char long_line_block_start(std::size_t block) { return block % 2 ? '\r' : '\0'; }

class BigFile {
 public:
  explicit BigFile(const std::filesystem::path& path) : out_(path, std::ios::binary | std::ios::trunc) {}
  ~BigFile() { EXPECT_TRUE(out_.flush()) << "cannot write a test input"; }

  BigFile& operator<<(std::string_view text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    return *this;
  }
  BigFile& repeat(char c, std::size_t count) {
    chunk_.assign(64 * 1024, c);
    for (; count > chunk_.size(); count -= chunk_.size()) *this << chunk_;
    return *this << std::string_view(chunk_).substr(0, count);
  }
  BigFile& long_line() {
    chunk_.assign(LONG_LINE_BLOCK, 'x');
    for (std::size_t block = 0; block < LONG_LINE / LONG_LINE_BLOCK; ++block) {
      chunk_[0] = long_line_block_start(block);
      *this << chunk_;
    }
    return *this;
  }

 private:
  std::ofstream out_;
  std::string chunk_;
};

// Reads a file in pieces of `piece` bytes; false as soon as `check` says so.
template <typename Check>
bool read_in_pieces(const std::filesystem::path& path, std::size_t piece, Check check) {
  std::ifstream in(path, std::ios::binary);
  std::string buffer(piece, '\0');
  for (std::size_t index = 0; in; ++index) {
    in.read(buffer.data(), static_cast<std::streamsize>(piece));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got > 0 && !check(index, std::string_view(buffer).substr(0, got))) return false;
  }
  return true;
}

bool file_holds_the_long_line(const std::filesystem::path& path) {
  return std::filesystem::file_size(path) == LONG_LINE &&
         read_in_pieces(path, LONG_LINE_BLOCK, [](std::size_t block, std::string_view bytes) {
           return bytes.size() == LONG_LINE_BLOCK && bytes[0] == long_line_block_start(block) &&
                  bytes.find_first_not_of('x', 1) == std::string_view::npos;
         });
}

bool every_line_feed_follows_a_cr_in(const std::filesystem::path& path) {
  char before = '\0';
  return read_in_pieces(path, 64 * 1024, [&](std::size_t, std::string_view bytes) {
    for (const char c : bytes) {
      if (c == '\n' && before != '\r') return false;
      before = c;
    }
    return true;
  });
}

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // A bound on the processor time of every run, inherited by the children:
    // a run that loops forever is killed and fails its test instead of
    // holding up the suite.
    rlimit limit{};
    ::getrlimit(RLIMIT_CPU, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 120);
    ::setrlimit(RLIMIT_CPU, &limit);
    dir.write("KORVEL.MAP", SMALL_MAP);
    dir.write("t.trc", TRACE);
  }

  // Runs with -o out over an existing output file; a failed run must leave
  // that file as it was.
  ProcessResult run_over_old_output(std::vector<std::string> arguments, std::vector<std::string> environment = {}) {
    dir.write("out", PRECIOUS);
    arguments.insert(arguments.begin(), {"-o", "out"});
    return dir.run(std::move(arguments), std::move(environment));
  }

  TracesymRun dir;
};

TEST_F(BadInput, TracesOfRandomBytesComeOutAsTheirText) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (bool with_ctrl_z : {false, true}) {
      const std::string trace = random_bytes(200000, seed, with_ctrl_z);
      dir.write("random.trc", trace);
      expect_outcome(dir.run({"-o", "out", "random.trc"}), 0, "", testing_support::no_section_warning("random.trc"));
      EXPECT_EQ(dir.read("out"), copied_as_text(trace)) << "seed " << seed << (with_ctrl_z ? " with Ctrl-Z" : "");
      if (!with_ctrl_z) {
        EXPECT_GT(dir.read("out").size(), trace.size());
      }
    }
  }
}

TEST_F(BadInput, RandomBytesInsideCallStackSections) {
  std::string trace;
  for (unsigned seed = 1; seed <= 200; ++seed) trace += "Call Stack Trace\n" + random_bytes(300, seed, false) + "\n";
  dir.write("random.trc", trace);
  const ProcessResult result = dir.run({"random.trc"});
  EXPECT_EQ(result.status, 0);
  // Random first frames do not resolve into _sdtcs, which is warned about.
  EXPECT_EQ(testing_support::without_explanation(result.standard_error), "");
  EXPECT_TRUE(result.standard_output.starts_with("Call Stack Trace\r\n"));
  EXPECT_TRUE(every_line_feed_follows_a_cr(result.standard_output));
}

TEST_F(BadInput, MapsOfRandomBytes) {
  // Without a listing header the map does not load, and the old output stays.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    dir.write("KORVEL.MAP", random_bytes(100000, seed, seed % 2 == 0));
    expect_outcome(run_over_old_output({"t.trc"}), 8, NO_MAP);
    EXPECT_EQ(dir.read("out"), PRECIOUS);
  }
  // Random bytes as the listing load; every frame line is still rewritten in
  // its form, and the text around the section is copied.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    dir.write("KORVEL.MAP", LISTING_HEADER + random_bytes(100000, seed, false));
    const ProcessResult result = dir.run({"t.trc"});
    EXPECT_EQ(result.status, 0) << "seed " << seed;
    EXPECT_TRUE(result.standard_output.starts_with("dump\r\nCall Stack Trace\r\nFrame Address\r\n    #0 "));
    EXPECT_TRUE(result.standard_output.ends_with(" B\r\n\r\nend\r\n"));
    EXPECT_TRUE(every_line_feed_follows_a_cr(result.standard_output));
  }
}

TEST_F(BadInput, NulAndHighBytesInSymbolNamesAreWrittenAsTheyAre) {
  dir.write("KORVEL.MAP",
            LISTING_HEADER + " 0001:0010  A\0B\r\n 0001:0040  \xff\xfe\r\n 0005:0120  _sdtcs\r\n 0009:0000  END\r\n"s);
  dir.write("t.trc", "Call Stack Trace\nhead\n#0 002F:0130 A\n#1 000F:002A B\n#2 000F:0041 C\n");
  expect_outcome(dir.run({"t.trc"}), 0,
                 "Call Stack Trace\r\nhead\r\n    #0 _sdtcs+10 A\r\n    #1 A\0B+1a B\r\n    #2 \xff\xfe+1 C\r\n"s);
}

TEST_F(BadInput, ATraceLineOf64MBWithoutALineBreak) {
  BigFile(dir.path() / "long.trc").long_line();
  const ProcessResult free_text = dir.run({"-o", "out", "long.trc"});
  expect_outcome(free_text, 0, "", testing_support::no_section_warning("long.trc"));
  EXPECT_TRUE(file_holds_the_long_line(dir.path() / "out")) << "the line comes out whole";
  expect_memory_below(free_text, MEMORY_LIMIT);

  // The same line as the frame lines of a section, in pieces.
  (BigFile(dir.path() / "long.trc") << "Call Stack Trace\nhead\n").long_line();
  const ProcessResult in_section = dir.run({"-o", "out", "long.trc"});
  expect_outcome(in_section, 0, "");
  EXPECT_TRUE(every_line_feed_follows_a_cr_in(dir.path() / "out"));
  EXPECT_GT(std::filesystem::file_size(dir.path() / "out"), LONG_LINE);
  expect_memory_below(in_section, MEMORY_LIMIT);
}

TEST_F(BadInput, AMapLineOf64MBWithoutALineBreak) {
  // Before the listing header: passed over.
  BigFile(dir.path() / "KORVEL.MAP").long_line()
      << "\r\n"
      << LISTING_HEADER << " 0001:0010  START\r\n 0001:0040  NEXT\r\n 0005:0120  _sdtcs\r\n"
      << " 0009:0000  END\r\n";
  const ProcessResult before_listing = dir.run({"t.trc"});
  expect_outcome(before_listing, 0, REWRITTEN);
  expect_memory_below(before_listing, MEMORY_LIMIT);
  // The whole map one line: no listing header, nothing loads.
  BigFile(dir.path() / "KORVEL.MAP").long_line();
  const ProcessResult no_listing = run_over_old_output({"t.trc"});
  expect_outcome(no_listing, 8, NO_MAP);
  EXPECT_EQ(dir.read("out"), PRECIOUS);
  expect_memory_below(no_listing, MEMORY_LIMIT);
}

TEST_F(BadInput, AListingLineOf10MB) {
  // The line is read as pieces of 127 characters: the first is the entry
  // 0009:0100 BBBBBBBBBBBB, each other one an entry of that name at
  // 0000:0000. The scan from slot 0 then takes the last of those for an
  // address below AFTER.
  (BigFile(dir.path() / "KORVEL.MAP") << LISTING_HEADER
                                      << " 0001:0010  START\r\n 0005:0120  _sdtcs\r\n 0009:0000  END\r\n 0009:0100  ")
          .repeat('B', 10 * MIB)
      << "\r\n 000A:0000  AFTER\r\n";
  dir.write("t.trc", "Call Stack Trace\nhead\n#0 002F:0130 A\n#1 004F:0010 a\n#2 004F:0200 b\n#3 0057:0001 c\n");
  const ProcessResult result = dir.run({"t.trc"});
  expect_outcome(result, 0,
                 "Call Stack Trace\r\nhead\r\n    #0 _sdtcs+10 A\r\n    #1 END+10 a\r\n"
                 "    #2 BBBBBBBBBBBB+200 b\r\n    #3 000A:0001 c\r\n");
  expect_memory_below(result, LARGE_MAP_MEMORY_LIMIT);
}

// _sdtcs at 0005:0000, then P1 to P999999 in segments 10 and up, 16 bytes
// apart.
unsigned segment_of_public(unsigned i) { return 0x10 + (i >> 12); }
unsigned offset_of_public(unsigned i) { return (i & 0xFFF) << 4; }

void write_map_of_a_million_publics(const std::filesystem::path& path) {
  BigFile map(path);
  map << LISTING_HEADER << " 0005:0000  _sdtcs\r\n";
  for (unsigned i = 1; i < 1000000; ++i) {
    map << " " << hex4(segment_of_public(i)) << ":" << hex4(offset_of_public(i)) << "  P" << std::to_string(i)
        << "\r\n";
  }
}

TEST_F(BadInput, AMapWithAMillionPublics) {
  write_map_of_a_million_publics(dir.path() / "KORVEL.MAP");
  // Base 7 after the first frame at selector 2F; segment s is selector 7 + 8s.
  const auto frame = [&](unsigned i) {
    return "#1 " + hex4(7 + 8 * segment_of_public(i)) + ":" + hex4(offset_of_public(i) + 5) + " x\n";
  };
  dir.write("t.trc",
            "Call Stack Trace\nhead\n#0 002F:0000 A\n" + frame(1) + frame(500000) + frame(999998) + frame(999999));
  const ProcessResult result = dir.run({"t.trc"});
  expect_outcome(result, 0,
                 "Call Stack Trace\r\nhead\r\n    #0 _sdtcs+0 A\r\n    #1 P1+5 x\r\n    #1 P500000+5 x\r\n"
                 "    #1 P999998+5 x\r\n    #1 0104:23F5 x\r\n");  // the last stored entry gives the raw form
  expect_memory_below(result, LARGE_MAP_MEMORY_LIMIT);
}

// 200,000 publics whose names are as long as a listing line of one piece
// holds: with --full-names they are held whole, in about the map's size.
TEST_F(BadInput, AMapOfLongNamesWithFullNames) {
  constexpr unsigned PUBLICS = 200000;
  const auto name_of_public = [](unsigned i) {
    std::string name = "P" + std::to_string(i) + "_";
    name.resize(114, 'n');
    return name;
  };
  {
    BigFile map(dir.path() / "KORVEL.MAP");
    map << LISTING_HEADER << " 0005:0000  _sdtcs\r\n";
    for (unsigned i = 1; i < PUBLICS; ++i) {
      map << " " << hex4(segment_of_public(i)) << ":" << hex4(offset_of_public(i)) << "  " << name_of_public(i)
          << "\r\n";
    }
  }
  const auto frame = [&](unsigned i) {
    return "#1 " + hex4(7 + 8 * segment_of_public(i)) + ":" + hex4(offset_of_public(i) + 5) + " x\n";
  };
  dir.write("t.trc", "Call Stack Trace\nhead\n#0 002F:0000 A\n" + frame(1) + frame(PUBLICS - 2));
  const ProcessResult result = dir.run({"--full-names", "t.trc"});
  expect_outcome(result, 0,
                 "Call Stack Trace\r\nhead\r\n    #0 _sdtcs+0 A\r\n    #1 " + name_of_public(1) + "+5 x\r\n    #1 " +
                     name_of_public(PUBLICS - 2) + "+5 x\r\n");
  expect_memory_below(result, LONG_NAMES_MEMORY_LIMIT);
}

TEST_F(BadInput, TracesOfNothingButCarriageReturns) {
  // A lone CR is an ordinary character and a CR before an LF is read as the
  // line break, so these come out byte for byte, sections included, but for
  // the CR LF that a last frame line without a line break gets.
  const std::string section = "Call Stack Trace\r\r\r\n\r\n\r\r\n\r\r\r\n\r";
  const std::string no_section = testing_support::no_section_warning("cr.trc");
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {std::string(MIB, '\r'), std::string(MIB, '\r'), no_section},
      {std::string(1000, '\r') + "\n", std::string(1000, '\r') + "\n", no_section},
      {section, section + "\r\n", ""},
  };
  for (const auto& [trace, expected, warning] : cases) {
    dir.write("cr.trc", trace);
    expect_outcome(dir.run({"-o", "out", "cr.trc"}), 0, "", warning);
    EXPECT_TRUE(dir.read("out") == expected);
  }
}

struct PathCase {
  const char* label;
  std::vector<std::string> arguments;  // after -o out
  const char* message;
};

// Every path that the tool opens, as a directory and as nothing at all. A run
// that fails on any of them leaves the existing output file as it was.
TEST_F(BadInput, ADirectoryOrNothingAtEveryPathTheToolOpens) {
  std::filesystem::create_directory(dir.path() / "adir");
  const std::vector<PathCase> trace_cases = {
      {"trace_is_a_directory", {"adir"}, NO_TRACE_FILE},
      {"trace_missing", {"missing.trc"}, NO_TRACE_FILE},
      {"trace_in_a_missing_directory", {"nodir/t.trc"}, NO_TRACE_FILE},
  };
  for (const PathCase& c : trace_cases) {
    expect_outcome(run_over_old_output(c.arguments), 8, c.message);
    EXPECT_EQ(dir.read("out"), PRECIOUS) << c.label;
  }

  for (const char* output : {"adir", "nodir/out", "adir/"}) {
    expect_outcome(dir.run({"-o", output, "t.trc"}), 8, NO_OUTPUT);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nodir"));

  std::filesystem::remove(dir.path() / "KORVEL.MAP");
  expect_outcome(run_over_old_output({"t.trc"}), 8, NO_MAP);
  EXPECT_EQ(dir.read("out"), PRECIOUS);
  std::filesystem::create_directory(dir.path() / "KORVEL.MAP");
  expect_outcome(run_over_old_output({"t.trc"}), 8, NO_MAP);
  EXPECT_EQ(dir.read("out"), PRECIOUS);
}

TEST_F(BadInput, FilesThatOpenButCannotBeRead) {
  const std::string missing = testing_support::missing_failing_files({UNREADABLE_FILE});
  if (!missing.empty()) GTEST_SKIP() << missing;
  // The process's own memory file opens, and its first page reads as an
  // error.
  std::filesystem::remove(dir.path() / "KORVEL.MAP");
  std::filesystem::create_symlink(UNREADABLE_FILE, dir.path() / "KORVEL.MAP");
  expect_outcome(run_over_old_output({"t.trc"}), 8, NO_MAP);
  EXPECT_EQ(dir.read("out"), PRECIOUS);

  std::filesystem::remove(dir.path() / "KORVEL.MAP");
  dir.write("KORVEL.MAP", SMALL_MAP);
  expect_outcome(dir.run({UNREADABLE_FILE}), 8, "", CANNOT_READ);
}

TEST_F(BadInput, OutputThatCannotBeWritten) {
  const std::string missing = testing_support::missing_failing_files({FULL_DEVICE});
  if (!missing.empty()) GTEST_SKIP() << missing;
  BigFile(dir.path() / "long.trc").long_line() << "\n" << TRACE;
  expect_outcome(dir.run({"-o", FULL_DEVICE, "long.trc"}), 8, "", CANNOT_WRITE);

  ProcessRequest to_full;
  to_full.arguments = {"long.trc"};
  to_full.standard_output_file = FULL_DEVICE;
  expect_outcome(dir.run_request(to_full), 8, "", CANNOT_WRITE);
}

TEST_F(BadInput, StandardOutputClosed) {
  BigFile(dir.path() / "long.trc").long_line() << "\n" << TRACE;
  ProcessRequest closed;
  closed.close_standard_output = true;
  closed.arguments = {"long.trc"};
  expect_outcome(dir.run_request(closed), 8, "", CANNOT_WRITE);
  // A closed standard output is no failure when the output goes to a file.
  closed.arguments = {"-o", "out", "t.trc"};
  expect_outcome(dir.run_request(closed), 0, "");
  EXPECT_EQ(dir.read("out"), REWRITTEN);
  // The message of a failed run has nowhere to go; the status still tells.
  dir.write("out", PRECIOUS);
  closed.arguments = {"-o", "out", "missing.trc"};
  expect_outcome(dir.run_request(closed), 8, "");
  EXPECT_EQ(dir.read("out"), PRECIOUS);
}

// Under a limit of the address space that the stacks of 64 threads pass,
// the threads the system refuses mean fewer threads, and the threads kept
// have room to work: the output is the output of one thread. (An
// AddressSanitizer build reserves more address space than any such limit.)
TEST_F(BadInput, ALimitOfTheAddressSpaceMeansFewerThreads) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own address space passes the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's own address space passes the limit";
#endif
#endif
  std::string trace;
  while (trace.size() <= 12 * MIB) trace += TRACE;
  dir.write("large.trc", trace);
  expect_outcome(dir.run({"-o", "one.out", "large.trc"}, {"TRACESYM_THREADS=1"}), 0, "");
  ProcessRequest limited;
  limited.program = "/bin/sh";
  limited.arguments = {"-c", "ulimit -v 200000 && exec \"$0\" \"$@\"", TRACESYM_BINARY, "-o", "many.out", "large.trc"};
  limited.environment = {"TRACESYM_THREADS=64"};
  limited.directory = dir.path();
  expect_outcome(testing_support::run_process(limited), 0, "");
  EXPECT_TRUE(dir.read("many.out") == dir.read("one.out"));
}

TEST_F(BadInput, AnEnvironmentOf10000Variables) {
  std::vector<std::string> environment;
  for (int i = 0; i < 10000; ++i) environment.push_back("VARIABLE_" + std::to_string(i) + "=" + std::string(40, 'v'));
  expect_outcome(dir.run({"t.trc"}, environment), 0, REWRITTEN);
}

// The configuration that leads to the map in the home directory, pushed to
// each of its limits. The trace lies in a directory without a map, and the
// map in BIN under a home directory of the test.
class BadConfiguration : public BadInput {
 protected:
  void SetUp() override {
    BadInput::SetUp();
    dir.write("work/t.trc", TRACE);
  }

  void put_map_under(const std::filesystem::path& home) const {
    dir.write((home / "BIN/KORVEL.MAP").string(), SMALL_MAP);
  }

  // Runs in the directory without a map, over an existing output file.
  ProcessResult run(std::vector<std::string> environment) const {
    dir.write("work/out", PRECIOUS);
    ProcessRequest request;
    request.arguments = {"-o", "out", "t.trc"};
    request.environment = std::move(environment);
    request.directory = dir.path() / "work";
    return dir.run_request(request);
  }

  void expect_found(const ProcessResult& result, const std::string& label) const {
    EXPECT_EQ(result.status, 0) << label;
    EXPECT_EQ(result.standard_output, "") << label;
    EXPECT_EQ(dir.read("work/out"), REWRITTEN) << label;
  }

  void expect_not_found(const ProcessResult& result, const std::string& label) const {
    EXPECT_EQ(result.status, 8) << label;
    EXPECT_EQ(result.standard_output, NO_MAP) << label;
    EXPECT_EQ(dir.read("work/out"), PRECIOUS) << label;
  }

  // One side of a limit: the map found through the home, or not.
  struct LimitCase {
    std::size_t length;
    bool found;
    const char* label;
  };
  void expect_limit(const ProcessResult& result, const LimitCase& limit) const {
    if (limit.found) {
      expect_found(result, limit.label);
    } else {
      expect_not_found(result, limit.label);
    }
  }

  // A name in the test's directory whose MS-DOS form has `length`
  // characters.
  std::string name_for_length(std::size_t length, char fill) const {
    return std::string(length - dos_path_from_work("").size(), fill);
  }
};

TEST_F(BadConfiguration, AConfigFilesOf255Semicolons) {
  if (std::filesystem::exists("/CONFIG.KOR") || std::filesystem::exists("/config.kor")) {
    GTEST_SKIP() << "the root directory holds a CONFIG.KOR, which the empty items name";
  }
  // 255 empty items, each tried as \CONFIG.KOR and missing. The home refers
  // to KORVEL_DBS, whose lookup reads all of them before its default, DBS.
  put_map_under("home/DBS");
  const std::vector<std::string> environment = {"CONFIG_FILES=" + std::string(255, ';'),
                                                "KORVEL_HOME=" + dos_path_from_work("home") + "\\%KORVEL_DBS%"};
  expect_not_found(run(environment), "a missing file is an error by default");
  std::vector<std::string> skipping = environment;
  skipping.push_back("MISSING_CONFIG_ERROR=FALSE");
  expect_found(run(skipping), "missing files skipped");
}

TEST_F(BadConfiguration, AReferenceChainAtEachOfItsLimits) {
  // KORVEL_HOME refers to V2, V2 to V3 and so on; the last one holds the
  // home. Each pass of the expansion resolves one link, and the 20th pass
  // may not still replace one.
  put_map_under("home");
  const auto chain = [&](int variables) {
    std::vector<std::string> environment{"KORVEL_HOME=%V2%"};
    for (int i = 2; i < variables; ++i)
      environment.push_back("V" + std::to_string(i) + "=%V" + std::to_string(i + 1) + "%");
    environment.push_back("V" + std::to_string(variables) + "=" + dos_path_from_work("home"));
    return environment;
  };
  expect_found(run(chain(19)), "19 variables");
  expect_not_found(run(chain(20)), "20 variables");

  // A reference of 25 characters names no variable and stays as written;
  // one of 26 fails the lookup.
  for (const LimitCase& limit :
       {LimitCase{25, true, "a name of 25 characters"}, {26, false, "a name of 26 characters"}}) {
    const std::string reference = "%" + std::string(limit.length, 'R') + "%";
    put_map_under("refs/" + reference);
    expect_limit(run({"KORVEL_HOME=" + dos_path_from_work("refs") + "\\" + reference, "MISSING_CONFIG_ERROR=FALSE"}),
                 limit);
  }
}

TEST_F(BadConfiguration, ValuesAndLinesAtTheirLimits) {
  put_map_under("home");
  const std::string home = dos_path_from_work("home");
  // Errors that belong to lines of other variables are dropped.
  expect_found(run({"OTHER=" + std::string(256, 'v'), "LONG=" + std::string(10000, 'l'), "KORVEL_HOME=" + home}),
               "other variables too long");
  // A value of 255 characters is read, one of 256 fails the lookup: here that
  // of MISSING_CONFIG_ERROR, made for the missing first item.
  dir.write("site/SITE.KOR", "KORVEL_HOME = " + home + "\r\n");
  const std::string list = "CONFIG_FILES=" + dos_path_from_work("missing") + ";" + dos_path_from_work("site/SITE.KOR");
  expect_found(run({list, "MISSING_CONFIG_ERROR=FALSE" + std::string(250, 'x')}), "a value of 255 characters");
  expect_not_found(run({list, "MISSING_CONFIG_ERROR=FALSE" + std::string(251, 'x')}), "a value of 256 characters");

  // An environment string of 330 characters fits the line buffer, one of 331
  // does not; the blanks after the value are not part of it.
  const auto padded = [&](std::size_t length) {
    const std::string text = "KORVEL_HOME=" + home;
    return text + std::string(length - text.size(), ' ');
  };
  expect_found(run({padded(330)}), "an environment string of 330 characters");
  expect_not_found(run({padded(331)}), "an environment string of 331 characters");

  // A configuration line is read in pieces of 330 characters: one more puts
  // the last character of the home into the next piece.
  const auto file_line = [&](std::size_t length) {
    const std::string head = "KORVEL_HOME =";
    return head + std::string(length - head.size() - home.size(), ' ') + home + "\r\n";
  };
  for (const LimitCase& limit : {LimitCase{330, true, "a configuration line of 330 characters"},
                                 {331, false, "a configuration line of 331 characters"}}) {
    dir.write("conf/SITE.KOR", file_line(limit.length));
    expect_limit(run({"CONFIG_FILES=" + dos_path_from_work("conf/SITE.KOR")}), limit);
  }
}

TEST_F(BadConfiguration, ConfigurationItemsAtTheirLimits) {
  put_map_under("home");
  const std::string setting = "KORVEL_HOME = " + dos_path_from_work("home") + "\r\n";
  // A file named by an item of 143 characters opens, one of 144 does not.
  for (const LimitCase& limit :
       {LimitCase{143, true, "a file item of 143 characters"}, {144, false, "a file item of 144 characters"}}) {
    const std::string name = name_for_length(limit.length, 'f');
    dir.write(name, setting);
    expect_limit(run({"CONFIG_FILES=" + dos_path_from_work(name)}), limit);
  }
  // A directory item stands for CONFIG.KOR in it: 132 characters leave room
  // for \CONFIG.KOR, 133 do not, unless the last of them is a backslash.
  for (const LimitCase& limit : {LimitCase{132, true, "a directory item of 132 characters"},
                                 {133, false, "a directory item of 133 characters"}}) {
    const std::string name = name_for_length(limit.length, 'd');
    dir.write(name + "/CONFIG.KOR", setting);
    expect_limit(run({"CONFIG_FILES=" + dos_path_from_work(name)}), limit);
  }
  expect_found(run({"CONFIG_FILES=" + dos_path_from_work(name_for_length(132, 'd')) + "\\"}),
               "132 characters and a backslash");
}

TEST_F(BadConfiguration, ADirectoryOrNothingAtEveryPathOfTheHomeSearch) {
  const std::string setting = "KORVEL_HOME = " + dos_path_from_work("home") + "\r\n";
  const std::string skip = "MISSING_CONFIG_ERROR=FALSE";
  std::filesystem::create_directories(dir.path() / "home/BIN/KORVEL.MAP");
  expect_not_found(run({"KORVEL_HOME=" + dos_path_from_work("home")}), "the map is a directory");
  expect_not_found(run({"KORVEL_HOME=" + dos_path_from_work("nohome")}), "no home directory");
  dir.write("plain", "a file");
  expect_not_found(run({"KORVEL_HOME=" + dos_path_from_work("plain")}), "the home is a file");
  std::filesystem::remove(dir.path() / "home/BIN/KORVEL.MAP");
  expect_not_found(run({"KORVEL_HOME=" + dos_path_from_work("home")}), "no map in BIN");
  put_map_under("home");

  // Items that do not open: a directory without CONFIG.KOR, a CONFIG.KOR that
  // is a directory, nothing at all. By default each is an error; skipped,
  // the item after them decides.
  std::filesystem::create_directories(dir.path() / "empty");
  std::filesystem::create_directories(dir.path() / "confdir/CONFIG.KOR");
  dir.write("site/SITE.KOR", setting);
  for (const char* item : {"empty", "confdir", "nothing", "nothing/at/all"}) {
    const std::string list = "CONFIG_FILES=" + dos_path_from_work(item) + ";" + dos_path_from_work("site/SITE.KOR");
    expect_not_found(run({list}), item);
    expect_found(run({list, skip}), item);
  }
}

TEST_F(BadConfiguration, AConfigurationFileThatOpensButCannotBeRead) {
  const std::string missing = testing_support::missing_failing_files({UNREADABLE_FILE});
  if (!missing.empty()) GTEST_SKIP() << missing;
  // Passed over without an error.
  put_map_under("home");
  dir.write("site/SITE.KOR", "KORVEL_HOME = " + dos_path_from_work("home") + "\r\n");
  std::filesystem::create_symlink(UNREADABLE_FILE, dir.path() / "unreadable");
  expect_found(run({"CONFIG_FILES=" + dos_path_from_work("unreadable") + ";" + dos_path_from_work("site/SITE.KOR")}),
               "unreadable item");
}

TEST_F(BadConfiguration, AnEnvironmentOf10000Variables) {
  // The home refers to the last of them; every hundredth one is too long for
  // the line buffer, an error that belongs to it alone.
  std::vector<std::string> environment;
  for (int i = 0; i < 10000; ++i) {
    const std::size_t length = i % 100 == 0 ? 400 : 40;
    environment.push_back("VARIABLE_" + std::to_string(i) + "=" + std::string(length, 'v'));
  }
  environment.push_back("KORVEL_HOME=" + dos_path_from_work("home") + "\\%VARIABLE_9999%");
  put_map_under("home/" + std::string(40, 'v'));
  expect_found(run(environment), "10,000 variables before the home");
}

}  // namespace

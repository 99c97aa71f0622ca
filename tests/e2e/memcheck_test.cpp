// The built tracesym and korvel-config under valgrind's memcheck on the paths that bad input
// takes: no invalid access, no use of uninitialised memory and no leak, and
// the documented exit status. Registered with the CTest label "memcheck"
// (configure with -DTRACESYM_MEMCHECK=ON, run with ctest -L memcheck).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/tracesym_runner.h"

namespace {

using testing_support::ProcessRequest;
using testing_support::ProcessResult;
using testing_support::read_file;
using testing_support::TempDir;

// Leaks of every kind that a program can still reach nothing of are errors;
// memory still reachable at exit is not. The report goes to standard error:
// a log file of its own would be opened before the program starts and take
// the place of a closed standard output.
const std::vector<std::string> VALGRIND_OPTIONS = {"-q", "--error-exitcode=99", "--leak-check=full",
                                                   "--errors-for-leak-kinds=definite,indirect,possible", "--log-fd=2"};

// The program run under memcheck with these arguments and exactly this
// environment.
ProcessRequest memcheck_request(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment) {
  ProcessRequest request;
  request.program = TRACESYM_VALGRIND;
  request.arguments = VALGRIND_OPTIONS;
  request.arguments.push_back(program);
  request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
  request.environment = environment;
  return request;
}

std::string random_bytes(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Only the bytes that text handling gets wrong most often: NUL, Ctrl-Z,
// 0xFF, CR, LF and space.
std::string special_bytes(unsigned seed, std::size_t size) {
  static const std::string special("\0\x1a\xff\r\n ", 6);
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = special[random() % special.size()];
  return bytes;
}

std::string example(const char* name) { return read_file(testing_support::examples_directory() / name); }

// The inputs a case may name, made only when it names them.
const std::map<std::string, std::function<std::string()>> INPUTS = {
    {"random.trc", [] { return random_bytes(7, 300000); }},
    {"special.trc", [] { return special_bytes(8, 300000); }},
    {"long.trc", [] { return std::string(8000000, 'x'); }},
    {"cr.trc", [] { return std::string(1000000, '\r'); }},
};

enum class Map {
  EXAMPLE,         // the example map in the working directory
  NONE,            // no map anywhere
  RANDOM_LISTING,  // a listing header followed by random bytes
  NO_LISTING,      // special bytes without a listing header
  IN_HOME,         // the example map in home/BIN, named through a configuration file
};

struct MemcheckCase {
  const char* name;
  Map map;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  int status;
  bool writes_example_output = false;  // `out` must hold the example's rewritten form
  bool close_standard_output = false;
};

void PrintTo(const MemcheckCase& c, std::ostream* out) { *out << c.name; }

class Memcheck : public ::testing::TestWithParam<MemcheckCase> {
 protected:
  void SetUp() override {
    const MemcheckCase& c = GetParam();
    dir.write("work/KORVEL.TRC", example("KORVEL.TRC"));
    std::filesystem::create_directory(dir.path() / "work/adir");
    for (const std::string& argument : c.arguments) {
      if (INPUTS.contains(argument)) dir.write("work/" + argument, INPUTS.at(argument)());
    }
    write_map(c.map);
  }

  void write_map(Map map) const {
    switch (map) {
      case Map::EXAMPLE:
        dir.write("work/KORVEL.MAP", example("KORVEL.MAP"));
        break;
      case Map::NONE:
        break;
      case Map::RANDOM_LISTING:
        dir.write("work/KORVEL.MAP", "Publics by Value\n\n" + random_bytes(7, 300000));
        break;
      case Map::NO_LISTING:
        dir.write("work/KORVEL.MAP", special_bytes(8, 300000));
        break;
      case Map::IN_HOME:
        // Named by the second file of the list, after one that is missing,
        // through a reference; relative to the working directory, so that
        // the MS-DOS paths stay short wherever the test directory lies.
        dir.write("home/BIN/KORVEL.MAP", example("KORVEL.MAP"));
        dir.write("conf/SITE.KOR", "KORVEL_HOME = %ROOT%\\home\r\n");
        break;
    }
  }

  ProcessResult run_under_memcheck(const MemcheckCase& c) const {
    ProcessRequest request = memcheck_request(TRACESYM_BINARY, c.arguments, c.environment);
    request.directory = dir.path() / "work";
    request.close_standard_output = c.close_standard_output;
    return testing_support::run_process(request);
  }

  TempDir dir;
};

TEST_P(Memcheck, CleanRunWithTheDocumentedStatus) {
  const MemcheckCase& c = GetParam();
  const ProcessResult result = run_under_memcheck(c);
  EXPECT_EQ(result.status, c.status) << result.standard_error;
  if (c.writes_example_output) {
    EXPECT_EQ(dir.read("work/out"), example("KORVEL.OUT"));
  }
}

const std::vector<std::string> HOME_THROUGH_CONFIGURATION = {"CONFIG_FILES=..\\missing.kor;..\\conf\\SITE.KOR",
                                                             "MISSING_CONFIG_ERROR=FALSE", "ROOT=.."};

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Memcheck,
    ::testing::Values(
        MemcheckCase{"example", Map::EXAMPLE, {"-o", "out", "KORVEL.TRC"}, {}, 0, true},
        MemcheckCase{"random_trace", Map::EXAMPLE, {"-o", "out", "random.trc"}, {}, 0},
        MemcheckCase{"special_bytes_trace", Map::EXAMPLE, {"-o", "out", "special.trc"}, {}, 0},
        MemcheckCase{"line_of_8MB", Map::EXAMPLE, {"-o", "out", "long.trc"}, {}, 0},
        MemcheckCase{"nothing_but_CRs", Map::EXAMPLE, {"-o", "out", "cr.trc"}, {}, 0},
        MemcheckCase{"full_disk", Map::EXAMPLE, {"-o", "/dev/full", "long.trc"}, {}, 8},
        MemcheckCase{"output_is_a_directory", Map::EXAMPLE, {"-o", "adir", "KORVEL.TRC"}, {}, 8},
        MemcheckCase{"trace_is_a_directory", Map::EXAMPLE, {"-o", "out", "adir"}, {}, 8},
        MemcheckCase{"missing_trace", Map::EXAMPLE, {"-o", "out", "missing.trc"}, {}, 8},
        MemcheckCase{"no_trace_argument", Map::EXAMPLE, {"-o", "out"}, {}, 4},
        MemcheckCase{"no_arguments", Map::EXAMPLE, {}, {}, 0}, MemcheckCase{"no_map", Map::NONE, {"KORVEL.TRC"}, {}, 8},
        MemcheckCase{"random_listing", Map::RANDOM_LISTING, {"-o", "out", "KORVEL.TRC"}, {}, 0},
        MemcheckCase{"map_without_listing", Map::NO_LISTING, {"KORVEL.TRC"}, {}, 8},
        MemcheckCase{"map_in_home_through_configuration",
                     Map::IN_HOME,
                     {"-o", "out", "KORVEL.TRC"},
                     HOME_THROUGH_CONFIGURATION,
                     0,
                     true},
        MemcheckCase{"missing_configuration_file", Map::IN_HOME, {"KORVEL.TRC"}, {"CONFIG_FILES=..\\missing.kor"}, 8},
        MemcheckCase{"standard_output_closed", Map::EXAMPLE, {"KORVEL.TRC"}, {}, 8, false, true}),
    [](const ::testing::TestParamInfo<MemcheckCase>& scenario) { return std::string(scenario.param.name); });

// korvel-config on its forms, a missing and a random configuration file and
// arguments it refuses.
struct KorvelConfigCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  int status;
};

void PrintTo(const KorvelConfigCase& c, std::ostream* out) { *out << c.name; }

class KorvelConfigMemcheck : public ::testing::TestWithParam<KorvelConfigCase> {
 protected:
  void SetUp() override {
    dir.write("conf/SITE.KOR", "KORVEL_HOME = %ROOT%\\home\r\nNODE1 LOCAL = N:\r\n");
    dir.write("conf/RANDOM.KOR", random_bytes(9, 100000));
  }

  TempDir dir;
};

TEST_P(KorvelConfigMemcheck, CleanRunWithTheDocumentedStatus) {
  const KorvelConfigCase& c = GetParam();
  ProcessRequest request = memcheck_request(KORVEL_CONFIG_BINARY, c.arguments, c.environment);
  request.directory = dir.path();
  const ProcessResult result = testing_support::run_process(request);
  EXPECT_EQ(result.status, c.status) << result.standard_error;
}

const std::vector<std::string> TWO_FILES_AND_A_MISSING_ONE = {
    "CONFIG_FILES=conf\\SITE.KOR;conf\\missing.kor;conf\\RANDOM.KOR", "MISSING_CONFIG_ERROR=FALSE", "ROOT=."};

INSTANTIATE_TEST_SUITE_P(
    Forms, KorvelConfigMemcheck,
    ::testing::Values(KorvelConfigCase{"explain", {"--explain", "KORVEL_H"}, TWO_FILES_AND_A_MISSING_ONE, 0},
                      KorvelConfigCase{"all", {"--all", "*"}, TWO_FILES_AND_A_MISSING_ONE, 0},
                      KorvelConfigCase{"list", {"--list"}, TWO_FILES_AND_A_MISSING_ONE, 0},
                      KorvelConfigCase{"files", {"--files"}, TWO_FILES_AND_A_MISSING_ONE, 0},
                      KorvelConfigCase{"expand", {"--expand", "%KORVEL_HOME%\\BIN\\"}, TWO_FILES_AND_A_MISSING_ONE, 0},
                      KorvelConfigCase{"missing_file", {"--files"}, {"CONFIG_FILES=conf\\missing.kor"}, 3},
                      KorvelConfigCase{"long_name", {std::string(10000, 'N')}, {}, 3},
                      KorvelConfigCase{"unknown_option", {"--" + std::string(10000, 'x')}, {}, 2}),
    [](const ::testing::TestParamInfo<KorvelConfigCase>& scenario) { return std::string(scenario.param.name); });

}  // namespace

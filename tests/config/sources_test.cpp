// The environment and defaults sources, called directly as the engine calls
// them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "config/config_parse.h"
#include "tests/config/built_in_defaults.h"
#include "tests/config/config_fixture.h"

namespace {

using config::ConfigStatus;
using config::SourceContext;
using config_testing::ConfigTest;
using config_testing::lookup_error;

// The status is the one left by the call that delivered the line, which is how a cut line is told
// from a whole one.
struct Delivery {
  std::string line;
  ConfigStatus status;
};

// Every line of one sweep, then the call that returned 0.
std::vector<Delivery> sweep(config::ConfigSource source, std::uint16_t length, ConfigStatus& end_status) {
  // The context keeps the position between calls, so a new one starts at the first line.
  SourceContext context{};
  std::vector<Delivery> lines;
  // One place more than the source is told about; the # in it must survive.
  std::vector<char> line(length + 1, '#');
  for (;;) {
    // Each line gets a new status: a source may leave it untouched, and an old error would then
    // stick to the next line.
    ConfigStatus status{};
    // The last argument is 0 to ask for a line and 1 to close. A return of 0 means the end of the
    // lines or an error, and only the status tells which.
    if (source(context, status, line.data(), length, 0) == 0) {
      end_status = status;
      break;
    }
    EXPECT_EQ(line[length], '#') << "written past length";
    lines.push_back({std::string(line.data()), status});
  }
  // After the end every further call of the sweep returns 0 as well.
  ConfigStatus status{};
  EXPECT_EQ(source(context, status, line.data(), length, 0), 0);
  return lines;
}

std::vector<std::string> lines_of(const std::vector<Delivery>& deliveries) {
  std::vector<std::string> lines;
  for (const Delivery& d : deliveries) lines.push_back(d.line);
  return lines;
}

using EnvironmentSource = ConfigTest;

// The source does not judge its strings: CONFIG_FILES= and the one without an equals sign come
// through, though parse_config_line gives 0 for lines of those forms.
TEST_F(EnvironmentSource, DeliversTheStringsInOrderUnchanged) {
  set_environment({"PATH=C:\\DOS;C:\\BIN", "CONFIG_FILES=", "Q1 NAME = v", "no equals sign"});
  ConfigStatus end{};
  const auto lines = sweep(config::environment_source, config::LINE_SIZE, end);
  EXPECT_EQ(lines_of(lines),
            (std::vector<std::string>{"PATH=C:\\DOS;C:\\BIN", "CONFIG_FILES=", "Q1 NAME = v", "no equals sign"}));
  for (const Delivery& d : lines) EXPECT_EQ(d.status.code, 0);
  EXPECT_EQ(end.code, 0);
}

TEST_F(EnvironmentSource, EmptyEnvironmentHasNoLines) {
  ConfigStatus end{};
  EXPECT_TRUE(sweep(config::environment_source, config::LINE_SIZE, end).empty());
}

// An empty string is delivered as an empty line; the end is known from the return value alone.
TEST_F(EnvironmentSource, AnEmptyStringHidesNothingAfterIt) {
  set_environment({"A=1", "", "B=2"});
  ConfigStatus end{};
  EXPECT_EQ(lines_of(sweep(config::environment_source, config::LINE_SIZE, end)),
            (std::vector<std::string>{"A=1", "", "B=2"}));
}

// A string of more than 330 characters loses its tail and is delivered with an error, but the
// sweep goes on, so D=1 follows with code 0. The defaults source instead stops at a line that does
// not fit.
TEST_F(EnvironmentSource, StringThatDoesNotFitIsCutAndReported) {
  const std::string fits = "A=" + std::string(328, 'x');      // 330 characters
  const std::string too_long = "B=" + std::string(329, 'y');  // 331
  const std::string longer = "C=" + std::string(500, 'z');
  set_environment({fits, too_long, longer, "D=1"});
  ConfigStatus end{};
  const auto lines = sweep(config::environment_source, config::LINE_SIZE, end);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].line, fits);
  EXPECT_EQ(lines[0].status.code, 0);
  EXPECT_EQ(lines[1].line, too_long.substr(0, 330));
  EXPECT_EQ(lines[1].status, lookup_error(config::ENVIRONMENT_LINE_TOO_LONG));
  EXPECT_EQ(lines[2].line, longer.substr(0, 330));
  EXPECT_EQ(lines[2].status, lookup_error(config::ENVIRONMENT_LINE_TOO_LONG));
  EXPECT_EQ(lines[3].line, "D=1");
  EXPECT_EQ(lines[3].status.code, 0);
}

// Closing passes no buffer, and the same context then goes on with B=2. Starting over takes a new
// context, which sweep makes.
TEST_F(EnvironmentSource, CloseCallChangesNothingAndTheNextSweepStartsAgain) {
  set_environment({"A=1", "B=2"});
  SourceContext context{};
  std::array<char, config::LINE_SIZE> line{};
  ConfigStatus status{};
  ASSERT_EQ(config::environment_source(context, status, line.data(), config::LINE_SIZE, 0), 1);
  config::environment_source(context, status, nullptr, 0, 1);
  ASSERT_EQ(config::environment_source(context, status, line.data(), config::LINE_SIZE, 0), 1);
  EXPECT_STREQ(line.data(), "B=2");  // the close call moved nothing
  ConfigStatus end{};
  EXPECT_EQ(lines_of(sweep(config::environment_source, config::LINE_SIZE, end)),
            (std::vector<std::string>{"A=1", "B=2"}));
}

using DefaultsSource = ConfigTest;

// What the defaults source delivers for each row: NAME= value, but for the
// home, whose value names the current drive.
std::vector<std::string> default_lines(std::string_view home) {
  std::vector<std::string> lines;
  for (const config_testing::DefaultRow& row : config_testing::BUILT_IN_DEFAULTS) {
    // The blank after the equals sign is part of the delivered text. The parser drops it, which
    // leaves an empty default without a value.
    lines.push_back(std::string(row.name) + "= " + row.value);
  }
  // Relies on the home being the first row; its line has no blank after the equals sign.
  lines.front() = "KORVEL_HOME=" + std::string(home);
  return lines;
}

std::vector<std::string> default_lines(char drive_letter) {
  return default_lines(std::string(1, drive_letter) + ":\\KORVEL6");
}

// Drives count from 1, so 3 gives C:\KORVEL6 and 26 gives Z:\KORVEL6.
TEST_F(DefaultsSource, DeliversEveryRowWithTheCurrentDrive) {
  for (const auto& [drive, letter] : {std::pair{1, 'A'}, std::pair{3, 'C'}, std::pair{5, 'E'}, std::pair{26, 'Z'}}) {
    host_.set_current_drive(drive);
    ConfigStatus end{};
    const auto lines = sweep(config::defaults_source, config::LINE_SIZE, end);
    EXPECT_EQ(lines_of(lines), default_lines(letter)) << "drive " << drive;
    for (const Delivery& d : lines) EXPECT_EQ(d.status.code, 0);
    EXPECT_EQ(end.code, 0);
  }
}

// A drive number that names no letter (a host may give 0 when it has no
// current drive) leaves the drive out: never a character before the colon
// that is not a letter.
TEST_F(DefaultsSource, ADriveOutsideAToZGivesTheHomeWithoutADrive) {
  // Counting on from A without a range check would give @ for 0 and [ for 27.
  for (const int drive : {0, -1, 27, 64, 1000}) {
    host_.set_current_drive(drive);
    ConfigStatus end{};
    const auto lines = sweep(config::defaults_source, config::LINE_SIZE, end);
    EXPECT_EQ(lines_of(lines), default_lines(std::string_view("\\KORVEL6"))) << "drive " << drive;
    EXPECT_EQ(end.code, 0);
  }
}

// The source delivers the three empty rows like the others; it is the parser that gives 0 for
// them, so such a default defines nothing.
TEST_F(DefaultsSource, EmptyDefaultsGiveNoEntryAndTrailingBlanksAreDropped) {
  config::ConfigEntry entry{};
  for (const auto& line : default_lines('C')) {
    ConfigStatus status{};
    const bool defines = config::parse_config_line(status, line.c_str(), entry) == 1;
    const bool empty_default = line == "USERNAME= " || line == "KORVEL_DEBUG= " || line == "NOIOR= ";
    EXPECT_EQ(defines, !empty_default) << line;
    if (line.starts_with("KORVEL_SPOOLER")) {
      EXPECT_EQ(config::text_of(entry.value), "PRINT");
    }
  }
}

// Unlike parse_config_line, which sets code to 0 on success, this source writes nothing then, so a
// caller has to clear the status first.
TEST_F(DefaultsSource, LeavesTheStatusAloneUnlessItFails) {
  SourceContext context{};
  std::array<char, config::LINE_SIZE> line{};
  ConfigStatus status{1, 2, 3};
  EXPECT_EQ(config::defaults_source(context, status, line.data(), config::LINE_SIZE, 0), 1);
  EXPECT_EQ(status, (ConfigStatus{1, 2, 3}));
}

// The length counts the terminator: the row has 38 characters, so 39 places hold it and 38 do not.
// In that case the call returns 0 with an error in the status, and the rows after it are not
// delivered.
TEST_F(DefaultsSource, RowThatDoesNotFitEndsTheSweepWithAnError) {
  // Row 2, CONFIG_FILES= %KORVEL_HOME%\CONFIG.KOR, needs 39 characters with
  // its terminator.
  for (const std::uint16_t length : {std::uint16_t{38}, std::uint16_t{39}}) {
    ConfigStatus end{};
    const auto lines = sweep(config::defaults_source, length, end);
    if (length == 38) {
      EXPECT_EQ(lines_of(lines), (std::vector<std::string>{"KORVEL_HOME=C:\\KORVEL6"}));
      EXPECT_EQ(end, lookup_error(config::DEFAULT_LINE_TOO_LONG));
    } else {
      // A longer row further on may end this sweep too, so only the first two lines are asked for.
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[1].line, "CONFIG_FILES= %KORVEL_HOME%\\CONFIG.KOR");  // fills the line exactly
    }
  }
}

TEST_F(DefaultsSource, CloseCallReturnsAtOnceAndTheNextSweepStartsAtRowOne) {
  SourceContext context{};
  std::array<char, config::LINE_SIZE> line{};
  ConfigStatus status{};
  config::defaults_source(context, status, line.data(), config::LINE_SIZE, 0);
  config::defaults_source(context, status, nullptr, 0, 1);
  // Goes on with row 2, because the close call did not reset the context.
  config::defaults_source(context, status, line.data(), config::LINE_SIZE, 0);
  EXPECT_STREQ(line.data(), "CONFIG_FILES= %KORVEL_HOME%\\CONFIG.KOR");
  ConfigStatus end{};
  EXPECT_EQ(sweep(config::defaults_source, config::LINE_SIZE, end).front().line, "KORVEL_HOME=C:\\KORVEL6");
}

}  // namespace

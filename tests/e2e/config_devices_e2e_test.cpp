// Configuration files that are not regular files, as a person lists them in
// CONFIG_FILES on a POSIX system: a FIFO, a socket and a character device do
// not open (nothing waits for a writer or reads forever), the null device
// reads as an empty file, and a file that its reader may not open says so.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/tracesym_runner.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProcessRequest;
using testing_support::ProcessResult;

const std::string SKIP = "; set MISSING_CONFIG_ERROR=FALSE to skip missing files";

class ConfigurationDevices : public ::testing::Test {
 protected:
  ConfigurationDevices() {
    EXPECT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket_path();
    if (listener_ >= 0 && path.size() < sizeof address.sun_path) {
      path.copy(address.sun_path, path.size());
      EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
  }
  ~ConfigurationDevices() override {
    if (listener_ >= 0) ::close(listener_);
  }

  std::string fifo() const { return (dir.path() / "fifo.kor").string(); }
  std::string socket_path() const { return (dir.path() / "sock.kor").string(); }

  ProcessResult run(const std::filesystem::path& program, std::vector<std::string> arguments,
                    std::vector<std::string> environment) const {
    ProcessRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    request.environment = std::move(environment);
    request.directory = dir.path();
    return testing_support::run_process(request);
  }

  testing_support::TempDir dir;
  int listener_ = -1;
};

TEST_F(ConfigurationDevices, WhatIsNotARegularFileDoesNotOpen) {
  for (const std::string& item : {fifo(), socket_path(), std::string("/dev/zero")}) {
    const ProcessResult result = run(KORVEL_CONFIG_BINARY, {"LOCAL"}, {"CONFIG_FILES=" + item});
    EXPECT_EQ(result.status, 3) << item;
    EXPECT_EQ(result.standard_output, "") << item;
    EXPECT_EQ(result.standard_error, "korvel-config: CONFIG_FILE_MISSING (9241/1008): " + item +
                                         " could not be opened: not a regular file" + SKIP + "\n");
    const ProcessResult files =
        run(KORVEL_CONFIG_BINARY, {"--files"}, {"CONFIG_FILES=" + item, "MISSING_CONFIG_ERROR=FALSE"});
    EXPECT_EQ(files.status, 0) << item;
    EXPECT_EQ(files.standard_output, item + "\t" + item +
                                         "\tmissing: not a regular file; skipped\n"
                                         "missing files are skipped\tenvironment\tMISSING_CONFIG_ERROR=FALSE\n");
  }
}

TEST_F(ConfigurationDevices, TheNullDeviceReadsAsAnEmptyFile) {
  const ProcessResult result = run(KORVEL_CONFIG_BINARY, {"--origin", "LOCAL"}, {"CONFIG_FILES=/dev/null"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standard_output, "built-in default\tLOCAL=S:\n");
  EXPECT_EQ(result.standard_error, "");
  EXPECT_EQ(run(KORVEL_CONFIG_BINARY, {"--files"}, {"CONFIG_FILES=/dev/null"}).standard_output,
            "/dev/null\t/dev/null\tread\nmissing files are errors\tbuilt-in default\tMISSING_CONFIG_ERROR=TRUE\n");
}

// tracesym's search of its home directory reads the configuration through
// the same service: a FIFO in CONFIG_FILES ends the search instead of
// blocking it.
TEST_F(ConfigurationDevices, TheHomeMapSearchDoesNotWaitOnAFifo) {
  dir.write("t.trc", "Call Stack Trace\nFrame\n#0 002F:0130 A\n");
  const ProcessResult result = run(TRACESYM_BINARY, {"t.trc"}, {"CONFIG_FILES=" + fifo()});
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(result.standard_output, "Could not read map file into memory.\n");
  EXPECT_NE(result.standard_error.find(fifo()), std::string::npos) << result.standard_error;
}

// A file of mode 000 denies a user who is not root; its reason is its own,
// not that of the retry with \CONFIG.KOR. (Over the fake host the same
// case runs whoever runs the tests.)
TEST_F(ConfigurationDevices, AFileThatMayNotBeReadSaysWhy) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
  const std::filesystem::path denied = dir.write("denied.kor", "LOCAL = D:\n");
  std::filesystem::permissions(denied, std::filesystem::perms::none);
  const ProcessResult result = run(KORVEL_CONFIG_BINARY, {"LOCAL"}, {"CONFIG_FILES=" + denied.string()});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.standard_error, "korvel-config: CONFIG_FILE_MISSING (9241/1008): " + denied.string() +
                                       " could not be opened: Permission denied" + SKIP + "\n");
  std::filesystem::permissions(denied, std::filesystem::perms::owner_all);
}

}  // namespace

// A stream copied into a temporary file, over the fake host.
#include "host/spool.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include "tests/support/fake_host.h"
#include "tests/support/memory_file.h"

namespace {

using testing_support::FakeHost;
using testing_support::MemoryFile;

// Reads on from the file's present position, so a caller that wants the whole file again must
// rewind first. A count of 0 is the end and an empty optional is a failed read; both stop the
// loop, so a failure shows up as a result that is too short.
std::string read_all(host::File& file) {
  std::string bytes;
  std::array<char, 4096> block{};
  while (const std::optional<std::size_t> count = file.read(block)) {
    if (*count == 0) break;
    bytes.append(block.data(), *count);
  }
  return bytes;
}

TEST(Spool, CopiesEveryByteAndReadsFromTheStart) {
  FakeHost host;
  // Larger than a block, in small reads, with what the text reader would
  // stop at or translate.
  std::string stream = "line\r\nCR\ralone\0NUL\x1a after Ctrl-Z\n";
  while (stream.size() < 600 * 1024) stream += stream;
  MemoryFile source(stream, 1000);
  host::Spool spool = host::spool_to_temporary_file(host, source);
  ASSERT_EQ(spool.failure, host::Spool::Failure::NONE);
  // Asserted, since the lines below dereference the pointer.
  ASSERT_NE(spool.file, nullptr);
  EXPECT_EQ(read_all(*spool.file), stream);
  ASSERT_TRUE(spool.file->rewind());
  EXPECT_EQ(read_all(*spool.file), stream) << "and again";
  // Rewinding serves the second pass from the same file, without another copy.
  EXPECT_EQ(host.temporary_files_made(), 1u);
  EXPECT_EQ(host::close_file(spool.file), 0);
  EXPECT_EQ(host.open_files(), 0u);
}

TEST(Spool, EachFailureSaysWhereItHappened) {
  {
    FakeHost host;
    host.fail_temporary_files(ENOSPC);
    MemoryFile source("trace\n");
    const host::Spool spool = host::spool_to_temporary_file(host, source);
    // Nothing was made, so the result carries the system's error and the directory that was to
    // hold the file.
    EXPECT_EQ(spool.failure, host::Spool::Failure::MAKE);
    EXPECT_EQ(spool.error, ENOSPC);
    EXPECT_EQ(spool.directory, "/tmp");
    EXPECT_EQ(spool.file, nullptr);
  }
  {
    FakeHost host;
    host.fail_temporary_writes();
    MemoryFile source("trace\n");
    const host::Spool spool = host::spool_to_temporary_file(host, source);
    EXPECT_EQ(spool.failure, host::Spool::Failure::WRITE);
    EXPECT_EQ(spool.file, nullptr);
    EXPECT_EQ(host.open_files(), 0u) << "the temporary file is closed at once";
  }
  {
    FakeHost host;
    MemoryFile source(std::string(10000, 't'), 100);
    // The source holds 10000 bytes and fails after 5000, so part of the text may already be
    // copied. A partial copy must not reach the caller: the file pointer is null and the host has
    // nothing left open.
    source.fail_reads_after(5000);
    const host::Spool spool = host::spool_to_temporary_file(host, source);
    EXPECT_EQ(spool.failure, host::Spool::Failure::READ);
    EXPECT_EQ(spool.file, nullptr);
    EXPECT_EQ(host.open_files(), 0u);
  }
}

}  // namespace

// The POSIX host against a real file system in a temporary directory.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/text_reader.h"
#include "tests/support/dos_form.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::dos_form;
using testing_support::TempDir;

// Takes over the file and closes it on return, when the reader goes away. Pieces are joined until
// read_piece gives none, so the limit of 127 doesn't bound the length of the text.
std::string read_text(std::unique_ptr<host::File> file) {
  host::TextReader reader(std::move(file));
  std::string text;
  while (const auto piece = reader.read_piece(127)) text += *piece;
  return text;
}

// On POSIX, open() succeeds for a directory opened read-only and just the later read fails. The
// host therefore has to refuse it itself, on both ways of opening.
TEST(PosixHost, ReadingNeverOpensADirectory) {
  TempDir dir;
  std::unique_ptr<host::File> file;
  EXPECT_NE(
      host::native_host().open_file(file, dir.path().string(), host::Creation::MUST_EXIST, host::Access::READ_ONLY), 0);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(host::native_host().open_dos_path(dos_form(dir.path())).file, nullptr);
}

TEST(PosixHost, OpeningForWritingCreatesWithoutTruncating) {
  TempDir dir;
  const auto path = dir.write("out", "kept");
  std::unique_ptr<host::File> file;
  ASSERT_EQ(
      host::native_host().open_file(file, path.string(), host::Creation::CREATE_IF_MISSING, host::Access::WRITE_ONLY),
      0);
  // Read while the file is still open and before truncate(), so it shows that opening alone leaves
  // the old content in place.
  EXPECT_EQ(dir.read("out"), "kept");
  ASSERT_TRUE(file->truncate());
  ASSERT_TRUE(file->write(std::string_view("new")));
  // Closing can report a write error that came late, so its result is checked before the content
  // is read back.
  EXPECT_EQ(host::close_file(file), 0);
  EXPECT_EQ(dir.read("out"), "new");
}

TEST(PosixHost, TruncatingADeviceIsLeftAlone) {
  std::unique_ptr<host::File> file;
  ASSERT_EQ(
      host::native_host().open_file(file, "/dev/null", host::Creation::CREATE_IF_MISSING, host::Access::WRITE_ONLY), 0);
  // ftruncate() fails on a character device such as /dev/null. truncate() must still report
  // success, or output to the null device would count as an error.
  EXPECT_TRUE(file->truncate());
}

TEST(PosixHost, HardLinksHaveOneIdentity) {
  TempDir dir;
  const auto first = dir.write("a", "x");
  std::filesystem::create_hard_link(first, dir.path() / "b");
  // The third file has the same content as the first, so the identity must come from the file
  // itself and not from its bytes.
  const auto other = dir.write("c", "x");
  std::unique_ptr<host::File> a, b, c;
  ASSERT_EQ(host::native_host().open_file(a, first.string(), host::Creation::MUST_EXIST, host::Access::READ_ONLY), 0);
  ASSERT_EQ(host::native_host().open_file(b, (dir.path() / "b").string(), host::Creation::MUST_EXIST,
                                          host::Access::READ_ONLY),
            0);
  ASSERT_EQ(host::native_host().open_file(c, other.string(), host::Creation::MUST_EXIST, host::Access::READ_ONLY), 0);
  EXPECT_EQ(a->identity(), b->identity());
  EXPECT_NE(a->identity(), c->identity());
}

// Every part below the temporary directory is asked for in upper case but exists in lower case, so
// directories and the file name alike have to be matched.
TEST(PosixHost, DosPathsResolveLetterCaseComponentByComponent) {
  TempDir dir;
  dir.write("korvel6/bin/korvel.map", "lower");
  EXPECT_EQ(read_text(host::native_host().open_dos_path(dos_form(dir.path() / "KORVEL6/BIN/KORVEL.MAP")).file),
            "lower");
  EXPECT_EQ(host::native_host().open_dos_path(dos_form(dir.path() / "KORVEL6/BIN/OTHER.MAP")).file, nullptr);
}

TEST(PosixHost, ADosPathReportsThePathTriedAndTheSystemsError) {
  TempDir dir;
  dir.write("korvel6/korvel.map", "lower");
  std::filesystem::create_directory(dir.path() / "korvel6" / "dir.map");
  const host::DosPathOpen found = host::native_host().open_dos_path(dos_form(dir.path() / "KORVEL6/KORVEL.MAP"));
  EXPECT_NE(found.file, nullptr);
  EXPECT_EQ(found.error, 0);
  // On success the path is the one found on disk, not the one asked for.
  EXPECT_EQ(found.host_path, (dir.path() / "korvel6/korvel.map").string());

  const host::DosPathOpen missing = host::native_host().open_dos_path(dos_form(dir.path() / "KORVEL6/OTHER.MAP"));
  EXPECT_EQ(missing.file, nullptr);
  EXPECT_EQ(missing.error, ENOENT);
  // When nothing matches, the whole path is reported as it was mapped: even KORVEL6 keeps its
  // upper case, although korvel6 exists.
  EXPECT_EQ(missing.host_path, (dir.path() / "KORVEL6/OTHER.MAP").string()) << "the name as mapped";
  EXPECT_EQ(host::error_text(missing.error), "No such file or directory");

  const host::DosPathOpen directory = host::native_host().open_dos_path(dos_form(dir.path() / "KORVEL6/DIR.MAP"));
  EXPECT_EQ(directory.file, nullptr);
  EXPECT_EQ(directory.error, EISDIR);
  // A directory is a match that can't be opened, so unlike a missing file it is reported with its
  // name as on disk.
  EXPECT_EQ(directory.host_path, (dir.path() / "korvel6/dir.map").string());
}

// A configuration file is read to its end: what could block the open or a
// read, or never end, does not open as one. The null device reads as an
// empty file; a directory is told as a directory.
TEST(PosixHost, OnlyARegularFileOrTheNullDeviceOpensAsAConfigurationFile) {
  TempDir dir;
  dir.write("site.kor", "A = 1\n");
  std::filesystem::create_directory(dir.path() / "dir");
  // Nothing has the other end of this FIFO open, so a plain blocking open for reading would hang
  // the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  // Binding a local socket creates its name in the directory, which is all the test needs; no
  // connection is made.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir.path() / "sock").string();
  // sun_path is a small fixed array. The size must be strictly less so that one zero byte remains:
  // copy() adds no terminator, and the zeroed address supplies it.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  host::Host& host = host::native_host();
  EXPECT_EQ(read_text(host.open_configuration_file(dos_form(dir.path() / "SITE.KOR")).file), "A = 1\n");
  EXPECT_EQ(read_text(host.open_configuration_file("/dev/null").file), "");
  // Each would do harm in its own way: the FIFO could block, the socket can't be opened as a file,
  // and /dev/zero has no end.
  for (const std::string& path :
       {dos_form(dir.path() / "fifo"), dos_form(dir.path() / "sock"), std::string("/dev/zero")}) {
    const host::DosPathOpen refused = host.open_configuration_file(path);
    EXPECT_EQ(refused.file, nullptr) << path;
    // This is the host's own code and not an errno value, so error_text must know its text as
    // well.
    EXPECT_EQ(refused.error, host::NOT_A_REGULAR_FILE) << path;
    EXPECT_EQ(refused.unopened, host::Unopened::REFUSED) << path;
  }
  EXPECT_EQ(host::error_text(host::NOT_A_REGULAR_FILE), "not a regular file");
  const host::DosPathOpen directory = host.open_configuration_file(dos_form(dir.path() / "DIR"));
  EXPECT_EQ(directory.error, EISDIR);
  EXPECT_EQ(directory.unopened, host::Unopened::DIRECTORY);
  EXPECT_EQ(directory.host_path, (dir.path() / "dir").string()) << "its letter case resolved";
  // SITE.KOR matches a regular file, so nothing can lie beneath it. That counts as an absent file
  // and not as a refused one.
  const host::DosPathOpen absent = host.open_configuration_file(dos_form(dir.path() / "SITE.KOR/CONFIG.KOR"));
  EXPECT_EQ(absent.unopened, host::Unopened::ABSENT) << "under a file that is not a directory";
  ::close(listener);
}

TEST(PosixHost, DosPathsPreferTheExactNameThenTheFirstInByteOrder) {
  TempDir dir;
  // These names differ only in letter case, so the test needs a file system that tells them apart.
  dir.write("Bin/K.MAP", "Bin");
  dir.write("bin/K.MAP", "bin");
  dir.write("BIN/k.map", "BIN lower");
  dir.write("BIN/K.map", "BIN mixed");
  EXPECT_EQ(read_text(host::native_host().open_dos_path(dos_form(dir.path() / "bin/K.MAP")).file), "bin");
  // No directory is named exactly bIN, so the first in byte order is taken: BIN comes before Bin
  // and bin, because upper-case letters have the lower codes. Inside it K.map comes before k.map
  // for the same reason. The exact K.MAP in the other two directories doesn't count, since the
  // directory is settled first.
  EXPECT_EQ(read_text(host::native_host().open_dos_path(dos_form(dir.path() / "bIN/K.MAP")).file), "BIN mixed");
}

TEST(PosixHost, RelativeDosPathsStartInTheCurrentDirectory) {
  TempDir dir;
  dir.write("korvel.map", "here");
  const auto previous = std::filesystem::current_path();
  // The current directory belongs to the whole process. The text is therefore read first and
  // checked only after the old directory is restored, which also happens before the temporary one
  // goes away.
  std::filesystem::current_path(dir.path());
  const std::string text = read_text(host::native_host().open_dos_path("KORVEL.MAP").file);
  std::filesystem::current_path(previous);
  EXPECT_EQ(text, "here");
}

TEST(PosixHost, PathsNameADirectoryAFileOrNothing) {
  TempDir dir;
  dir.write("maps/A.MAP", "a");
  host::Host& native = host::native_host();
  EXPECT_EQ(native.path_status((dir.path() / "maps").string()).kind, host::PathKind::DIRECTORY);
  EXPECT_EQ(native.path_status((dir.path() / "maps/A.MAP").string()).kind, host::PathKind::FILE);
  // A device is not a directory but can be opened, so it counts as a file.
  EXPECT_EQ(native.path_status("/dev/null").kind, host::PathKind::FILE);
  const host::PathStatus missing = native.path_status((dir.path() / "nothing").string());
  EXPECT_EQ(missing.kind, host::PathKind::NOTHING);
  EXPECT_EQ(missing.error, ENOENT);
  // The length is given so that the zero byte and the x after it stay in the string. A system call
  // would stop at the zero and see just "maps", so such a path must name nothing.
  EXPECT_EQ(native.path_status(std::string("maps\0x", 6)).kind, host::PathKind::NOTHING);
}

TEST(PosixHost, ADirectoryListsItsRegularFilesInByteOrder) {
  TempDir dir;
  for (const char* name : {"b.map", "B.MAP", "a", "\xC3\xA9.MAP", "sub/inner.map"})
    dir.write(std::string("maps/") + name, "x");
  std::filesystem::create_directory(dir.path() / "maps/DIR.MAP");
  // Links are judged by what they lead to: this one to a file is listed, while those to a
  // directory and to a missing target are not.
  std::filesystem::create_symlink(dir.path() / "maps/a", dir.path() / "maps/link.map");
  std::filesystem::create_symlink(dir.path() / "maps/DIR.MAP", dir.path() / "maps/dirlink.map");
  std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "maps/broken.map");
  const host::DirectoryListing listing = host::native_host().list_regular_files((dir.path() / "maps").string());
  EXPECT_EQ(listing.error, 0);
  // Bytes compare as unsigned: B is 0x42, a is 0x61 and the last name starts with 0xC3. A signed
  // comparison would put that name first. The file in sub is absent because the listing doesn't
  // descend.
  EXPECT_EQ(listing.names, (std::vector<std::string>{"B.MAP", "a", "b.map", "link.map", "\xC3\xA9.MAP"}));

  EXPECT_EQ(host::native_host().list_regular_files((dir.path() / "none").string()).error, ENOENT);
  EXPECT_EQ(host::native_host().list_regular_files((dir.path() / "maps/a").string()).error, ENOTDIR);
}

TEST(PosixHost, PathsInADirectoryTakeOneSlash) {
  host::Host& native = host::native_host();
  EXPECT_EQ(native.path_in_directory("maps", "A.MAP"), "maps/A.MAP");
  EXPECT_EQ(native.path_in_directory("maps/", "A.MAP"), "maps/A.MAP");
  // The root already ends in a slash, so no second one is added.
  EXPECT_EQ(native.path_in_directory("/", "A.MAP"), "/A.MAP");
}

// Sets TMPDIR for the test's span.
class TemporaryDirectoryVariable {
 public:
  explicit TemporaryDirectoryVariable(const std::string& value) {
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  // A variable that was not set before is removed again, not left empty. The environment is shared
  // by the whole process, so a value left behind would reach later tests.
  ~TemporaryDirectoryVariable() {
    if (previous_) {
      ::setenv("TMPDIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  // Empty when TMPDIR was not set, which is different from being set to an empty string.
  std::optional<std::string> previous_;
};

TEST(PosixHost, ATemporaryFileHasNoNameWhileItIsWrittenAndRead) {
  TempDir dir;
  // Declared after dir and so destroyed before it, which restores TMPDIR while the directory still
  // exists.
  const TemporaryDirectoryVariable variable(dir.path().string());
  host::TemporaryFile made = host::native_host().make_temporary_file();
  ASSERT_NE(made.file, nullptr) << host::error_text(made.error);
  EXPECT_EQ(made.directory, dir.path().string());
  // Nothing is left to remove, however the process ends from here on.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  ASSERT_TRUE(made.file->write(std::string_view("spooled\n")));
  // Writing leaves the position at the end, so without the rewind the read below would find
  // nothing.
  ASSERT_TRUE(made.file->rewind());
  // Seven letters and the LF make 8 bytes.
  EXPECT_EQ(made.file->regular_file_size(), 8u);
  // The file is handed over and closed inside read_text, so the last check also covers the state
  // after closing.
  EXPECT_EQ(read_text(std::move(made.file)), "spooled\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PosixHost, ATemporaryFileThatCannotBeMadeSaysWhereAndWhy) {
  TempDir dir;
  const TemporaryDirectoryVariable variable((dir.path() / "missing").string());
  const host::TemporaryFile made = host::native_host().make_temporary_file();
  // A TMPDIR that doesn't exist is an error and must not lead to another directory being used
  // silently. The directory is reported on failure too, so that a message can name it.
  EXPECT_EQ(made.file, nullptr);
  EXPECT_EQ(made.error, ENOENT);
  EXPECT_EQ(made.directory, (dir.path() / "missing").string());
}

TEST(PosixHost, OnlySeekableFilesRewind) {
  TempDir dir;
  std::unique_ptr<host::File> file;
  ASSERT_EQ(host::native_host().open_file(file, dir.write("t", "abc").string(), host::Creation::MUST_EXIST,
                                          host::Access::READ_ONLY),
            0);
  std::array<char, 8> bytes{};
  // A read returns what there is, 3 bytes of a possible 8. Getting 3 again after the rewind shows
  // that the position went back to the start.
  EXPECT_EQ(file->read(bytes), 3u);
  EXPECT_TRUE(file->rewind());
  EXPECT_EQ(file->read(bytes), 3u);
  std::array<int, 2> pipe_ends{};
  ASSERT_EQ(::pipe(pipe_ends.data()), 0);
  ::close(pipe_ends[1]);
  std::unique_ptr<host::File> pipe_reader;
  // open_file takes a path, so the read end of the pipe is reached through its name under /dev/fd.
  // The result is a second descriptor, and the original is closed separately at the end.
  ASSERT_EQ(host::native_host().open_file(pipe_reader, "/dev/fd/" + std::to_string(pipe_ends[0]),
                                          host::Creation::MUST_EXIST, host::Access::READ_ONLY),
            0);
  // A pipe has no position to go back to, so rewind() must report failure.
  EXPECT_FALSE(pipe_reader->rewind());
  ::close(pipe_ends[0]);
}

// MS-DOS numbers drives from A as 1, which makes C 3.
TEST(PosixHost, CurrentDriveIsC) { EXPECT_EQ(host::native_host().current_drive(), 3); }

TEST(PosixHost, EnvironmentInTheOrderOfEnviron) {
  std::size_t index = 0;
  while (const auto entry = host::native_host().environment_string(index)) {
    EXPECT_EQ(*entry, std::string_view(environ[index]));
    ++index;
  }
  // environ ends with a null pointer. Finding it at the index where the host stopped shows that no
  // entry was left out at the end.
  EXPECT_EQ(environ[index], nullptr);
}

// What a run over several traces asks of the host: a directory made once
// (its parent must exist), the identity of a path without opening it, and
// file names as POSIX writes and compares them.
TEST(PosixHost, DirectoriesIdentitiesAndFileNames) {
  TempDir dir;
  host::Host& host = host::native_host();
  const std::string made = (dir.path() / "made").string();
  EXPECT_EQ(host.create_directory(made), 0);
  EXPECT_TRUE(std::filesystem::is_directory(made));
  // mkdir() fails with EEXIST for a directory and for a file alike, so the host has to look at
  // what is there: a directory counts as success, while the file below stays an error.
  EXPECT_EQ(host.create_directory(made), 0) << "a directory already there";
  EXPECT_EQ(host.create_directory((dir.path() / "no/parent").string()), ENOENT);
  const auto file = dir.write("file", "x");
  EXPECT_EQ(host.create_directory(file.string()), EEXIST);

  std::filesystem::create_hard_link(file, dir.path() / "link");
  // Two empty results would compare equal, so the identity must be known to exist before the
  // comparison means anything.
  ASSERT_TRUE(host.path_identity(file.string()));
  EXPECT_EQ(host.path_identity(file.string()), host.path_identity((dir.path() / "link").string()));
  EXPECT_NE(host.path_identity(file.string()), host.path_identity(made));
  EXPECT_FALSE(host.path_identity((dir.path() / "missing").string()));
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  // Opening a FIFO for reading waits for a writer, so an identity obtained by opening the path
  // could hang here.
  EXPECT_TRUE(host.path_identity((dir.path() / "fifo").string())) << "told without waiting for a writer";

  EXPECT_EQ(host.file_name_of("a/b/t.trc"), "t.trc");
  EXPECT_EQ(host.file_name_of("t.trc"), "t.trc");
  // On POSIX a backslash is an ordinary character of a name, not a separator.
  EXPECT_EQ(host.file_name_of("a\\t.trc"), "a\\t.trc");
  EXPECT_EQ(host.file_name_of("dir/"), "");
  EXPECT_EQ(host.path_in_directory("out", "t.trc"), "out/t.trc");
  EXPECT_EQ(host.path_in_directory("out/", "t.trc"), "out/t.trc");
  EXPECT_EQ(host.path_in_directory("/", "t.trc"), "/t.trc");
  // Names that differ in letter case are different files here, so their keys must differ as well.
  EXPECT_NE(host.file_name_key("T.TRC"), host.file_name_key("t.trc"));
}

}  // namespace

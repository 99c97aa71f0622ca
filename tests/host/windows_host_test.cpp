// The Windows host against a real file system in a temporary directory.
#include <direct.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

constexpr std::size_t MAX_PATH_LENGTH = 260;  // MAX_PATH

// Reads from the present position without rewinding. It stops at a count of 0, the end, and also
// at a failed read, which then shows as missing bytes.
std::string read_bytes(host::File& file) {
  std::string bytes;
  std::array<char, 7> chunk{};  // small, so that reads come back in pieces
  while (const auto count = file.read(chunk)) {
    if (*count == 0) break;
    bytes.append(chunk.data(), *count);
  }
  return bytes;
}

// Takes the file by value, so it is closed on return. The marker text keeps a file that did not
// open apart from one that is empty.
std::string read_all(std::unique_ptr<host::File> file) { return file == nullptr ? "(not opened)" : read_bytes(*file); }

// Drops the error number and returns null for any failure; tests that look at the error call the
// host themselves.
std::unique_ptr<host::File> open(const std::filesystem::path& path,
                                 host::Creation creation = host::Creation::MUST_EXIST,
                                 host::Access access = host::Access::READ_ONLY) {
  std::unique_ptr<host::File> file;
  if (host::native_host().open_file(file, path.string(), creation, access) != 0) return nullptr;
  return file;
}

// Restores the current directory when the test ends.
class InDirectory {
 public:
  // The old directory is saved in the initializer, before the body changes it. Declare this object
  // after the TempDir: locals are destroyed in reverse order, so the process leaves the directory
  // before the TempDir ends, and Windows does not remove a directory that is a process's current
  // one.
  explicit InDirectory(const std::filesystem::path& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(WindowsHost, ReadingNeverOpensADirectory) {
  TempDir dir;
  // A directory under a map file's name, so that the name alone cannot tell the two apart.
  std::filesystem::create_directory(dir.path() / "KORVEL.MAP");
  EXPECT_EQ(open(dir.path()), nullptr);
  EXPECT_EQ(host::native_host().open_dos_path((dir.path() / "KORVEL.MAP").string()).file, nullptr);
  // CREATE_IF_MISSING finds the name taken by a directory and must fail as well.
  EXPECT_EQ(open(dir.path() / "KORVEL.MAP", host::Creation::CREATE_IF_MISSING, host::Access::WRITE_ONLY), nullptr);
}

TEST(WindowsHost, OpeningForWritingCreatesWithoutTruncating) {
  TempDir dir;
  const auto path = dir.write("out", "kept");
  // Opening to write keeps the old contents; emptying the file is a separate step through
  // truncate(). A caller can thus open a file and still leave it as it was.
  auto file = open(path, host::Creation::CREATE_IF_MISSING, host::Access::WRITE_ONLY);
  ASSERT_NE(file, nullptr);
  // The file is read here while the handle is still open, so the host must open it in a sharing
  // mode that lets others read.
  EXPECT_EQ(dir.read("out"), "kept");
  ASSERT_TRUE(file->truncate());
  EXPECT_EQ(dir.read("out"), "");
  ASSERT_TRUE(file->write(std::string_view("new\n")));
  EXPECT_EQ(host::close_file(file), 0);
  EXPECT_EQ(dir.read("out"), "new\n");

  auto created = open(dir.path() / "fresh", host::Creation::CREATE_IF_MISSING, host::Access::WRITE_ONLY);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(host::close_file(created), 0);
  EXPECT_EQ(dir.read("fresh"), "");
  // Write access alone does not create a file; that takes CREATE_IF_MISSING.
  EXPECT_EQ(open(dir.path() / "absent", host::Creation::MUST_EXIST, host::Access::WRITE_ONLY), nullptr);
}

TEST(WindowsHost, TruncatingADeviceIsLeftAlone) {
  auto file = open("NUL", host::Creation::CREATE_IF_MISSING, host::Access::WRITE_ONLY);
  ASSERT_NE(file, nullptr);
  // A device has no length to cut. The call must still report success, so that output sent to NUL
  // goes through the same steps as output to a file.
  EXPECT_TRUE(file->truncate());
  EXPECT_TRUE(file->write(std::string_view("gone")));
}

TEST(WindowsHost, BytesAreReadAndWrittenWithoutTranslation) {
  TempDir dir;
  // Holds what the C runtime's text mode would change: LF, CR LF and Ctrl-Z. The NUL is added as a
  // character of its own because a string built from a plain literal ends at the first NUL.
  const std::string bytes = std::string("a\nb\r\nc\x1A\r\r\n") + '\0' + "e";
  auto out = open(dir.path() / "bin", host::Creation::CREATE_IF_MISSING, host::Access::WRITE_ONLY);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->write(bytes));
  EXPECT_EQ(host::close_file(out), 0);
  EXPECT_EQ(dir.read("bin"), bytes);
  EXPECT_EQ(read_all(open(dir.path() / "bin")), bytes);
}

TEST(WindowsHost, HardLinksHaveOneIdentity) {
  TempDir dir;
  const auto first = dir.write("a", "x");
  std::filesystem::create_hard_link(first, dir.path() / "b");  // CreateHardLinkW
  // The same contents as the first file, so an identity drawn from the contents would fail the
  // last check.
  const auto other = dir.write("c", "x");
  // All three stay open while they are compared, so no file can go away and have its identity
  // taken over by another.
  auto a = open(first);
  auto b = open(dir.path() / "b");
  auto c = open(other);
  ASSERT_TRUE(a && b && c);
  // Two empty optionals compare equal, so without this check the next line could pass with no
  // identity at all.
  ASSERT_TRUE(a->identity().has_value());
  EXPECT_EQ(a->identity(), b->identity());
  EXPECT_NE(a->identity(), c->identity());
}

TEST(WindowsHost, DosPathsAreUsedAsTheyAre) {
  TempDir dir;
  // The two map files differ in contents, so the text read back tells which of them a path
  // reached.
  dir.write("KORVEL6/BIN/KORVEL.MAP", "home");
  dir.write("KORVEL.MAP", "here");
  const std::string root = dir.path().string();  // X:\...\tracesym-test-N, with backslashes
  ASSERT_EQ(root[1], ':');
  EXPECT_EQ(read_all(host::native_host().open_dos_path(root + "\\KORVEL6\\BIN\\KORVEL.MAP").file), "home");
  // The same file in lower case: the file system ignores case, and the host hands the path on
  // without a search of its own.
  EXPECT_EQ(read_all(host::native_host().open_dos_path(root + "\\korvel6\\bin\\korvel.map").file), "home");

  const InDirectory here(dir.path());
  EXPECT_EQ(read_all(host::native_host().open_dos_path("KORVEL6\\BIN\\KORVEL.MAP").file), "home");
  // X:name is relative to the current directory of drive X, not to its root.
  EXPECT_EQ(read_all(host::native_host().open_dos_path(root.substr(0, 2) + "KORVEL.MAP").file), "here");
  EXPECT_EQ(host::native_host().open_dos_path("KORVEL6\\BIN\\OTHER.MAP").file, nullptr);
}

TEST(WindowsHost, ADosPathThatDoesNotOpenReportsTheSystemsErrorAndThePathTried) {
  TempDir dir;
  const InDirectory here(dir.path());
  const host::DosPathOpen missing = host::native_host().open_dos_path("KORVEL6\\OTHER.MAP");
  EXPECT_EQ(missing.file, nullptr);
  // The path is reported as it was given, not made absolute.
  EXPECT_EQ(missing.host_path, "KORVEL6\\OTHER.MAP");
  // Either error will do. KORVEL6 does not exist here, so the system may report the missing
  // directory instead of the missing file.
  EXPECT_TRUE(missing.error == ERROR_FILE_NOT_FOUND || missing.error == ERROR_PATH_NOT_FOUND) << missing.error;
  EXPECT_FALSE(host::error_text(missing.error).empty());
  // Windows ends its message texts with a line break, which must be removed because the text is
  // placed inside longer lines.
  EXPECT_NE(host::error_text(missing.error).back(), '\n');
}

// The null device reads as an empty configuration file, under its MS-DOS
// name and its device name; a pipe does not open as one; a directory is told
// as one.
TEST(WindowsHost, OnlyAFileOnDiskOrTheNullDeviceOpensAsAConfigurationFile) {
  TempDir dir;
  dir.write("site.kor", "A = 1\n");
  std::filesystem::create_directory(dir.path() / "dir");
  const InDirectory here(dir.path());
  host::Host& host = host::native_host();
  EXPECT_EQ(read_all(host.open_configuration_file("site.kor").file), "A = 1\n");
  for (const std::string_view null_device : {"NUL", "\\\\.\\NUL"}) {
    EXPECT_EQ(read_all(host.open_configuration_file(null_device).file), "") << null_device;
  }
  // A pipe with a server that never writes: reading it would wait forever.
  const char* const pipe_name = "\\\\.\\pipe\\tracesym_configuration_test";
  // One instance with no client. The server handle stays open during the check so that the pipe's
  // name exists and the refusal is about its kind, not about a missing name.
  const HANDLE server = ::CreateNamedPipeA(pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  // CreateNamedPipeA reports failure with INVALID_HANDLE_VALUE, not with a null handle.
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const host::DosPathOpen pipe = host.open_configuration_file(pipe_name);
  EXPECT_EQ(pipe.file, nullptr);
  EXPECT_EQ(pipe.error, host::NOT_A_REGULAR_FILE);
  // Callers tell three reasons apart: something is there but is refused, a directory is there, or
  // nothing is. The checks below cover the other two.
  EXPECT_EQ(pipe.unopened, host::Unopened::REFUSED);
  EXPECT_EQ(host::error_text(pipe.error), "not a regular file");
  ::CloseHandle(server);
  const host::DosPathOpen directory = host.open_configuration_file("dir");
  EXPECT_EQ(directory.file, nullptr);
  EXPECT_EQ(directory.unopened, host::Unopened::DIRECTORY);
  // The directory exists but is empty, so the file asked for inside it counts as absent.
  EXPECT_EQ(host.open_configuration_file("dir\\CONFIG.KOR").unopened, host::Unopened::ABSENT);
}

TEST(WindowsHost, PathsHoldingNulNeverOpen) {
  TempDir dir;
  dir.write("a", "x");
  const InDirectory here(dir.path());
  std::unique_ptr<host::File> file;
  // A C interface stops at the first NUL and would open "a", which exists. The host has to refuse
  // the path before it gets that far, so each call must fail though a file of the shortened name
  // is at hand.
  EXPECT_NE(host::native_host().open_file(file, std::string_view("a\0b", 3), host::Creation::MUST_EXIST,
                                          host::Access::READ_ONLY),
            0);
  EXPECT_NE(host::native_host().open_file(file, std::string_view("a\0", 2), host::Creation::CREATE_IF_MISSING,
                                          host::Access::WRITE_ONLY),
            0);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(host::native_host().open_dos_path(std::string_view("a\0", 2)).file, nullptr);
  // The attempt to open for writing must not have touched the file under the shortened name.
  EXPECT_EQ(dir.read("a"), "x");
}

TEST(WindowsHost, PathsLongerThanMaxPathOpen) {
  TempDir dir;
  // Each component keeps below the 255 characters that a name may have. Three of them with two
  // separators make 362 characters, past MAX_PATH even before the temporary directory is added.
  const std::string component(120, 'n');
  const std::string relative = component + "/" + component + "/" + component;
  dir.write(relative, "deep");
  ASSERT_GT((dir.path() / relative).string().size(), MAX_PATH_LENGTH);
  EXPECT_EQ(read_all(open(dir.path() / relative)), "deep");
  // The relative path used next has 241 characters, which is under the limit. Only together with
  // the current directory does it pass it, so checking the length of the path as given would not
  // be enough.
  const InDirectory here(dir.path() / component);
  EXPECT_EQ(read_all(open(component + "\\" + component)), "deep");
}

TEST(WindowsHost, PathsNameADirectoryAFileOrNothing) {
  TempDir dir;
  dir.write("maps/A.MAP", "a");
  host::Host& native = host::native_host();
  EXPECT_EQ(native.path_status((dir.path() / "maps").string()).kind, host::PathKind::DIRECTORY);
  EXPECT_EQ(native.path_status((dir.path() / "maps/A.MAP").string()).kind, host::PathKind::FILE);
  const host::PathStatus missing = native.path_status((dir.path() / "nothing").string());
  EXPECT_EQ(missing.kind, host::PathKind::NOTHING);
  // NOTHING comes with the system's error, so a caller can say why.
  EXPECT_NE(missing.error, 0);
}

TEST(WindowsHost, ADirectoryListsItsRegularFilesInByteOrder) {
  TempDir dir;
  for (const char* name : {"b.map", "C.MAP", "a", "sub/inner.map"}) dir.write(std::string("maps/") + name, "x");
  // A directory whose name looks like a map file. It is left out of the listing, as is the file
  // inside "sub", since the listing does not go down into directories.
  std::filesystem::create_directory(dir.path() / "maps/DIR.MAP");
  const host::DirectoryListing listing = host::native_host().list_regular_files((dir.path() / "maps").string());
  EXPECT_EQ(listing.error, 0);
  // Byte order puts capitals first: 'C' is 0x43 and 'a' is 0x61. An order that ignores case would
  // put C.MAP last.
  EXPECT_EQ(listing.names, (std::vector<std::string>{"C.MAP", "a", "b.map"}));
  EXPECT_NE(host::native_host().list_regular_files((dir.path() / "none").string()).error, 0);
}

TEST(WindowsHost, PathsInADirectoryTakeOneSeparator) {
  host::Host& native = host::native_host();
  EXPECT_EQ(native.path_in_directory("maps", "A.MAP"), "maps\\A.MAP");
  EXPECT_EQ(native.path_in_directory("maps\\", "A.MAP"), "maps\\A.MAP");
  // A forward slash already separates, so it is kept and nothing is added.
  EXPECT_EQ(native.path_in_directory("maps/", "A.MAP"), "maps/A.MAP");
  // No separator after a bare drive: "C:\A.MAP" would name the root of the drive, while "C:A.MAP"
  // is relative to the drive's current directory.
  EXPECT_EQ(native.path_in_directory("C:", "A.MAP"), "C:A.MAP");
}

TEST(WindowsHost, ATemporaryFileIsDeletedWhenItCloses) {
  TempDir dir;
  // Copied into a string, since the pointer from getenv need not stay valid once the environment
  // changes. An unset variable becomes an empty string, and _putenv_s with an empty value removes
  // the variable, so the restore below fits both cases.
  const std::string previous = std::getenv("TMP") != nullptr ? std::getenv("TMP") : "";
  ASSERT_EQ(_putenv_s("TMP", (dir.path().string() + "\\").c_str()), 0);
  host::TemporaryFile made = host::native_host().make_temporary_file();
  // Restored before the first assertion on the result, because a failed ASSERT leaves the test at
  // once and later tests would see the changed TMP.
  _putenv_s("TMP", previous.c_str());
  ASSERT_NE(made.file, nullptr) << host::error_text(made.error);
  ASSERT_TRUE(made.file->write(std::string_view("spooled\n")));
  // Writing left the position at the end; without the rewind the next read would find nothing.
  ASSERT_TRUE(made.file->rewind());
  EXPECT_EQ(read_bytes(*made.file), "spooled\n");
  EXPECT_EQ(host::close_file(made.file), 0);
  // Nothing here deletes the file: closing it is what removes it.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WindowsHost, CurrentDriveIsTheRealOne) {
  const std::string current = std::filesystem::current_path().string();
  ASSERT_EQ(current[1], ':');
  // Drives count from 1 for A, so "C:" gives 'C' - 'A' + 1 = 3. The cast is there because toupper
  // is undefined for negative char values.
  const int drive = std::toupper(static_cast<unsigned char>(current[0])) - 'A' + 1;
  EXPECT_EQ(host::native_host().current_drive(), drive);
  EXPECT_EQ(host::native_host().current_drive(), _getdrive());
}

TEST(WindowsHost, EnvironmentInTheOrderOfTheRuntime) {
  // Added before the loop, since a change to the environment can move or reorder the table that
  // the indexes refer to.
  ASSERT_EQ(_putenv("TRACESYM_HOST_TEST=added"), 0);
  std::size_t index = 0;
  bool seen = false;
  while (const auto entry = host::native_host().environment_string(index)) {
    // Compared entry by entry at the same index, so the order is checked as well as the contents.
    EXPECT_EQ(*entry, std::string_view(_environ[index]));
    seen = seen || *entry == "TRACESYM_HOST_TEST=added";
    ++index;
  }
  // The runtime's table ends in a null pointer. Finding it at this index shows that the host
  // stopped neither early nor late.
  EXPECT_EQ(_environ[index], nullptr);
  EXPECT_TRUE(seen);
}

// What a run over several traces asks of the host: a directory made once,
// the identity of a path without opening it for reading, and file names as
// Windows writes them and compares them, without regard to case.
TEST(WindowsHost, DirectoriesIdentitiesAndFileNames) {
  TempDir dir;
  host::Host& host = host::native_host();
  const std::string made = (dir.path() / "made").string();
  EXPECT_EQ(host.create_directory(made), 0);
  EXPECT_TRUE(std::filesystem::is_directory(made));
  // An existing directory counts as success, so a caller need not look first.
  EXPECT_EQ(host.create_directory(made), 0) << "a directory already there";
  // Only the last component is made; a missing parent is an error.
  EXPECT_NE(host.create_directory((dir.path() / "no" / "parent").string()), 0);
  const auto file = dir.write("file", "x");
  // The name is taken by a file, which unlike an existing directory is a failure.
  EXPECT_NE(host.create_directory(file.string()), 0);

  // Asserted first, since two empty results would make the next comparison pass.
  ASSERT_TRUE(host.path_identity(file.string()));
  EXPECT_EQ(host.path_identity(file.string()), host.path_identity((dir.path() / "FILE").string()));
  EXPECT_NE(host.path_identity(file.string()), host.path_identity(made));
  EXPECT_FALSE(host.path_identity((dir.path() / "missing").string()));

  // Both separators count, and the last one decides. In the next line the drive's colon ends the
  // prefix just as a separator would.
  EXPECT_EQ(host.file_name_of("a\\b/t.trc"), "t.trc");
  EXPECT_EQ(host.file_name_of("C:t.trc"), "t.trc");
  EXPECT_EQ(host.path_in_directory("out", "t.trc"), "out\\t.trc");
  EXPECT_EQ(host.path_in_directory("out/", "t.trc"), "out/t.trc");
  EXPECT_EQ(host.path_in_directory("C:", "t.trc"), "C:t.trc");
  // Keys are for comparing names: two spellings of one name give the same key, and different names
  // give different ones.
  EXPECT_EQ(host.file_name_key("Trace.TRC"), host.file_name_key("trace.trc"));
  EXPECT_NE(host.file_name_key("trace1.trc"), host.file_name_key("trace2.trc"));
}

}  // namespace

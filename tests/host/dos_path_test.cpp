/*
 * Checks two string rules of the host code, the mapping of MS-DOS paths to POSIX ones and the
 * comparison of names without regard to ASCII letter case, on fixed inputs with no file system
 * involved.
 */
#include "host/dos_path.h"

#include <gtest/gtest.h>

#include "host/ascii_case.h"

namespace {

TEST(MapDosPathToPosix, DropsTheDriveAndTurnsBackslashes) {
  EXPECT_EQ(host::map_dos_path_to_posix("C:\\KORVEL6\\BIN\\KORVEL.MAP"), "/KORVEL6/BIN/KORVEL.MAP");
  // Without a backslash after the drive the path stays relative.
  EXPECT_EQ(host::map_dos_path_to_posix("c:KORVEL6"), "KORVEL6");
  EXPECT_EQ(host::map_dos_path_to_posix("KORVEL.MAP"), "KORVEL.MAP");
  EXPECT_EQ(host::map_dos_path_to_posix("\\CONFIG.KOR"), "/CONFIG.KOR");
  // A digit is no drive letter, so the prefix stays while the backslash is still turned.
  EXPECT_EQ(host::map_dos_path_to_posix("1:\\X"), "1:/X");
  EXPECT_EQ(host::map_dos_path_to_posix(""), "");
}

TEST(EqualIgnoringAsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(host::equal_ignoring_ascii_case("korvel.map", "KORVEL.MAP"));
  EXPECT_FALSE(host::equal_ignoring_ascii_case("KORVEL.MAP", "KORVEL.MA"));
  EXPECT_FALSE(host::equal_ignoring_ascii_case("\xe9", "\xc9"));
  // These differ by 0x20, just as "A" and "a" do, so folding without a check for letters would
  // make them equal.
  EXPECT_FALSE(host::equal_ignoring_ascii_case("[", "{"));
}

}  // namespace

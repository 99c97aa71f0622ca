// Which names --check takes for a misspelling of a variable of the table,
// and which it leaves alone as the family's own.
#include "korvel_config/spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using korvel_config::Misspelling;
using korvel_config::misspelling_of;
using korvel_config::Slip;

// "MEANT/SPELLING slip" or "-".
std::string describe(const std::optional<Misspelling>& misspelling) {
  if (!misspelling) return "-";
  static const char* const SLIPS[] = {"exchanged", "missing", "extra", "changed", "too short"};
  return misspelling->meant + "/" + misspelling->spelling + " " + SLIPS[static_cast<int>(misspelling->slip)];
}

TEST(Spelling, OneSlipFromAFullNameOrItsShortestAbbreviation) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"KORVEL_HOEM", "KORVEL_HOME/KORVEL_HOME exchanged"},
      {"korvel_hoem", "KORVEL_HOME/KORVEL_HOME exchanged"},
      {"INTERUPT", "INTERRUPT/INTERRUPT missing"},
      {"INTERRRUPT", "INTERRUPT/INTERRUPT extra"},
      {"CONFIG_FILEZ", "CONFIG_FILES/CONFIG_FILES changed"},
      {"KROVEL_H", "KORVEL_HOME/KORVEL_H exchanged"},
      {"MISSING_CONFIG_EROR", "MISSING_CONFIG_ERROR/MISSING_CONFIG_ERROR missing"},
      {"LOCL", "LOCAL/LOCAL missing"},
      // Beginnings of one name only, shorter than its shortest abbreviation.
      {"KORVEL_OPENFIL", "KORVEL_OPENFILE/KORVEL_OPENFILE too short"},
      {"KORVEL_EX", "KORVEL_EXECUTABLE/KORVEL_EXE too short"},
      {"MISSING_", "MISSING_CONFIG_ERROR/MISSING_C too short"},
  };
  for (const auto& [name, meant] : cases) EXPECT_EQ(describe(misspelling_of(name)), meant) << name;
}

TEST(Spelling, NamesOfTheFamilyAndAcceptedAbbreviationsAreNoFindings) {
  for (const std::string name : {
           // Accepted spellings: full names and abbreviations.
           "KORVEL_HOME",
           "KORVEL_H",
           "INT",
           "I",
           "IO",
           "IOR",
           "LOC",
           "conf",
           "KORVEL_D",
           "KORVEL_DE",
           // Short names are compared with no spelling shorter than five
           // characters: IOR and LOC do not catch them.
           "IRO",
           "IOX",
           "LOX",
           "LOT",
           "XY",
           "NODE",
           "HOST",
           "IN",
           // Names of their own: extensions, and names not close to any.
           "KORVEL_HOMEDIR",
           "LOCALE",
           "USERS",
           "PATH",
           "MYVAR",
           "KORVEL_",
           "KORV",
           "3270_MEMORY_X",
           "",
       }) {
    EXPECT_EQ(describe(misspelling_of(name)), "-") << name;
  }
}

}  // namespace

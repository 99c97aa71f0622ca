// Names in configuration lines that look like a misspelling of a variable of
// the built-in table, for --check.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel_config {

enum class Slip {
  EXCHANGED,  // two neighbouring letters exchanged
  MISSING,    // a letter left out
  EXTRA,      // a letter too many
  CHANGED,    // one letter for another
  TOO_SHORT,  // an abbreviation shorter than the table accepts
};

struct Misspelling {
  std::string meant;     // the full name of the variable
  std::string spelling;  // the spelling of it that the name comes close to
  Slip slip;
};

// What a name that the table does not complete looks like a misspelling
// of. A name is close to a variable when one slip (two neighbouring letters
// exchanged, a letter left out, added or changed; letter case aside) turns
// it into the variable's full name or its shortest accepted abbreviation,
// when that spelling has at least five characters, or when it begins the
// full name of one variable only but is shorter than that variable's
// shortest abbreviation (and has at least four characters). Nothing for
// a name that completes, for one that begins with such a spelling (KORVEL_
// HOMEDIR is a name of its own), and for a name not close to any: the
// family has names of its own, and short names such as IOR or LOCAL are
// compared with nothing shorter than five characters.
std::optional<Misspelling> misspelling_of(std::string_view name);

}  // namespace korvel_config

#include "host/printable.h"

#include <gtest/gtest.h>

namespace {

using host::printable;

TEST(Printable, KeepsTextAndEscapesEveryOtherByte) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"C:\\KORVEL6\\CONFIG.KOR", "C:\\KORVEL6\\CONFIG.KOR"},
      {"a\tb", "a\tb"},
      {"line\nbreak\r", "line\\x0abreak\\x0d"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      // Not well-formed UTF-8: a lone continuation byte, a cut sequence, an
      // overlong form, a surrogate, a lead byte that never begins one.
      {"\x80", "\\x80"},
      {"\xc3", "\\xc3"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xff\xfe", "\\xff\\xfe"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(printable(text), shown) << shown;
}

}  // namespace

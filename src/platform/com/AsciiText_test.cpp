#include "platform/com/AsciiText.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The two trims differ in what they take off, and callers rely on the difference: stored and typed
// values lose spaces only, numbers and dates read from text lose every blank. Neither touches
// what is not at an end, nor characters outside its set (a vertical tab, an ideographic space).
TEST(AsciiText, EachTrimTakesOffItsOwnBlanksAtTheEndsOnly) {
  struct Case {
    std::string_view text;
    std::string_view blanksTrimmed;
    std::string_view spacesTrimmed;
  };
  const Case cases[] = {
      {"  a  b  ", "a  b", "a  b"},
      {"\t\r\n 7 \n", "7", "\t\r\n 7 \n"},
      {" \t7\t ", "7", "\t7\t"},
      {" \v7\f ", "\v7\f", "\v7\f"},
      {"\xE3\x80\x80x ", "\xE3\x80\x80x", "\xE3\x80\x80x"},
      {" \r\n\t ", "", "\r\n\t"},
      {"   ", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(trimBlanks(c.text), c.blanksTrimmed);
    EXPECT_EQ(trimSpaces(c.text), c.spacesTrimmed);
  }
}

// Money and query texts trim and skip the C locale's white space: vertical tab and form feed too,
// nothing outside ASCII.
TEST(AsciiText, SpacesAreTheCLocaleWhiteSpace) {
  EXPECT_EQ(trimEnds(" \v\f7\t\r\n", isAsciiSpace), "7");
  for (const char c : {'\x08', '\x0E', '\x1F', '\xA0', 'x'}) EXPECT_FALSE(isAsciiSpace(c)) << int(c);
}

// Only ASCII letters fold: a lowered or raised text keeps every other byte, UTF-8 included.
TEST(AsciiText, CaseFoldsAsciiLettersOnly) {
  EXPECT_EQ(toLowerAscii("KX_LoanVouch {A1B2}"), "kx_loanvouch {a1b2}");
  EXPECT_EQ(toUpperAscii("{a1b2-c3d4} zp0001"), "{A1B2-C3D4} ZP0001");
  EXPECT_EQ(toLowerAscii("\xC3\x84\xC3\x96 Ab"), "\xC3\x84\xC3\x96 ab");
  EXPECT_TRUE(equalsIgnoringCase("Corvane.CQuery", "corvane.cquery"));
  EXPECT_FALSE(equalsIgnoringCase("date", "dates"));
  EXPECT_FALSE(equalsIgnoringCase("\xC3\x84", "\xC3\xA4"));
}

}  // namespace
}  // namespace corvane

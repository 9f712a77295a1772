/*
 * Tests pin down the value conversions: how Variants of each kind become display text, SQL
 * literals, numbers and Booleans, how dates are written, how text is XML-escaped, and how
 * GetAttrValue reads an attribute from a node or from the first node an XPath selects. Most tests
 * are tables of cases run in one loop, with the expected text or the value streamed as the failure
 * message so a failing row can be told apart. The GetAttrValue fixture loads its small document
 * afresh for each test in SetUp.
 */
#include "request/Values.h"

#include <gtest/gtest.h>

#include "platform/com/RuntimeError.h"
#include "request/SqlText.h"

namespace corvane {
namespace {

// Builds a DateTime field by field; the time parts default to midnight so date-only cases need
// only three arguments.
DateTime date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  DateTime d;
  d.year = year;
  d.month = month;
  d.day = day;
  d.hour = hour;
  d.minute = minute;
  d.second = second;
  return d;
}

struct TextCase {
  Variant value;
  const char* expected;
};

// Null and Empty both give empty text, and Booleans print as "True". Currency drops trailing
// zeros: fromScaled(1005000) reads back as 100.5, so the scale is four decimal places.
TEST(Values, NullToStr) {
  const TextCase cases[] = {
      {Variant::null(), ""},
      {Variant(), ""},
      {Variant("abc"), "abc"},
      {Variant::longValue(-5), "-5"},
      {Variant(Currency::fromScaled(1005000)), "100.5"},
      {Variant::boolean(true), "True"},
      {Variant(date(2005, 8, 2)), "2005-8-2"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(NullToStr(c.value), c.expected) << c.expected;
}

// Empty text counts as null just like Null and Empty. Every apostrophe is doubled inside the
// quotes, so "''" becomes six apostrophes and the statement-shaped text stays one literal. Numbers
// are quoted as text too.
TEST(Values, SqlStrQuotesAndDoublesApostrophes) {
  const TextCase cases[] = {
      {Variant::null(), "null"},
      {Variant(""), "null"},
      {Variant(), "null"},
      {Variant("abc"), "'abc'"},
      {Variant("it's"), "'it''s'"},
      {Variant("''"), "''''''"},
      {Variant("'a'"), "'''a'''"},
      {Variant("x'; drop table t; --"), "'x''; drop table t; --'"},
      {Variant::longValue(12), "'12'"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(SqlStr(c.value), c.expected) << c.expected;
  // FixSqlText turns the quoted literal SqlStr produced into a Unicode literal with the N prefix.
  EXPECT_EQ(FixSqlText("where a=" + SqlStr(Variant("it's"))), "where a=N'it''s'");
}

// Text counts only when all of it, apart from surrounding spaces, is a number: "12abc" gives 0,
// not 12. Null and empty text give 0 as well.
TEST(Values, NullToNumReadsOnlyNumericValues) {
  struct Case {
    Variant value;
    double expected;
  };
  const Case cases[] = {
      {Variant("12.5"), 12.5},
      {Variant(" 7 "), 7},
      {Variant("-3"), -3},
      {Variant("1e3"), 1000},
      {Variant("12abc"), 0},
      {Variant("abc"), 0},
      {Variant(""), 0},
      {Variant::null(), 0},
      {Variant(Currency::fromScaled(1005000)), 100.5},
      {Variant::dbl(0.1), 0.1},
      {Variant::longValue(-42), -42},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NullToNum(c.value), c.expected) << NullToStr(c.value);
}

// A plain decimal or exponent number passes through as its own text, with sign, leading spaces and
// a bare leading or trailing point allowed. Thousands separators, hex prefixes, parentheses, a
// dangling exponent, a second point or any trailing text give null.
TEST(Values, SqlNumLetsOnlyNumbersThrough) {
  const TextCase cases[] = {
      {Variant("12"), "12"},
      {Variant("-12.5"), "-12.5"},
      {Variant("1e3"), "1e3"},
      {Variant(" .5"), " .5"},
      {Variant("+2.E-3"), "+2.E-3"},
      {Variant("1e"), "null"},
      {Variant("1.2.3"), "null"},
      {Variant::longValue(7), "7"},
      {Variant(Currency::fromScaled(-15000)), "-1.5"},
      {Variant("abc"), "null"},
      {Variant("12abc"), "null"},
      {Variant(""), "null"},
      {Variant::null(), "null"},
      {Variant("1 or 1=1"), "null"},
      {Variant("1;delete from t"), "null"},
      {Variant("1,000"), "null"},
      {Variant("&H10"), "null"},
      {Variant("(5)"), "null"},
      // A Boolean counts as numeric, but its text is no number.
      {Variant::boolean(true), "null"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(SqlNum(c.value), c.expected) << NullToStr(c.value);
}

// True and False are read in any letter case, and numeric text is true whenever it is nonzero, so
// "-1" is true. Null, Empty and empty text give false from NullToBool but null from SqlBool.
TEST(Values, NullToBoolAndSqlBool) {
  struct Case {
    Variant value;
    bool asBool;
    const char* asSql;
  };
  const Case cases[] = {
      {Variant::null(), false, "null"},    {Variant(""), false, "null"},        {Variant(), false, "null"},
      {Variant("True"), true, "1"},        {Variant("false"), false, "0"},      {Variant("FALSE"), false, "0"},
      {Variant("1"), true, "1"},           {Variant("-1"), true, "1"},          {Variant("0"), false, "0"},
      {Variant::boolean(true), true, "1"}, {Variant::longValue(0), false, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NullToBool(c.value), c.asBool) << NullToStr(c.value);
    EXPECT_EQ(SqlBool(c.value), c.asSql) << NullToStr(c.value);
  }
  // The same non-Boolean text gives "0" from SqlBool but a type mismatch from NullToBool.
  EXPECT_EQ(SqlBool(Variant("abc")), "0");
  try {
    NullToBool(Variant("abc"));
    ADD_FAILURE() << "a text that is no Boolean converted";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), errnum::kTypeMismatch);
  }
}

// Year, month and day are written unpadded and joined by the separator. A time part is dropped and
// ISO text is parsed first; with an empty separator the parts run together, so 2005-1-9 gives
// "200519".
TEST(Values, DateToStrWritesNoLeadingZeros) {
  struct Case {
    Variant value;
    const char* sep;
    const char* expected;
  };
  const Case cases[] = {
      {Variant(date(2005, 8, 2)), "-", "2005-8-2"},
      {Variant(date(2005, 8, 2)), "/", "2005/8/2"},
      {Variant(date(2005, 12, 31, 14, 30, 5)), "-", "2005-12-31"},
      {Variant("2005-08-02T00:00:00"), "-", "2005-8-2"},
      {Variant(date(2005, 1, 9)), "", "200519"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateToStr(c.value, c.sep), c.expected) << c.expected;
  EXPECT_THROW(DateToStr(Variant("abc"), "-"), RuntimeError);
}

// Each of & < > " ' becomes its entity, and the ampersand of an existing entity is escaped again,
// so "&lt;" becomes "&amp;lt;". Non-ASCII text passes through unchanged.
TEST(Values, XmlEncodeEscapesEachCharacterOnce) {
  struct Case {
    const char* text;
    const char* expected;
  };
  static const Case cases[] = {
      {"", ""},
      {"plain 中文", "plain 中文"},
      {"a&lt;b", "a&amp;lt;b"},
      {"<a href=\"x\">it's & more</a>", "&lt;a href=&quot;x&quot;&gt;it&apos;s &amp; more&lt;/a&gt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlEncode(c.text), c.expected) << c.text;
}

class GetAttrValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One func element whose in element holds two rows: the first has a='1' and an empty b, the
    // second only a='2'.
    ASSERT_TRUE(document.loadXML("<func name='get'><in><row a='1' b=''/><row a='2'/></in><out/></func>"));
  }
  XmlDocument document;
};

// Each case runs against the root element and against the document itself. An empty or blank XPath
// reads the node's own attribute, any other XPath reads the first node it selects, and a missing
// attribute or an XPath matching nothing gives empty text.
TEST_F(GetAttrValueTest, ReadsTheNodeOrTheFirstSelectedNode) {
  struct Case {
    const char* attrName;
    const char* xpath;
    const char* expected;
  };
  static const Case cases[] = {
      {"name", "", "get"},  {"name", "   ", "get"},  {"missing", "", ""},
      {"a", "in/row", "1"}, {"a", "in/row[2]", "2"}, {"b", "in/row", ""},
      {"c", "in/row", ""},  {"a", "in/nothing", ""}, {"a", "//row[@a='2']", "2"},
  };
  const XmlNode root = document.documentElement();
  for (const Case& c : cases) {
    EXPECT_EQ(GetAttrValue(root, c.attrName, c.xpath), c.expected) << c.attrName << " " << c.xpath;
    EXPECT_EQ(GetAttrValue(document, c.attrName, c.xpath), c.expected) << c.xpath;
  }
}

// A child that does not exist yields a null node, which raises object missing. An unloaded
// document and a malformed XPath raise as well.
TEST_F(GetAttrValueTest, MissingNodeAndBadXPathRaise) {
  try {
    GetAttrValue(document.documentElement().child("nothing"), "a");
    ADD_FAILURE() << "a null node was read";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), errnum::kObjectMissing);
  }
  EXPECT_THROW(GetAttrValue(XmlDocument(), "a"), RuntimeError);
  EXPECT_THROW(GetAttrValue(document, "a", "in/["), RuntimeError);
}

}  // namespace
}  // namespace corvane

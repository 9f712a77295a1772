/*
 * Tests RsToRowXml, RsToHeadXml and replyRows against the scratch table tempdb..rowxml, which each
 * test's SetUp creates on a CaseAccount's connection. Each test inserts rows, opens a static
 * record set over them and compares the text, or checks that the set is left at its end. The
 * replyRows tests do not write the expected XML by hand. They load "<Rows>" + RsToRowXml's text
 * with loadReply and require the same error number, and the same xml() when it reads.
 */
#include "request/RowXml.h"

#include <gtest/gtest.h>

#include "platform/db/AccountFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "request/ErrorReply.h"
#include "support/CaseAccount.h"
#include "support/ConnectionTestAccount.h"
#include "support/ErrorNumber.h"

namespace corvane {
namespace {

class RowXmlTest : public testing::Test {
 protected:
  void SetUp() override {
    connection.open(account.connectString());
    // All four columns take Null, so a test may set only the columns it needs. They are narrow
    // text, national text, datetime and money.
    connection.execute(
        "CREATE TABLE tempdb..rowxml (s varchar(10) NULL, t nvarchar(20) NULL, d datetime NULL, m money NULL)");
  }
  // Opens `sql` with a static cursor on the test's own connection.
  db::Recordset open(const std::string& sql) {
    db::Recordset rs;
    rs.open(sql, connection, db::adOpenStatic);
    return rs;
  }

  CaseAccount account;
  db::Connection connection;
};

// The varchar s '1900-01-01' is blanked, while the same text in the nvarchar t stays. The datetime
// 1900-01-01 comes out as '1900-1-1', and "a<b & 'c'" becomes a&lt;b &amp; &apos;c&apos;. ORDER BY
// m DESC puts 12.5 first and the Null m last.
TEST_F(RowXmlTest, RowsEscapeValuesAndBlankNullAndTheEmptyDateOfTextColumns) {
  connection.execute("INSERT INTO tempdb..rowxml (s,t,d,m) VALUES ('1900-01-01','a<b & ''c''','1900-01-01',12.5)");
  connection.execute("INSERT INTO tempdb..rowxml (s,t,d,m) VALUES (NULL,'1900-01-01','2005-8-2',NULL)");
  db::Recordset rs = open("SELECT s,t,d,m FROM tempdb..rowxml ORDER BY m DESC");
  EXPECT_EQ(
      "<row s='' t='a&lt;b &amp; &apos;c&apos;' d='1900-1-1' m='12.5'/>\r\n"
      "<row s='' t='1900-01-01' d='2005-8-2' m=''/>\r\n",
      RsToRowXml(rs));
  EXPECT_TRUE(rs.eof()) << "the set is left at its end";
}

// isnull(d, '') turns the Null date into 1900-01-01, and style 120 writes it as the text
// '1900-01-01', which is blanked. The real date 2005-8-2 comes back as '2005-08-02'.
TEST_F(RowXmlTest, TheEmptyDateOfAConvertedDateIsBlank) {
  connection.execute("INSERT INTO tempdb..rowxml (d, m) VALUES (NULL, 1)");
  connection.execute("INSERT INTO tempdb..rowxml (d, m) VALUES ('2005-8-2', 2)");
  db::Recordset rs = open("SELECT convert(varchar(10), isnull(d, ''), 120) AS d FROM tempdb..rowxml ORDER BY m");
  EXPECT_EQ("<row d=''/>\r\n<row d='2005-08-02'/>\r\n", RsToRowXml(rs));
}

// A default-constructed set was never opened; both it and a set with no rows give "".
TEST_F(RowXmlTest, EmptyOrClosedSetsGiveEmptyText) {
  db::Recordset empty = open("SELECT s FROM tempdb..rowxml");
  EXPECT_EQ("", RsToRowXml(empty));
  EXPECT_EQ("", RsToHeadXml(empty));
  db::Recordset closed;
  EXPECT_EQ("", RsToRowXml(closed));
  EXPECT_EQ("", RsToHeadXml(closed));
}

// The rows' element reads as loadReply reads it from the rows' text (line ends and tabs of values
// as blanks), or is refused as loadReply refuses it.
TEST_F(RowXmlTest, TheRowsElementIsWhatLoadReplyReadsFromTheRows) {
  // The values hold quotes, CR, LF, tab, a control byte, non-ASCII text and an empty string, so
  // the comparison covers escaping and the blanking of line ends as loadReply does it.
  connection.execute(
      "INSERT INTO tempdb..rowxml (s,t,d,m) VALUES ('1900-01-01','a<b & ''c'' \"d\" >',NULL,1), ('x\r\ny','t\tu\nv\rw\x01','2005-8-2',2), ('\r\r\n\n', '单据', NULL, 3), ('', '1900-01-01', NULL, 4)");
  struct Case {
    const char* sql;
    bool reads;
  };
  // Only the full select and the empty set read. The rest are refused: a name with a blank, a name
  // starting with a digit, and a repeated name.
  const Case kCases[] = {
      {"SELECT s,t,d,m FROM tempdb..rowxml ORDER BY m", true}, {"SELECT s,t FROM tempdb..rowxml WHERE 1 = 2", true},
      {"SELECT s AS [a b] FROM tempdb..rowxml", false},        {"SELECT s AS [1a] FROM tempdb..rowxml", false},
      {"SELECT s, t AS s FROM tempdb..rowxml", false},
  };
  for (const Case& c : kCases) {
    XmlDocument expected;
    db::Recordset text = open(c.sql);
    // Each call leaves its set at the end, so the text path and replyRows each open a set of their
    // own.
    const int expectedError = errorNumberOf([&] { loadReply(expected, "<Rows>" + RsToRowXml(text) + "</Rows>"); });
    XmlDocument reply;
    db::Recordset rows = open(c.sql);
    EXPECT_EQ(errorNumberOf([&] { replyRows(reply, "Rows", rows); }), expectedError) << c.sql;
    // Ties the case's flag to what loadReply actually did, so a wrong flag fails the test instead
    // of skipping the XML check.
    EXPECT_EQ(expectedError == 0, c.reads) << c.sql;
    if (c.reads) {
      EXPECT_EQ(reply.xml(), expected.xml()) << c.sql;
      EXPECT_TRUE(rows.eof()) << "the set is left at its end";
    }
  }
}

// A value holding a NUL byte is refused as loadReply refuses it, not cut short at the NUL.
TEST_F(RowXmlTest, TheRowsElementRefusesAValueHoldingANulByte) {
  connection.execute("INSERT INTO tempdb..rowxml (t) VALUES ('x')");
  // The NUL byte is put in through db::ConnectionTestAccount::run on the account's tempdb, using
  // || and char(0).
  db::ConnectionTestAccount::run(db::AccountFiles{account.folder()}.tempdb(),
                                 "UPDATE rowxml SET t = 'a' || char(0) || 'b'");
  XmlDocument expected;
  db::Recordset text = open("SELECT t FROM tempdb..rowxml");
  const int expectedError = errorNumberOf([&] { loadReply(expected, "<Rows>" + RsToRowXml(text) + "</Rows>"); });
  XmlDocument reply;
  db::Recordset rows = open("SELECT t FROM tempdb..rowxml");
  // loadReply must refuse this text. An equal error number then shows that replyRows refuses the
  // value and does not read it cut off at the NUL.
  EXPECT_NE(expectedError, 0);
  EXPECT_EQ(errorNumberOf([&] { replyRows(reply, "Rows", rows); }), expectedError);
}

// Three records make one head element. The Null value becomes an empty attribute and & becomes
// &amp;.
TEST_F(RowXmlTest, HeadHoldsOneAttributePerRecord) {
  connection.execute("INSERT INTO tempdb..rowxml (s,t) VALUES ('blnOne','True'), ('strTwo','x&y'), ('strNone',NULL)");
  db::Recordset rs = open("SELECT s AS strName, t AS strValue FROM tempdb..rowxml");
  EXPECT_EQ("<head blnOne='True' strTwo='x&amp;y' strNone=''/>\r\n", RsToHeadXml(rs));
}

}  // namespace
}  // namespace corvane

/*
 * Tests the unique-name format, the uniqueness of table names made in quick succession, and the
 * table helpers against a CaseAccount's database. The helpers are checked through
 * tempdb..sysobjects for the table and tempdb..ScratchTableBirth for its record. A second
 * connection confirms that a created table is visible beyond the one that made it.
 */
#include "request/TempTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "support/TestLogin.h"

namespace corvane {
namespace {

// In the first case on little-endian machines, bytes 01 02 03 04 give "04030201". The last four
// bytes 00, 09, 0A and 10 give "00", "09", "A" and "10", and 52345.67 loses its point to give
// "5234567". In the second case, 0F 1A FF 05 give "F1AFF05", and 0.5 adds "05".
TEST(TempTables, UniqueNameFormat) {
  // The first three groups read in the machine's byte order.
  const bool little = std::endian::native == std::endian::little;
  struct Case {
    std::array<unsigned char, 16> guid;
    double seconds;
    std::string expected;
  } const cases[] = {
      {{0x01, 0x02, 0x03, 0x04, 0xA0, 0xB0, 0xC0, 0xD0, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x09, 0x0A, 0x10},
       52345.67,
       little ? "G04030201D0C0B0A00F0000000009A105234567" : "G01020304A0B0C0D00000000F0009A105234567"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F, 0x1A, 0xFF, 0x05},
       0.5,
       little ? "GFFFFFFFF78563412F0DEBC9AF1AFF0505" : "GFFFFFFFF123456789ABCDEF0F1AFF0505"},
      {{}, 86399, "G0000000000000000000000000000000086399"},
  };
  for (const Case& c : cases) EXPECT_EQ(uniqueName(c.guid, c.seconds), c.expected);
}

// All 200 names made in a tight loop must differ even where the seconds part repeats, which leaves
// the difference to the GUID bytes.
TEST(TempTables, NamesDifferWithinOneSecond) {
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) names.insert(GetTmpTableName());
  EXPECT_EQ(names.size(), 200u);
  for (const std::string& name : names) EXPECT_EQ(name.rfind("vqtmpG", 0), 0u) << name;
}

class TempTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { connection.open(account.connectString()); }

  // Counts the user tables of that exact name in tempdb.
  long tablesNamed(const std::string& name) {
    db::Recordset rs;
    rs.open("select count(*) as n from tempdb..sysobjects where name = N'" + name + "' and xtype = N'U'", connection);
    return CLng(rs.field("n").value());
  }

  // Counts the scratch-table records of that name, which is how the record made by CreateTmpTable
  // and removed by DropTmpTable is seen.
  long recorded(const std::string& name) {
    db::Recordset rs;
    rs.open("select count(*) as n from tempdb..ScratchTableBirth where cName = N'" + name + "'", connection);
    return CLng(rs.field("n").value());
  }

  CaseAccount account;
  db::Connection connection;
};

TEST_F(TempTablesTest, CreatedTablesAreSharedAndDropped) {
  const std::string name = CreateTmpTable(connection, "(code nvarchar(10), amount money)");
  EXPECT_EQ(name.rfind("vqtmpG", 0), 0u);
  EXPECT_EQ(tablesNamed(name), 1);
  EXPECT_EQ(recorded(name), 1);  // swept once a day old, should its drop never run
  connection.execute("insert into tempdb.." + name + " (code, amount) values ('a', 1.5)");

  // A separate connection reads the row written on the first one, so the table is shared in
  // tempdb.
  db::Connection other;
  other.open(account.connectString());
  db::Recordset rs;
  rs.open("select code from tempdb.." + name, other);
  EXPECT_EQ(CStr(rs.field("code").value()), "a");
  rs.close();
  other.close();

  // Each prefix, in any case, is stripped before the drop, so both the table and its record
  // disappear.
  for (const std::string prefix : {"", "tempdb..", "TEMPDB..", "TempDb.."}) {
    const std::string table = CreateTmpTable(connection, "(x int)");
    DropTmpTable(connection, prefix + table);
    EXPECT_EQ(tablesNamed(table), 0) << prefix;
    EXPECT_EQ(recorded(table), 0) << prefix;
  }
  DropTmpTable(connection, "tempdb.." + name);
  EXPECT_EQ(tablesNamed(name), 0);
  EXPECT_EQ(recorded(name), 0);
}

// None of these raises: a missing table, a prefixed missing table, or a name holding an
// apostrophe.
TEST_F(TempTablesTest, DroppingWhatIsNotThereDoesNothing) {
  EXPECT_NO_THROW(DropTmpTable(connection, "vqtmpNoSuchTable"));
  EXPECT_NO_THROW(DropTmpTable(connection, "tempdb..vqtmpNoSuchTable"));
  EXPECT_NO_THROW(DropTmpTable(connection, "not a name at all'"));
}

// A repeated column and a text without parentheses both make the CREATE fail, and CreateTmpTable
// passes the RuntimeError on.
TEST_F(TempTablesTest, FailedCreateRaises) {
  EXPECT_THROW(CreateTmpTable(connection, "(x int, x int)"), RuntimeError);
  EXPECT_THROW(CreateTmpTable(connection, "no columns"), RuntimeError);
}

// Each GUID is 36 characters inside braces, 38 in all, and two calls differ.
TEST_F(TempTablesTest, NewGuids) {
  const std::string first = GetNewGuid(connection);
  const std::string second = GetNewGuid(connection);
  EXPECT_NE(first, second);
  for (const std::string& guid : {first, second}) {
    ASSERT_EQ(guid.size(), 38u) << guid;
    EXPECT_EQ(guid.front(), '{');
    EXPECT_EQ(guid.back(), '}');
  }
}

}  // namespace
}  // namespace corvane

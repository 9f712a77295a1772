/*
 * Tests the record-set XML format against a database seeded for each test. Most tests open static
 * record sets through the fixture, save them with saveAsXml or the text forms, and compare schema
 * elements, row attributes, or what recordsetFromXml rebuilds. roundTrip passes the saved document
 * through its text and loadXML, so reading sees only what a receiving client would get. Later
 * tests check that differing field lists never share a schema, that the schema follows a table
 * made again under the same query, and that concurrent saves from several threads still give each
 * set its own text.
 */
#include "platform/db/RecordsetXml.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "support/ConnectionTestAccount.h"

namespace corvane::db {
namespace {

// Sample's first row fills every column, with an ampersand, markup and non-ASCII text that must
// survive escaping. Its second row leaves unlisted columns Null and stores it's, since the doubled
// quote is SQL escaping. Bytes holds one binary value and one Null.
const char* const kCompanySql =
    "CREATE TABLE Sample ( id int NOT NULL PRIMARY KEY, strCode varchar(20) NOT NULL, strName nvarchar(50), chrFlag char(2), ntxMemo ntext, intSmall smallint, blnDone bit, dblMoney money, decAmount decimal(18, 2), fltRate float, dtDate datetime, GUID uniqueidentifier);INSERT INTO Sample VALUES (1, 'A&01', '名称 <b>', 'X', '备注', 7, 1, 1234.5678, 99.99, 0.125, '2005-08-02 14:30:05', '{6F9619FF-8B86-D011-B42D-00C04FC964FF}');INSERT INTO Sample (id, strCode, blnDone, dtDate) VALUES (2, 'it''s', 0, '2005-08-02');CREATE TABLE Bytes (id int NOT NULL PRIMARY KEY, data varbinary(10));INSERT INTO Bytes VALUES (1, X'0041FF'), (2, NULL);";

class RecordsetXmlTest : public ::testing::Test {
 protected:
  // Runs before every test, so each test opens a fresh connection to the database the account
  // seeds with kCompanySql.
  void SetUp() override { connection.open(account.connectionString()); }

  // Every test set is opened static; the tests then move back to the first record, count records
  // and move to the last one.
  Recordset openSet(const std::string& sql) {
    Recordset recordset;
    recordset.open(sql, connection, adOpenStatic);
    return recordset;
  }

  // Saves, writes out as text and reads back, as a client that receives the text would.
  static Recordset roundTrip(const Recordset& recordset) {
    XmlDocument saved;
    saveAsXml(recordset, saved);
    XmlDocument received;
    // EXPECT rather than ASSERT, because gtest's fatal assertions compile only in functions
    // returning void. On a parse failure the saved text is printed, and reading goes on with
    // whatever received holds.
    EXPECT_TRUE(received.loadXML(saved.xml())) << saved.xml();
    return recordsetFromXml(received.documentElement());
  }

  // Takes non-const references because it moves both cursors, and leaves them past their last
  // records. The ASSERT on field count stops the test before field(index) could run past actual's
  // columns.
  static void expectSameRecordsets(Recordset& expected, Recordset& actual) {
    ASSERT_EQ(actual.fieldCount(), expected.fieldCount());
    for (int index = 0; index < expected.fieldCount(); ++index) {
      const Field& want = expected.field(index);
      const Field& got = actual.field(index);
      EXPECT_EQ(got.name(), want.name());
      EXPECT_EQ(got.type(), want.type()) << want.name();
      EXPECT_EQ(got.definedSize(), want.definedSize()) << want.name();
      EXPECT_EQ(got.precision(), want.precision()) << want.name();
      EXPECT_EQ(got.isNullable(), want.isNullable()) << want.name();
    }
    // Asserted first so that walking both sets in step, driven by expected's eof alone, cannot run
    // actual past its end.
    ASSERT_EQ(actual.recordCount(), expected.recordCount());
    // One-based record number, used only in failure messages.
    int record = 1;
    for (expected.moveFirst(), actual.moveFirst(); !expected.eof(); expected.moveNext(), actual.moveNext(), ++record) {
      for (int index = 0; index < expected.fieldCount(); ++index) {
        EXPECT_EQ(actual.field(index).value(), expected.field(index).value())
            << expected.field(index).name() << " of record " << record;
      }
    }
  }

  // Declared before connection, so the account exists when SetUp reads its connection string.
  ConnectionTestAccount account{kCompanySql, "", ""};
  Connection connection;
};

TEST_F(RecordsetXmlTest, WritesTheSchemaOfEveryColumn) {
  // Cases are listed in SELECT * column order, so case k must be the AttributeType with rs:number
  // k+1. NOT NULL columns carry rs:maybenull='false' inside s:datatype; nullable ones carry
  // rs:nullable on the AttributeType.
  struct Case {
    const char* name;
    const char* attributeType;  // attributes of s:AttributeType after name, as written
    const char* datatype;       // the s:datatype element
  };
  static const Case cases[] = {
      {"id", "rs:number='1' rs:writeunknown='true'",
       "<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>"},
      {"strCode", "rs:number='2' rs:writeunknown='true'",
       "<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='20' rs:maybenull='false'/>"},
      {"strName", "rs:number='3' rs:nullable='true' rs:writeunknown='true'",
       "<s:datatype dt:type='string' dt:maxLength='50'/>"},
      {"chrFlag", "rs:number='4' rs:nullable='true' rs:writeunknown='true'",
       "<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='2' rs:fixedlength='true'/>"},
      {"ntxMemo", "rs:number='5' rs:nullable='true' rs:maydefer='true' rs:writeunknown='true'",
       "<s:datatype dt:type='string' dt:maxLength='1073741823' rs:long='true'/>"},
      {"intSmall", "rs:number='6' rs:nullable='true' rs:writeunknown='true'",
       "<s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'/>"},
      {"blnDone", "rs:number='7' rs:nullable='true' rs:writeunknown='true'",
       "<s:datatype dt:type='boolean' dt:maxLength='2' rs:fixedlength='true'/>"},
      {"dblMoney", "rs:number='8' rs:nullable='true' rs:writeunknown='true'",
       "<s:datatype dt:type='number' rs:dbtype='currency' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'/>"},
      {"decAmount", "rs:number='9' rs:nullable='true' rs:writeunknown='true'",
       "<s:datatype dt:type='number' rs:dbtype='numeric' dt:maxLength='19' rs:scale='2' rs:precision='18' "
       "rs:fixedlength='true'/>"},
      {"fltRate", "rs:number='10' rs:nullable='true' rs:writeunknown='true'",
       "<s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true'/>"},
      {"dtDate", "rs:number='11' rs:nullable='true' rs:writeunknown='true'",
       "<s:datatype dt:type='dateTime' rs:dbtype='timestamp' dt:maxLength='16' rs:scale='3' rs:precision='23' "
       "rs:fixedlength='true'/>"},
      {"GUID", "rs:number='12' rs:nullable='true' rs:writeunknown='true'",
       "<s:datatype dt:type='uuid' dt:maxLength='16' rs:fixedlength='true'/>"},
  };
  XmlDocument document;
  saveAsXml(openSet("SELECT * FROM Sample ORDER BY id"), document);
  const std::string text = document.xml();
  // The namespace declarations and the opening s:Schema and s:ElementType elements must lead the
  // text in exactly this order.
  EXPECT_TRUE(
      text.starts_with("<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" "
                       "xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\" "
                       "xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">"
                       "<s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\" content=\"eltOnly\">"))
      << text;
  // selectNodes returns the AttributeType elements in document order, which lets index pair them
  // with cases.
  const auto columns = document.selectNodes("xml/s:Schema/s:ElementType/s:AttributeType");
  ASSERT_EQ(columns.size(), std::size(cases));
  for (std::size_t index = 0; index < columns.size(); ++index) {
    std::string expected = std::string("<s:AttributeType name='") + cases[index].name + "' " +
                           cases[index].attributeType + ">" + cases[index].datatype + "</s:AttributeType>";
    // Cases are written with single quotes for readability; xml() writes double quotes, so they
    // are swapped before comparing.
    std::replace(expected.begin(), expected.end(), '\'', '"');
    EXPECT_EQ(columns[index].xml(), expected);
  }
  EXPECT_TRUE(document.selectSingleNode("xml/s:Schema/s:ElementType/s:extends[@type='rs:rowbase']"));
}

TEST_F(RecordsetXmlTest, WritesOneRowPerRecordWithNullColumnsLeftOut) {
  Recordset recordset = openSet("SELECT * FROM Sample ORDER BY id");
  // Moving away from the first record shows that saving writes from the start and restores the
  // cursor afterwards.
  recordset.moveLast();
  XmlDocument document;
  saveAsXml(recordset, document);
  EXPECT_EQ(recordset.field("id").value(), Variant::longValue(2)) << "saving keeps the position";
  const auto rows = document.selectNodes("xml/rs:data/z:row");
  ASSERT_EQ(rows.size(), 2u);
  // Values as the attributes hold them after unescaping. Bits are True and False, datetimes use
  // the T separator, and money is written as 1234.5678.
  const std::vector<std::pair<std::string_view, std::string_view>> first = {
      {"id", "1"},
      {"strCode", "A&01"},
      {"strName", "名称 <b>"},
      {"chrFlag", "X"},
      {"ntxMemo", "备注"},
      {"intSmall", "7"},
      {"blnDone", "True"},
      {"dblMoney", "1234.5678"},
      {"decAmount", "99.99"},
      {"fltRate", "0.125"},
      {"dtDate", "2005-08-02T14:30:05"},
      {"GUID", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
  };
  EXPECT_EQ(rows[0].attributes(), first);
  // Only four attributes: the eight Null columns of record 2 are left out, and a date-only value
  // still gets T00:00:00.
  const std::vector<std::pair<std::string_view, std::string_view>> second = {
      {"id", "2"}, {"strCode", "it's"}, {"blnDone", "False"}, {"dtDate", "2005-08-02T00:00:00"}};
  EXPECT_EQ(rows[1].attributes(), second);
}

TEST_F(RecordsetXmlTest, TheSavedTextsAreTheTextsOfTheSavedDocument) {
  // Covers a full set, an empty set with only a schema, and names that are not XML names together
  // with an unnamed expression column.
  for (const char* sql : {"SELECT * FROM Sample ORDER BY id", "SELECT * FROM Sample WHERE 1 = 2",
                          "SELECT id AS [a b], id AS [1st], strName, id * 2 FROM Sample ORDER BY id"}) {
    const Recordset recordset = openSet(sql);
    XmlDocument document;
    saveAsXml(recordset, document);
    EXPECT_EQ(saveAsXmlText(recordset), document.documentElement().xml()) << sql;
    std::string rows;
    for (const XmlNode& row : document.selectNodes("xml/rs:data/z:row")) rows += row.xml();
    EXPECT_EQ(saveRowsAsXmlText(recordset), rows) << sql;
  }
}

// Texts given for the first row are set on its element as setAttribute sets them: over a value
// in its place, added last for a Null column, the last of a name winning.
TEST_F(RecordsetXmlTest, TextsGivenForTheFirstRowAreSetOnItsElement) {
  // Includes a name that is no column (added), an override of a filled value (id), and strName
  // given twice, so the last value must win.
  const std::vector<ColumnText> given{
      {"strName", "新 <名> & \"x\""}, {"added", "1"}, {"id", "9"}, {"strName", "again"}};
  // With DESC, the first row is record 2, where strName is Null. The given strName is then added
  // after the row's attributes instead of replacing a value.
  for (const char* sql : {"SELECT * FROM Sample ORDER BY id", "SELECT * FROM Sample ORDER BY id DESC"}) {
    const Recordset recordset = openSet(sql);
    XmlDocument expected;
    saveAsXml(recordset, expected);
    XmlNode first = expected.selectSingleNode("xml/rs:data/z:row");
    // The expected document is built by applying setAttribute in the same order on a plain save;
    // the overload taking firstRow must match it exactly.
    for (const ColumnText& each : given) {
      const std::string name(each.name);
      first.setAttribute(name, each.text);
    }
    XmlDocument saved;
    saveAsXml(recordset, saved, given);
    EXPECT_EQ(saved.documentElement().xml(), expected.xml()) << sql;
    EXPECT_EQ(saveAsXmlText(recordset, given), expected.xml()) << sql;
  }
}

// Fields that differ only in what the schema tells of them (type, size, nullability, the base
// table, the letters of the name) give each set its own schema, whatever was saved before.
TEST_F(RecordsetXmlTest, EachListOfFieldsGetsItsOwnSchema) {
  struct Case {
    const char* sql;
    const char* attributeType;
  };
  // Each case differs from another only in a schema detail. The CAST column has no base table, so
  // no rs:writeunknown; n and N differ in case; the others differ in type, size or nullability. A
  // schema reused across these would show up as a wrong element.
  static const Case kCases[] = {
      {"SELECT intSmall AS n FROM Sample",
       "<s:AttributeType name='n' rs:number='1' rs:nullable='true' rs:writeunknown='true'>"
       "<s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'/></s:AttributeType>"},
      {"SELECT CAST(7 AS smallint) AS n",
       "<s:AttributeType name='n' rs:number='1' rs:nullable='true'>"
       "<s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'/></s:AttributeType>"},
      {"SELECT intSmall AS N FROM Sample",
       "<s:AttributeType name='N' rs:number='1' rs:nullable='true' rs:writeunknown='true'>"
       "<s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'/></s:AttributeType>"},
      {"SELECT id AS n FROM Sample",
       "<s:AttributeType name='n' rs:number='1' rs:writeunknown='true'><s:datatype dt:type='int' dt:maxLength='4' "
       "rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/></s:AttributeType>"},
      {"SELECT strCode AS n FROM Sample",
       "<s:AttributeType name='n' rs:number='1' rs:writeunknown='true'><s:datatype dt:type='string' "
       "rs:dbtype='str' dt:maxLength='20' rs:maybenull='false'/></s:AttributeType>"},
      {"SELECT chrFlag AS n FROM Sample",
       "<s:AttributeType name='n' rs:number='1' rs:nullable='true' rs:writeunknown='true'><s:datatype "
       "dt:type='string' rs:dbtype='str' dt:maxLength='2' rs:fixedlength='true'/></s:AttributeType>"},
  };
  // A second pass reruns every case after all of them were saved once, so schemas kept from the
  // first pass must not be reused.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : kCases) {
      XmlDocument document;
      saveAsXml(openSet(c.sql), document);
      std::string expected = c.attributeType;
      std::replace(expected.begin(), expected.end(), '\'', '"');
      EXPECT_EQ(document.selectSingleNode("xml/s:Schema/s:ElementType/s:AttributeType").xml(), expected) << c.sql;
    }
  }
}

// A kept statement's columns are described again once its table is made again; the schema of a
// set read after that follows the new columns, though the query and the connection are the same.
TEST_F(RecordsetXmlTest, SchemaFollowsATableMadeAgain) {
  static const char* const kDatatypes[][2] = {
      {"varchar(10)", "<s:datatype dt:type=\"string\" rs:dbtype=\"str\" dt:maxLength=\"10\"/>"},
      {"int", "<s:datatype dt:type=\"int\" dt:maxLength=\"4\" rs:precision=\"10\" rs:fixedlength=\"true\"/>"},
      {"nvarchar(30)", "<s:datatype dt:type=\"string\" dt:maxLength=\"30\"/>"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& [declaration, datatype] : kDatatypes) {
      // Same table name and same query on every save; only the column's declaration changes.
      connection.execute(std::string("DROP TABLE IF EXISTS Remade; CREATE TABLE Remade (x ") + declaration + ")");
      // The set is saved while it is still open, right after the table was made again, so its
      // datatype must come from the new columns.
      const std::string text = saveAsXmlText(openSet("SELECT x FROM Remade"));
      EXPECT_NE(text.find(datatype), std::string::npos) << declaration << ": " << text;
    }
  }
}

// Threads that save at once, among them more lists of fields than the schemas kept, each get
// their own set's text.
TEST_F(RecordsetXmlTest, SetsSavedFromSeveralThreadsAtOnceKeepTheirOwnText) {
  constexpr int kSets = 300;
  std::vector<Recordset> sets;
  std::vector<std::string> texts;
  // Each set aliases id under its own name, so each has a distinct field list. Its reference text
  // is taken here, on one thread, before any concurrency.
  for (int set = 0; set < kSets; ++set) {
    const std::string name = "c" + std::to_string(set);
    sets.push_back(openSet("SELECT id AS " + name + ", strName FROM Sample ORDER BY id"));
    texts.push_back(saveAsXmlText(sets.back()));
    ASSERT_NE(texts.back().find("<s:AttributeType name=\"" + name + "\""), std::string::npos) << texts.back();
  }
  // One counter per thread, and each thread writes only its own slot, so the counters need no
  // locking.
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t thread = 0; thread < mismatches.size(); ++thread) {
    threads.emplace_back([&, thread] {
      for (int step = 0; step < 3 * kSets; ++step) {
        // Since 7 and 300 share no factor, each thread visits all 300 sets once per 300 steps, so
        // each set three times in all. The thread's offset spreads the threads out: thread 1 at
        // step 2 saves set (14 + 31) % 300 = 45.
        const auto set = static_cast<std::size_t>((step * 7 + static_cast<int>(thread) * 31) % kSets);
        if (saveAsXmlText(sets[set]) != texts[set]) ++mismatches[thread];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Comparing whole vectors shows which thread got a wrong text.
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

TEST_F(RecordsetXmlTest, ReadsBackWhatItWrote) {
  Recordset saved = openSet("SELECT * FROM Sample ORDER BY id");
  Recordset loaded = roundTrip(saved);
  // recordsetFromXml leaves the set at its first record, which is id 1.
  EXPECT_EQ(loaded.field("id").value(), Variant::longValue(1));
  expectSameRecordsets(saved, loaded);
  loaded.moveFirst();
  loaded.moveNext();
  // Record 2 had no strName attribute, and it reads back as Null.
  EXPECT_TRUE(loaded.field("strName").value().isNull());
}

TEST_F(RecordsetXmlTest, WritesBytesInHexAndReadsThemBack) {
  Recordset saved = openSet("SELECT * FROM Bytes ORDER BY id");
  ASSERT_EQ(saved.field("data").type(), adVarBinary);
  XmlDocument document;
  saveAsXml(saved, document);
  // Binary values are written as lowercase hex, two digits per byte. The Null row leaves data out,
  // and the element name follows rowElement.
  EXPECT_EQ(saveRowsAsXmlText(saved), "<z:row id=\"1\" data=\"0041ff\"/><z:row id=\"2\"/>");
  EXPECT_EQ(saveRowsAsXmlText(saved, "row"), "<row id=\"1\" data=\"0041ff\"/><row id=\"2\"/>");
  Recordset loaded = roundTrip(saved);
  expectSameRecordsets(saved, loaded);
}

TEST_F(RecordsetXmlTest, KeepsAnEmptyResultsColumns) {
  Recordset saved = openSet("SELECT * FROM Sample WHERE 1 = 2");
  Recordset loaded = roundTrip(saved);
  expectSameRecordsets(saved, loaded);
  // With no z:row, the loaded set is empty, so it is at both bof and eof while keeping every
  // column.
  EXPECT_TRUE(loaded.eof() && loaded.bof());
}

TEST_F(RecordsetXmlTest, NamesThatAreNoXmlNamesStillGiveALoadableDocument) {
  Recordset saved = openSet(
      "SELECT id AS [a b], id AS [1st], strCode AS c1, strCode AS [单据 编号], id AS 单据编号, id AS ID, id AS [id], id AS [xmlns], id AS [rs:x], id * 2 FROM Sample ORDER BY id");
  XmlDocument document;
  saveAsXml(saved, document);
  const auto row = document.selectSingleNode("xml/rs:data/z:row");
  ASSERT_TRUE(row);
  std::vector<std::string> names;
  for (const auto& [name, value] : row.attributes()) names.emplace_back(name);
  // Column k's name, when unusable, becomes c plus k. 1st (column 1) would be c1, which the real
  // c1 in column 2 already holds, so it gets c1_. ID and id are kept as distinct names; xmlns,
  // rs:x, the spaced names and the unnamed column are replaced.
  const std::vector<std::string> expected = {"c0", "c1_", "c1", "c3", "单据编号", "ID", "id", "c7", "c8", "c9"};
  EXPECT_EQ(names, expected);
  Recordset loaded = roundTrip(saved);
  expectSameRecordsets(saved, loaded);
  // Reading back restores the query's own names, not the written attribute names.
  EXPECT_EQ(loaded.field(0).name(), "a b");
  EXPECT_EQ(loaded.field(3).name(), "单据 编号");
}

TEST_F(RecordsetXmlTest, ReadsADocumentWrittenElsewhere) {
  XmlDocument document;
  // Written by hand: it carries extra schema attributes, datatypes without sizes, a column with no
  // s:datatype (cNote), a row attribute not in the schema (other), a non-numeric i4 value, an
  // unpadded date and a lowercase boolean.
  ASSERT_TRUE(document.loadXML(
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
      " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
      "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly' rs:updatable='true'>"
      "<s:AttributeType name='strCode' rs:number='1' rs:basetable='T' rs:basecolumn='strCode'>"
      "<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='20' rs:maybenull='false'/></s:AttributeType>"
      "<s:AttributeType name='iAmount' rs:number='2' rs:nullable='true'>"
      "<s:datatype dt:type='number' rs:dbtype='currency' dt:maxLength='8'/></s:AttributeType>"
      "<s:AttributeType name='blnEnd' rs:number='3'><s:datatype dt:type='boolean'/></s:AttributeType>"
      "<s:AttributeType name='dDate' rs:number='4'><s:datatype dt:type='dateTime'/></s:AttributeType>"
      "<s:AttributeType name='iNum' rs:number='5'><s:datatype dt:type='i4'/></s:AttributeType>"
      "<s:AttributeType name='cNote' rs:number='6'/>"
      "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>"
      "<rs:data><z:row strCode='01' iAmount='12.5' blnEnd='true' dDate='2005-8-2' iNum='x' cNote='n' other='1'/>"
      "<z:row strCode='02'/></rs:data></xml>"));
  Recordset loaded = recordsetFromXml(document.documentElement());
  struct Case {
    const char* name;
    DataType type;
    Variant first;
  };
  const Case cases[] = {
      {"strCode", adVarChar, Variant("01")},
      {"iAmount", adCurrency, Variant(Currency::fromScaled(125000))},
      {"blnEnd", adBoolean, Variant::boolean(true)},
      {"dDate", adDBTimeStamp, Variant(DateTime{2005, 8, 2})},
      {"iNum", adInteger, Variant("x")},
      {"cNote", adVarWChar, Variant("n")},
  };
  // Six fields come from the schema; the row's extra attribute other adds none.
  ASSERT_EQ(loaded.fieldCount(), 6);
  EXPECT_EQ(loaded.recordCount(), 2);
  for (const Case& c : cases) {
    EXPECT_EQ(loaded.field(c.name).type(), c.type) << c.name;
    EXPECT_EQ(loaded.field(c.name).value(), c.first) << c.name;
  }
  loaded.moveNext();
  // Record 2 has only strCode, so iAmount reads as Null.
  EXPECT_TRUE(loaded.field("iAmount").value().isNull());
}

TEST_F(RecordsetXmlTest, RefusesADocumentWithoutColumns) {
  // One document has no s:Schema at all; the other has a schema whose element type lists no
  // AttributeType.
  for (const char* text : {"<xml><rs:data><z:row a='1'/></rs:data></xml>",
                           "<xml><s:Schema><s:ElementType name='row'/></s:Schema></xml>"}) {
    XmlDocument document;
    ASSERT_TRUE(document.loadXML(text)) << text;
    // If nothing is thrown, ADD_FAILURE records it. An exception of another type escapes the catch
    // and fails the test.
    try {
      recordsetFromXml(document.documentElement());
      ADD_FAILURE() << text;
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), errnum::kDbUnspecified);
    }
  }
}

}  // namespace
}  // namespace corvane::db

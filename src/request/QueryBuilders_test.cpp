/*
 * Tests the row-rights and query-text builders against a case account's database. Row rights come
 * from a service that each test supplies through a TestHost factory, either a scripted one that
 * logs its calls or the embedded createRowRight. The tests check when a service is created, asked
 * and replaced, and how an answer from rights is cached per request and user. They also check the
 * filtered source texts, option reads and item tables, and the WHERE clause built from XML
 * condition rows, including hostile values and field names.
 */
#include "request/QueryBuilders.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "request/RequestHost.h"
#include "request/SqlText.h"
#include "support/TestHost.h"
#include "support/TestLogin.h"

namespace corvane {
namespace {

// A service that answers from a script and records how it was asked.
struct ScriptedRowRight final : RowRight {
  // Called with the object the service is asked about; what it returns, or raises, is the
  // service's answer.
  std::string (*answer)(const std::string& object);
  // Optional log shared with the test; null turns logging off.
  std::vector<std::string>* calls;

  ScriptedRowRight(std::string (*answerFor)(const std::string&), std::vector<std::string>* log)
      : answer(answerFor), calls(log) {}
  // Logs one "init" line per service object, so a test counts how many services were created from
  // the connect string and user it sees.
  void init(const std::string& connectString, const std::string& userId) override {
    if (calls) calls->push_back("init " + connectString + " " + userId);
  }
  // Joins the keys with literal bars, so an empty key shows as nothing between them, for example
  // "ask person||".
  std::string GetAuthString(const std::string& object, const std::string& a2, const std::string& a3) override {
    if (calls) calls->push_back("ask " + object + "|" + a2 + "|" + a3);
    return answer(object);
  }
};

// Each call of the returned factory makes a new service with the same script and log, captured by
// value; the log must outlive every use of the factory.
RowRightFactory scripted(std::string (*answerFor)(const std::string&), std::vector<std::string>* log = nullptr) {
  return [=] { return std::make_unique<ScriptedRowRight>(answerFor, log); };
}

// Stands for a rights service that cannot answer, raising a timeout error.
std::string failing(const std::string&) { throw RuntimeError(errnum::kDbTimeout, "the rights database is busy"); }
// Returns the same text the builders return when a user may see nothing.
std::string nothingAllowed(const std::string&) { return "1=2"; }

class QueryBuildersTest : public ::testing::Test {
 protected:
  // Every fixture test reads and writes through this one connection on the case account.
  void SetUp() override { connection.open(account.connectString()); }

  // Reads the first column of every row as text, after FixSqlText. A null becomes "<null>", so a
  // single null row differs from an empty result.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> values;
    db::Recordset rs;
    rs.open(FixSqlText(sql), connection);
    for (; !rs.eof(); rs.moveNext()) values.push_back(nullToText(rs.field(0).value()));
    return values;
  }
  static std::string nullToText(const Variant& v) { return v.isNull() ? "<null>" : CStr(v); }

  CaseAccount account;
  db::Connection connection;
};

TEST_F(QueryBuildersTest, RowAuthAsksTheServiceAsTheKeysSay) {
  struct Case {
    std::string a2, a3, asked;
  } const cases[] = {
      {"", "", "ask person||"},
      {"", "x", "ask person||"},  // a third key without a second is not passed
      {"KX01", "", "ask person|KX01|"},
      {"KX01", "x", "ask person|KX01|x"},
  };
  // The host is shared by all cases, but each case sets a fresh factory and log.
  TestHost host;
  TestLogin login = clerkLogin(account);
  login.testHost = &host;
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    // The lambda captures nothing, so it converts to the function pointer scripted takes.
    host.rowRights = scripted([](const std::string&) { return std::string("'0003'"); }, &calls);
    GetRowAuth(login, "person", c.a2, c.a3);
    // Outside a request scope each call makes its own service: one init with the login's connect
    // string and user "clerk", then one ask.
    const std::vector<std::string> expected = {"init " + login.connect + " clerk", c.asked};
    EXPECT_EQ(calls, expected) << c.a2 << "/" << c.a3;
  }
}

// Inside a request one service answers every question of the user; a service that failed is
// replaced at the next question.
TEST_F(QueryBuildersTest, RowAuthAsksOneServicePerRequest) {
  TestHost host;
  TestLogin login = clerkLogin(account);
  login.testHost = &host;
  std::vector<std::string> calls;
  // Static so that the captureless lambda below can read it and still convert to a function
  // pointer.
  static bool fail = false;
  host.rowRights =
      scripted([](const std::string& object) { return fail ? failing(object) : "'" + object + "'"; }, &calls);
  {
    // Inside this scope the service created for the first question is asked again, until it fails.
    const RequestHostScope request(host);
    EXPECT_EQ(GetRowAuth(login, "person"), "'person'");
    EXPECT_EQ(GetRowAuth(login, "department"), "'department'");
    fail = true;
    // The failure is answered with "1=2", and the failed service is dropped: the next question
    // starts with a new init.
    EXPECT_EQ(GetRowAuth(login, "user"), "1=2");
    fail = false;
    EXPECT_EQ(GetRowAuth(login, "fitem"), "'fitem'");
  }
  // Outside the scope the call gets a service of its own again.
  EXPECT_EQ(GetRowAuth(login, "djmb"), "'djmb'");
  const std::string init = "init " + login.connect + " clerk";
  // Three inits in all: one at the first question, one after the failure and one outside the
  // request.
  const std::vector<std::string> expected = {init,          "ask person||", "ask department||", "ask user||", init,
                                             "ask fitem||", init,           "ask djmb||"};
  EXPECT_EQ(calls, expected);
}

// An answer derived from the user's rights is read once per request, user and key: again for
// another user and in a later request, at every call outside a request, and again after a read
// that raised.
TEST_F(QueryBuildersTest, DerivedAnswersAreReadOncePerRequestAndUser) {
  TestHost host;
  TestLogin clerk = clerkLogin(account);
  clerk.testHost = &host;
  TestLogin other = clerkLogin(account);
  other.userId = "clerk2";
  other.testHost = &host;
  int reads = 0;
  // Each read returns a new number, so the expected texts show which calls read and which were
  // answered from the cache.
  const auto read = [&reads] { return "read " + std::to_string(++reads); };
  const auto raising = []() -> std::string { throw RuntimeError(errnum::kDbTimeout, "the account is busy"); };
  {
    const RequestHostScope request(host);
    EXPECT_EQ(derivedFromRights(clerk, "types", read), "read 1");
    EXPECT_EQ(derivedFromRights(clerk, "types", read), "read 1");
    EXPECT_EQ(derivedFromRights(clerk, "other types", read), "read 2");
    // The raising read leaves nothing cached, so the next call under the same key reads again and
    // gives "read 3".
    EXPECT_THROW(derivedFromRights(clerk, "raising", raising), RuntimeError);
    EXPECT_EQ(derivedFromRights(clerk, "raising", read), "read 3");
    // Another user's question under the same key is read anew.
    EXPECT_EQ(derivedFromRights(other, "types", read), "read 4");
    // After the other user's read the clerk's earlier answer is read again, so a change of user
    // drops what was cached.
    EXPECT_EQ(derivedFromRights(clerk, "types", read), "read 5");
  }
  {
    const RequestHostScope request(host);
    // A new request starts with nothing cached.
    EXPECT_EQ(derivedFromRights(clerk, "types", read), "read 6");
  }
  // Outside any request nothing is cached: both calls read.
  EXPECT_EQ(derivedFromRights(clerk, "types", read), "read 7");
  EXPECT_EQ(derivedFromRights(clerk, "types", read), "read 8");
}

TEST_F(QueryBuildersTest, RowAuthAnswersByUserAndService) {
  struct Case {
    const char* what;
    bool admin;
    RowRightFactory service;
    std::string expected;
  } const cases[] = {
      {"administrator, never asked", true, scripted(failing), ""},
      {"blank answer means no restriction", false, scripted([](const std::string&) { return std::string("   "); }), ""},
      {"a failing service allows nothing", false, scripted(failing), "1=2"},
      {"a service that cannot be created allows nothing", false,
       []() -> std::unique_ptr<RowRight> { throw std::bad_alloc(); }, "1=2"},
      {"the embedded service", false, createRowRight, "'02','0301'"},
  };
  for (const Case& c : cases) {
    TestHost host;
    host.rowRights = c.service;
    TestLogin login = clerkLogin(account);
    login.admin = c.admin;
    login.testHost = &host;
    EXPECT_EQ(GetRowAuth(login, "department"), c.expected) << c.what;
  }
}

// No TestHost here; an account that cannot be opened still yields "1=2" rather than an error.
TEST_F(QueryBuildersTest, RowAuthFailsClosedWhenTheAccountCannotBeReached) {
  TestLogin login = clerkLogin(account);
  login.connect = "Data Source=/nonexistent/corvane-account";
  EXPECT_EQ(GetRowAuth(login, "department"), "1=2");
}

// Rights read on the request's connection fail closed too: a connection that cannot read the
// grants allows nothing.
TEST_F(QueryBuildersTest, RowAuthFailsClosedWhenTheRequestsConnectionCannotReadTheGrants) {
  TestLogin login = clerkLogin(account);
  // Names this connection as the request's, so the rights are read on it and see its uncommitted
  // changes.
  const db::RequestConnectionScope request(connection, login.connect);
  connection.beginTrans();
  // The grants table vanishes only inside the transaction; the rollback brings it back, and the
  // next call reads the grants again.
  connection.execute("drop table RowRightObject");
  EXPECT_EQ(GetRowAuth(login, "department"), "1=2");
  connection.rollbackTrans();
  EXPECT_EQ(GetRowAuth(login, "department"), "'02','0301'");
}

TEST_F(QueryBuildersTest, AuthSourceTexts) {
  struct Case {
    const char* what;
    TestLogin login;
    RowRightFactory service;
    bool alias;
    std::string expected;
  } const cases[] = {
      {"administrator", adminLogin(account), createRowRight, true, "KX_LoanVouch"},
      {"clerk, aliased", clerkLogin(account), createRowRight, true,
       "(Select * From KX_LoanVouch Where  strDepartID IN ('02','0301') And  strLoanID IN ('0003','0004','0005') And  Isnull(strItemID ,N'') IN (Select N'' Union Select 'P2601' Union Select 'P2602' Union Select 'P2603') And  strPersonID IN ('李晓燕') ) As KX_LoanVouch"},
      {"nothing allowed, without alias", clerkLogin(account), scripted(nothingAllowed), false,
       "(Select * From KX_LoanVouch Where  strDepartID IN (N'') And  strLoanID IN (N'') And  Isnull(strItemID ,N'') IN (Select N'' Union Select N'') And  strPersonID IN ('') ) "},
  };
  for (const Case& c : cases) {
    TestHost host;
    host.rowRights = c.service;
    TestLogin login = c.login;
    login.testHost = &host;
    EXPECT_EQ(GetAuthSource(login, "KX_LoanVouch", c.alias), c.expected) << c.what;
  }
}

// Callers hold the alias flag as the text "True" or "False"; a text must not read as true.
template <class Flag>
constexpr bool kTakesAliasFlag = requires(const LoginContext& login, Flag flag) {
  // True only if GetAuthSource can be called with a flag of this type.
  GetAuthSource(login, "KX_LoanVouch", flag);
};
static_assert(kTakesAliasFlag<bool>);
// Fails the build if a text flag is accepted, since a pointer would otherwise convert to true.
static_assert(!kTakesAliasFlag<const char*>);

// Loans across departments, borrowers, items and operators (the demo's own loans left aside): the clerk may see the
// finance department and the East China sales group, the persons 0003 to 0005, the items of class 01 and his own
// vouchers.
TEST_F(QueryBuildersTest, ClerksRightsNarrowTheLoans) {
  // Traced against the clerk's grants: L1 and L2 pass; L3 has department 04, L4 loan 0009 and L5
  // item C01, all outside the lists; L6 was entered by another operator.
  connection.execute(
      "insert into KX_LoanVouch (GUID, strTypeCode, strVouchID, strDepartID, strLoanID, strItemClassID, strItemID, strPersonID) values ('{A1}', '301', 'L1', '02', '0003', null, null, '李晓燕'),('{A2}', '301', 'L2', '0301', '0005', '01', 'P2601', '李晓燕'),('{A3}', '301', 'L3', '04', '0003', null, null, '李晓燕'),('{A4}', '301', 'L4', '02', '0009', null, null, '李晓燕'),('{A5}', '301', 'L5', '02', '0004', '02', 'C01', '李晓燕'),('{A6}', '301', 'L6', '02', '0004', null, null, '周建国')");
  struct Case {
    const char* what;
    TestLogin login;
    RowRightFactory service;
    std::vector<std::string> expected;
  } const cases[] = {
      {"administrator", adminLogin(account), createRowRight, {"L1", "L2", "L3", "L4", "L5", "L6"}},
      {"clerk", clerkLogin(account), createRowRight, {"L1", "L2"}},
      {"service down", clerkLogin(account), scripted(failing), {}},
  };
  for (const Case& c : cases) {
    TestHost host;
    host.rowRights = c.service;
    TestLogin login = c.login;
    login.testHost = &host;
    // The aliased source keeps the table's name, so the query qualifies columns with it.
    EXPECT_EQ(column("select KX_LoanVouch.strVouchID from " + GetAuthSource(login, "KX_LoanVouch", true) +
                     " where KX_LoanVouch.strVouchID like 'L%' order by KX_LoanVouch.strVouchID"),
              c.expected)
        << c.what;
    // The unaliased source takes the alias "v" from the caller; both forms must return the same
    // rows.
    EXPECT_EQ(column("select v.strVouchID from " + GetAuthSource(login, "KX_LoanVouch", false) +
                     " v where v.strVouchID like 'L%' order by v.strVouchID"),
              c.expected)
        << c.what << " without alias";
  }
}

TEST_F(QueryBuildersTest, AccInfoReadsValueThenDefault) {
  // One option has a null value and a default; the other has neither.
  connection.execute(
      "insert into AccInformation (cSysID, cID, cName, cType, cValue, cDefault) values ('GL', '901', 'optDefaulted', 'String', null, 'fallback'),('GL', '902', 'optUnset', 'String', null, null)");
  struct Case {
    std::string name, sysid, expected;
  } const cases[] = {
      {"strIOLevel", "", "122"},   {"strIOLevel", "KX", "122"},      {"strIOLevel", "GL", ""},
      {"STRIOLEVEL", "kx", "122"}, {"optDefaulted", "", "fallback"}, {"optUnset", "GL", ""},
      {"noSuchOption", "", ""},    {"O'Brien", "K'X", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetAccInfo(c.name, connection, c.sysid), c.expected) << c.name << "/" << c.sysid;
  }
}

TEST_F(QueryBuildersTest, ItemTableTexts) {
  struct Case {
    std::string itemClass, expected;
  } const cases[] = {
      {"ch", "(select N'ch' as citem_class,cinvcode as citemcode,cinvname as citemname from inventory)fitems"},
      {"02", "(select N'02' as citem_class,citemcode,citemname from fitemss02)fitems"},
      {"",
       "((select N'01' as citem_class,citemcode,citemname from fitemss01)union all (select N'02' as citem_class,citemcode,citemname from fitemss02)union all (select N'ch' as citem_class,cinvcode as citemcode,cinvname as citemname from inventory))fitems"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetItemTableSql(c.itemClass, connection), c.expected) << c.itemClass;
  }
}

TEST_F(QueryBuildersTest, ItemTablesQueryTheItems) {
  // Ordering by class then code gives the class 01 items first, then 02, then the inventory.
  EXPECT_EQ(column("select citemcode from " + GetItemTableSql("", connection) + " order by citem_class, citemcode"),
            (std::vector<std::string>{"P2601", "P2602", "P2603", "C01", "C02", "A001", "A002"}));
  EXPECT_EQ(column("select citemname from " + GetItemTableSql("02", connection) + " order by citemcode"),
            (std::vector<std::string>{"生产一车间", "装配车间"}));

  // With no classes listed, the text is a single all-null row, so a query on citemcode still has
  // its column and returns one null.
  connection.execute("delete from fitem");
  EXPECT_EQ(GetItemTableSql("", connection), "(select null as citem_class,null as citemcode,null as citemname)fitems");
  EXPECT_EQ(column("select citemcode from " + GetItemTableSql("", connection)), (std::vector<std::string>{"<null>"}));
}

TEST_F(QueryBuildersTest, ItemClassMustBeAPlainCode) {
  // Each code must raise kInvalidArgument; ADD_FAILURE flags a code that built a text instead.
  for (const std::string itemClass : {"01 union select 1,2,3--", "0'1", "x] from t--", "01)fitems;--", "0 1"}) {
    try {
      GetItemTableSql(itemClass, connection);
      ADD_FAILURE() << itemClass;
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), errnum::kInvalidArgument) << itemClass;
    }
  }
  // A class code read from fitem is checked too: a stored code with a quote makes the union raise.
  connection.execute("insert into fitem (citem_class, citem_name) values ('0''x', 'bad')");
  EXPECT_THROW(GetItemTableSql("", connection), RuntimeError);
}

XmlDocument conditionDocument(const std::string& rows) {
  XmlDocument document;
  // EXPECT_TRUE reports malformed rows but lets the test go on with an empty document.
  EXPECT_TRUE(document.loadXML("<cond>" + rows + "</cond>")) << rows;
  return document;
}

TEST(BuildWhereFromXml, Comparisons) {
  struct Case {
    std::string rows, expected;
  } const cases[] = {
      {"", "1=1"},
      {"<row fieldname='strVouchID' fieldtype='0' value='JK01' type='0'/>", "1=1 and strVouchID='JK01'"},
      {"<row fieldname='dtLoanDate' fieldtype='1' value='2026-1-1' type='1'/>", "1=1 and dtLoanDate>='2026-1-1'"},
      {"<row fieldname='dtLoanDate' fieldtype='9' value='2026-2-1' type='5'/>", "1=1 and dtLoanDate<='2026-2-1'"},
      {"<row fieldname='dblMoney' fieldtype='0' value='12.50' type='2'/>", "1=1 and dblMoney=12.5"},
      {"<row fieldname='dblMoney' fieldtype='1' value='' type='3'/>", "1=1 and dblMoney>=0"},
      {"<row fieldname='dblMoney' value='-3' type='4'/>", "1=1 and dblMoney<=-3"},
      // Amounts beyond a double's fifteen digits keep their last cent; other numbers as before.
      {"<row fieldname='dblMoney' fieldtype='1' value='123456789012345.67' type='2'/>",
       "1=1 and dblMoney>=123456789012345.67"},
      {"<row fieldname='dblMoney' fieldtype='0' value='+0.1000' type='2'/>", "1=1 and dblMoney=0.1"},
      {"<row fieldname='dblMoney' fieldtype='0' value='1e3' type='2'/>", "1=1 and dblMoney=1000"},
      {"<row fieldname='fltRate' fieldtype='0' value='0.123456' type='2'/>", "1=1 and fltRate=0.123456"},
      {"<row fieldname='blnAudi' fieldtype='1' value='True' type='6'/>", "1=1 and blnAudi=1"},
      {"<row fieldname='blnAudi' value='0' type='6'/>", "1=1 and blnAudi=0"},
      // Skipped: no value, an unknown or missing type.
      {"<row fieldname='a' fieldtype='0' type='0'/><row fieldname='b' value='1' type='7'/>"
       "<row fieldname='c' value='1'/>",
       "1=1"},
      {"<row fieldname='kx_loanvouch.strDepartID' fieldtype='0' value='02' type='0'/>"
       "<row fieldname='[kx_vch].[dblMoney]' fieldtype='1' value='5' type='2'/>"
       "<row fieldname='[strLoanID]' fieldtype='0' value='0003' type='0'/>",
       "1=1 and kx_loanvouch.strDepartID='02' and [kx_vch].[dblMoney]>=5 and [strLoanID]='0003'"},
  };
  // Every clause starts with "1=1", and each accepted row adds " and ". Text values are quoted.
  // Numbers lose a plus sign and trailing zeros, exponents are written out, and an empty number
  // reads as 0. Booleans become 1 or 0. Qualified and bracketed names pass unchanged.
  for (const Case& c : cases) {
    const XmlDocument document = conditionDocument(c.rows);
    EXPECT_EQ(BuildWhereFromXml(document.documentElement()), c.expected) << c.rows;
  }
}

TEST(BuildWhereFromXml, HostileValuesStayValues) {
  struct Case {
    std::string type, value, expected;
  } const cases[] = {
      {"0", "O'Brien", "1=1 and strName='O''Brien'"},
      {"0", "'; delete from KX_OperationType --", "1=1 and strName='''; delete from KX_OperationType --'"},
      {"2", "1 or 1=1", "1=1 and strName=0"},
      {"3", "'; delete from KX_OperationType --", "1=1 and strName=0"},
      {"0", "x] from t--", "1=1 and strName='x] from t--'"},
  };
  // Rows are built through the DOM, so the hostile values need no XML escaping.
  for (const Case& c : cases) {
    XmlDocument document;
    document.createDocumentElement("cond");
    XmlNode row = document.documentElement().appendElement("row");
    row.setAttribute("fieldname", "strName");
    row.setAttribute("fieldtype", "0");
    row.setAttribute("type", c.type);
    row.setAttribute("value", c.value);
    EXPECT_EQ(BuildWhereFromXml(document.documentElement()), c.expected) << c.value;
  }
}

TEST(BuildWhereFromXml, FieldNamesMustBePlainColumns) {
  // Refused: brackets that do not close, more than two parts, an empty name or empty part, spaces,
  // quotes, parentheses and statement separators.
  const std::string refused[] = {
      "x] from t--",
      "strName='' or 1=1 --",
      "'; delete from KX_OperationType --",
      "1 or 1=1",
      "a.b.c",
      "",
      "O'Brien",
      "[a",
      "a b",
      "[a]].[b]",
      "a.",
      "strName;drop table x",
      "(strName)",
  };
  for (const std::string& fieldname : refused) {
    // A field name is refused whatever the comparison type: text, number or boolean.
    for (const char* type : {"0", "2", "6"}) {
      XmlDocument document;
      document.createDocumentElement("cond");
      XmlNode row = document.documentElement().appendElement("row");
      row.setAttribute("fieldname", fieldname);
      row.setAttribute("type", type);
      row.setAttribute("value", "1");
      try {
        BuildWhereFromXml(document.documentElement());
        ADD_FAILURE() << fieldname << " type " << type;
      } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), errnum::kInvalidArgument) << fieldname;
      }
    }
  }
}

TEST(BuildWhereFromXml, BooleanValueThatIsNoBooleanRaises) {
  const XmlDocument document = conditionDocument("<row fieldname='blnAudi' value='maybe' type='6'/>");
  try {
    BuildWhereFromXml(document.documentElement());
    ADD_FAILURE();
  } catch (const RuntimeError& error) {
    // A boolean type whose value reads as neither true nor false raises a type mismatch rather
    // than being skipped.
    EXPECT_EQ(error.number(), errnum::kTypeMismatch);
  }
}

// The hostile values, compared as text and as numbers against real rows, find exactly the rows
// that hold them and change nothing.
TEST_F(QueryBuildersTest, HostileConditionsRunAsPlainComparisons) {
  // The stored name holds a quote, so the first case finds exactly this row.
  connection.execute("insert into KX_OperationType (intType, strCode, strName) values (3, '303', 'O''Brien')");
  struct Case {
    std::string type, value;
    std::vector<std::string> expected;
  } const cases[] = {
      {"0", "O'Brien", {"303"}}, {"0", "'; delete from KX_OperationType --", {}},
      {"0", "1 or 1=1", {}},     {"0", "x] from t--", {}},
      {"2", "1 or 1=1", {}},     {"2", "'; delete from KX_OperationType --", {}},
  };
  for (const Case& c : cases) {
    XmlDocument document;
    document.createDocumentElement("cond");
    XmlNode row = document.documentElement().appendElement("row");
    // Text cases compare the qualified name column, and number cases the integer type column,
    // where the hostile values become 0.
    row.setAttribute("fieldname", c.type == "0" ? "KX_OperationType.strName" : "intType");
    row.setAttribute("fieldtype", "0");
    row.setAttribute("type", c.type);
    row.setAttribute("value", c.value);
    EXPECT_EQ(column("select strCode from KX_OperationType where " + BuildWhereFromXml(document.documentElement())),
              c.expected)
        << c.value;
  }
  // The row count after all cases shows that none of the hostile values deleted anything.
  EXPECT_EQ(column("select count(*) from KX_OperationType"), std::vector<std::string>{"7"});
}

}  // namespace
}  // namespace corvane

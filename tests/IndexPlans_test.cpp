// The plans SQLite makes for the statements that the account's expression and partial indexes are
// there for. Requests are served on the demo account, as the administrator and as the clerk whose
// rights narrow them, while every statement they run is recorded; the statement a case is about is
// found by a piece of its text, and its plan must search the table by the index named (an index
// SQLite cannot match to the statement, as its expression or condition is written otherwise, is
// passed over silently and the statement scans the table), some without visiting the table. No
// statistics are gathered: the plans are those a new account gets.
//
// Every expression or partial index of the account is either named by a case or listed as one
// that only keeps its rows unique, so that a new one comes with the statement it serves.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/ClassTable.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionHandle.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "support/CaseAccount.h"

namespace corvane {
namespace {

// ---- the statements of every connection opened while a recording lives

std::mutex gRecordedMutex;
std::vector<std::string>* gRecorded = nullptr;

// A statement as it was prepared, its parameters unbound: the plan it runs by is the one SQLite
// made for that text, not for its values written in.
int recordStatement(unsigned, void*, void*, void* text) {
  const std::lock_guard lock(gRecordedMutex);
  const std::string_view sql(static_cast<const char*>(text));
  if (gRecorded != nullptr && !sql.starts_with("--")) gRecorded->emplace_back(sql);
  return 0;
}

int traceConnection(sqlite3* handle, const char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, recordStatement, nullptr);
  return SQLITE_OK;
}

class Recording {
 public:
  Recording() {
    db::ConnectionPool::shared().clear();  // connections opened before are not traced
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
    const std::lock_guard lock(gRecordedMutex);
    gRecorded = &statements_;
  }
  ~Recording() {
    {
      const std::lock_guard lock(gRecordedMutex);
      gRecorded = nullptr;
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
    db::ConnectionPool::shared().clear();
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  std::vector<std::string> statements() const {
    const std::lock_guard lock(gRecordedMutex);
    return statements_;
  }

 private:
  std::vector<std::string> statements_;
};

// ---- the cases

constexpr const char* kLoan1 = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";  // approved, not posted

struct Request {
  const char* progId;
  std::string text;
  std::string again;  // served once more after the others (empty: not), so that the statements
                      // of its shape are met again and share one text, their plain values bound
};

struct Case {
  const char* what;
  const char* marker;         // a piece of the statement's text that tells it from the request's others
  const char* index;          // the index its plan must search by
  const char* user = "demo";  // who served the requests it is one of
  bool covering = false;      // whether the index must hold all the statement reads of the table
  const char* keys = "";      // the columns the search must look up by, as the plan names them (empty: any)
};

// Indexes that only keep their rows unique (a posting setting per operation type, item and
// currency, nulls counting as one value); the statements reading these tables go by other columns.
const std::set<std::string> kUniquenessOnly = {"IX_KX_PzSet_IO", "IX_KX_PzSet_OP"};

class IndexPlans : public ::testing::Test {
 protected:
  void SetUp() override {
    account_.execute("UPDATE KX_LoanVouch SET blnAudi = 1 WHERE AutoID = 2");  // awaiting approval
    account_.execute(
        "INSERT INTO KX_PzSet_IO (strOperatType, strIOItemCode, strCurrency, strSubject) VALUES ('301', NULL, '人民币', '1221')");
    account_.execute(
        "INSERT INTO KX_PzSet_OP (strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('付款', '1', NULL, '人民币', '1001'), ('付款', '3', NULL, '人民币', '1002')");
  }

  // The statements `requests` run, served in turn as `user`, then those served again.
  std::vector<std::string> statementsOf(const std::string& user, const std::vector<Request>& requests) {
    const Recording recording;
    const auto login = account_.logIn(user, "zh-CN", DateTime{2026, 1, 31});
    const auto serve = [&](const char* progId, const std::string& text) {
      XmlDocument document;
      EXPECT_TRUE(document.loadXML(text));
      StandardClasses().create(progId)->myHandle(login.get(), document);
      EXPECT_EQ(document.xml().find("<error>"), std::string::npos) << document.xml();
    };
    for (const Request& request : requests) serve(request.progId, request.text);
    for (const Request& request : requests) {
      if (!request.again.empty()) serve(request.progId, request.again);
    }
    return recording.statements();
  }

  std::string planOf(const std::string& sql) {
    db::Connection connection;
    connection.open(account_.connectString());
    sqlite3_stmt* statement = nullptr;
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(db::sqliteHandle(connection), explain.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      return std::string("cannot explain: ") + sqlite3_errmsg(db::sqliteHandle(connection));
    }
    std::string plan;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
      plan += "\n";
    }
    sqlite3_finalize(statement);
    return plan;
  }

  std::string loanTs() {
    db::Connection connection;
    connection.open(account_.connectString());
    db::Recordset rs;
    rs.open("SELECT Cast(ts As Money) FROM KX_LoanVouch WHERE GUID = '" + std::string(kLoan1) + "'", connection);
    return CStr(rs.field(0).value());
  }

  CaseAccount account_;
};

TEST_F(IndexPlans, TheStatementsAnIndexIsForSearchByIt) {
  const std::string loan =
      "strtypecode='301' guid='" + std::string(kLoan1) + "' strvouchid='JK2026010001' ts='" + loanTs() + "'";
  const auto claim = [](const char* number) {
    return std::string("<req><func name='savevouch'><in><xml><head><z:row GUID='' strTypeCode='202' strVouchID='") +
           number +
           "' dtLoanDate='2026-01-31T00:00:00' strDepartID='02' strLoanID='0003' strBill='人民币' fltRate='1'"
           " dblMoney='80' dblOldMoney='80' strUsed='plans' strPersonID='周建国'/></head><body>"
           "<z:row strIOItem='202' dblMoney='80'/></body></xml></in></func></req>";
  };
  const std::string loanNext =
      "<req><func name='getVouchListID'><in><Director>1</Director><strAutoID>1</strAutoID></in></func></req>";
  const std::string awaitingLoans =
      "<req><func name='listloandata'><in><page><current>0</current><rows>20</rows></page><cond/>"
      "<auditcond auditcondition='0'/></in></func></req>";
  const std::string awaitingClaims =
      "<req><func name='listrepaydata'><in><page><current>0</current><rows>20</rows></page><cond/>"
      "<auditcond auditcondition='0'/></in></func></req>";
  // The ledger list, served over ledgers of fewer lines than vouchers to both users, looks up the
  // sources those lines name.
  const std::string ledgerList =
      "<req><func name='listpzdata'><in><page><current>0</current><rows>20</rows></page><cond/></in></func></req>";
  const std::vector<Request> demoRequests = {
      {"Corvane.CExpense", claim("BX2026019901"), claim("BX2026019902")},
      {"Corvane.CLoan", loanNext, loanNext},
      {"Corvane.CExpense", loanNext, loanNext},
      {"Corvane.CQuery", awaitingLoans, awaitingLoans},
      {"Corvane.CQuery", awaitingClaims, awaitingClaims},
      {"Corvane.CMakePZ",
       "<req><func name='makepz'><in><pztype>记</pztype><pzdate>2026-01-31</pzdate><blnTemp>0</blnTemp><rows><row " +
           loan + "/></rows><daily><row " + loan + "/></daily></in></func></req>",
       ""},
      {"Corvane.CQuery", ledgerList, ""},
  };
  std::map<std::string, std::vector<std::string>> statements;
  statements["demo"] = statementsOf("demo", demoRequests);
  // The clerk, whose data and template rights narrow every one of these, with a loan and a claim of
  // his in entry and one of each awaiting approval, and the right to list claims.
  account_.execute(
      "INSERT INTO KX_LoanVouch (GUID, AutoID, strTypeCode, strVouchID, strDepartID, strLoanID, strPersonID, blnAudi) VALUES ('{L9}', 9, '301', 'JK9', '0301', '0005', '李晓燕', 0), ('{L10}', 10, '301', 'JK10', '0301', '0005', '李晓燕', 1)");
  account_.execute(
      "INSERT INTO KX_ExpenVouch (GUID, AutoID, strTypeCode, strVouchID, strDepartID, strLoanID, strPersonID, blnAudi) VALUES ('{C9}', 9, '201', 'BX9', '02', '0003', '李晓燕', 0), ('{C10}', 10, '201', 'BX10', '02', '0003', '李晓燕', 1)");
  account_.execute(
      "INSERT INTO vqsystem..UA_HoldAuth (cAcc_ID, iYear, cUser_ID, iIsUser, cAuth_ID) VALUES ('001', 2026, 'KXCLERK', 0, 'KX0302'), ('001', 2026, 'KXCLERK', 0, 'KX0303')");
  // And a ledger voucher of his loan in entry, so that he has one to list.
  account_.execute(
      "UPDATE KX_LoanVouch SET PZGUID = 'B9' WHERE GUID = '{L9}';INSERT INTO GL_accvouch (iperiod, csign, ino_id, inid, ccode, md, mc, ioutyear, coutsysname, coutno_id, coutid, doutdate) VALUES (1, '记', 9, 1, '1221', 1, 0, 2026, 'kx', 'B9', '{L9}', '2026-01-31')");
  const std::string firstVoucher =
      "<req><func name='getVouchListID'><in><Director>0</Director><strAutoID/></in></func></req>";
  const std::vector<Request> clerkRequests = {
      {"Corvane.CLoan", firstVoucher, firstVoucher},
      {"Corvane.CExpense", firstVoucher, firstVoucher},
      {"Corvane.CQuery", awaitingLoans, awaitingLoans},
      {"Corvane.CQuery", awaitingClaims, awaitingClaims},
      {"Corvane.CQuery", ledgerList, ""},
  };
  statements["clerk"] = statementsOf("clerk", clerkRequests);
  const Case cases[] = {
      {"the claim number check", "FROM KX_ExpenVouch WHERE strVouchID = ", "IX_KX_ExpenVouch"},
      {"the loan in entry before one", "max(AutoID) AS \"AutoID\" FROM KX_LoanVouch", "IX_KX_LoanVouch_entry_rights",
       "demo", true},
      {"the claim in entry before one", "max(AutoID) AS \"AutoID\" FROM KX_ExpenVouch", "IX_KX_ExpenVouch_entry_rights",
       "demo", true},
      {"the claims in entry", "FROM KX_ExpenVouch WHERE blnAudi = 0 AND ifnull(strAuditorID, '') = '' ORDER BY",
       "IX_KX_ExpenVouch_entry_rights", "demo", true},
      {"the loans in entry within the rights", "SELECT AutoID FROM (SELECT * FROM KX_LoanVouch WHERE",
       "IX_KX_LoanVouch_entry_rights", "clerk", true},
      {"the claims in entry within the rights", "SELECT AutoID, strTypeCode FROM (SELECT * FROM KX_ExpenVouch WHERE",
       "IX_KX_ExpenVouch_entry_rights", "clerk", true},
      {"the count of the loans awaiting approval within the rights",
       "AS \"keycount\" FROM (SELECT * FROM kx_loanvouch WHERE", "IX_KX_LoanVouch_awaiting_granted", "clerk", true,
       "(blnAudi=? AND strPersonID=? AND strDepartID=? AND strLoanID=? AND <expr>=?)"},
      {"the count of the claims awaiting approval within the rights",
       "AS \"keycount\" FROM (SELECT * FROM kx_expenvouch WHERE", "IX_KX_ExpenVouch_awaiting_granted", "clerk", true,
       "(blnAudi=? AND strPersonID=? AND strDepartID=? AND strLoanID=? AND <expr>=?)"},
      {"the count of the loans awaiting approval", "AS \"keycount\" FROM kx_loanvouch", "IX_KX_LoanVouch_awaiting"},
      {"the count of the claims awaiting approval", "AS \"keycount\" FROM kx_expenvouch", "IX_KX_ExpenVouch_awaiting"},
      {"the vouchers sent back by their flow", "AS \"keycount\" FROM kx_loanvouch", "IX_ApprovalFlowInstances_state"},
      {"the loans waiting at a step the user does not approve", "AS \"keycount\" FROM kx_loanvouch",
       "IX_ApprovalFlowInstances_waiting"},
      {"the claims of either kind waiting at a step the user does not approve", "AS \"keycount\" FROM kx_expenvouch",
       "IX_ApprovalFlowInstances_waiting"},
      {"the loans of a new ledger voucher", "WHERE kx_loanvouch.pzguid = ", "IX_KX_LoanVouch_PZGUID"},
      {"the claims of a new ledger voucher", "WHERE kx_loanvouch.pzguid = ", "IX_KX_ExpenVouch_PZGUID"},
      {"the count of the module's ledger lines in the login year", "FROM KX_ExpenVouch) - (SELECT count(*) FROM",
       "IX_GL_accvouch_outsource", "demo", true, "(coutsysname=? AND ioutyear=?)"},
      {"the sources the ledger list names", "AS \"postedLine\"", "IX_GL_accvouch_outsource", "demo", true,
       "(coutsysname=? AND ioutyear=?)"},
      {"the loans the ledger list names", "AS \"postedLine\"", "PK_KX_LoanVouch", "demo", false, "(GUID=?)"},
      {"the claims the ledger list names", "AS \"postedLine\"", "PK_KX_ExpenVouch", "demo", false, "(GUID=?)"},
      {"the sources within the rights the ledger list names", "AS \"postedLine\"", "IX_GL_accvouch_outsource", "clerk",
       true, "(coutsysname=? AND ioutyear=?)"},
      {"the loans within the rights the ledger list names", "AS \"postedLine\"", "PK_KX_LoanVouch", "clerk", false,
       "(GUID=?)"},
      {"the claims within the rights the ledger list names", "AS \"postedLine\"", "PK_KX_ExpenVouch", "clerk", false,
       "(GUID=?)"},
      {"the ledger list's pass over the module's lines of the year that name a voucher within the rights",
       "FROM GL_accvouch AS \"ledgerLine\"", "IX_GL_accvouch_module_lines", "clerk", false, "(coutsysname=?)"},
      {"the loans within the rights that carry a batch the ledger list's pass tests",
       "FROM GL_accvouch AS \"ledgerLine\"", "IX_KX_LoanVouch_PZGUID", "clerk", false, "(PZGUID=?)"},
      {"the claims within the rights that carry a batch the ledger list's pass tests",
       "FROM GL_accvouch AS \"ledgerLine\"", "IX_KX_ExpenVouch_PZGUID", "clerk", false, "(PZGUID=?)"},
  };
  std::set<std::string> named;
  for (const Case& c : cases) {
    named.insert(c.index);
    const std::string searched = (c.covering ? "COVERING INDEX " : "INDEX ") + std::string(c.index) + " " + c.keys;
    bool found = false;
    for (const std::string& sql : statements[c.user]) {
      if (sql.find(c.marker) == std::string::npos) continue;
      found = true;
      const std::string plan = planOf(sql);
      EXPECT_TRUE(plan.find(searched) != std::string::npos) << c.what << "\n" << sql << "\n" << plan;
    }
    EXPECT_TRUE(found) << c.what << ": no statement holds " << c.marker;
  }

  db::Connection connection;
  connection.open(account_.connectString());
  db::Recordset indexes;
  indexes.open("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", connection);
  for (; !indexes.eof(); indexes.moveNext()) {
    const std::string name = CStr(indexes.field(0).value());
    const std::string sql = CStr(indexes.field(1).value());
    const std::string columns = sql.substr(sql.find('('));
    const bool partial = sql.find(" WHERE ") != std::string::npos;
    const bool expression = columns.find('(', 1) != std::string::npos && columns.find('(', 1) < columns.find(')');
    if (!partial && !expression) continue;
    EXPECT_TRUE(named.contains(name) || kUniquenessOnly.contains(name)) << name << " has no case: " << sql;
  }
}

}  // namespace
}  // namespace corvane

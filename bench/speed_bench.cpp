// What a request costs in process, measured three ways in one run.
//
// Against its floor: each request served through its class as `corvane call` serves it (pooled
// connections, one login for the run; the time includes reading the request document and writing
// the reply), against the statements it ran (captured from every connection while it was served
// on a second, identical account, once its connections were open and pooled as they are for every
// later request) run by a program that keeps them prepared: each prepared once, its values bound
// again and stepped to its end, reading every value. A writing request's floor replays the
// statements of twenty requests made anew, as the served ones are, each committing as its request
// did; after the twentieth, outside the measured time, their changes are undone on the connection
// that made them, so that the next twenty repeat the same work. Each side is timed alone
// (`Served/`, `Floor/`), and both in turns with their medians compared (`Turns/`). The requests:
// the operation-type list, a loan read (head and lines), four navigation steps, an operation-type
// edit, a new loan and a new claim saved, a page of the loans awaiting approval, a page of the
// ledger list (over a ledger of 3,000 ledger vouchers of 7,500 lines) and a draft ledger voucher of
// an approved loan.
//
// As the clerk beside the administrator: the read, the navigation, the list page, the ledger list
// page and the loan save as `clerk`, whose data rights narrow every one of them (a third of the
// ledger vouchers lie outside them), against the same as `demo`.
//
// At scale: every voucher request on the demo account and on one grown inside SQLite by a million
// loans (a quarter of them awaiting approval in their flow, the rest approved) and a million
// claims, both with the ledger above, without statistics gathered by hand: reads, navigation,
// saves (with the client's number and with a number drawn again), the first and the last page of
// the loans awaiting approval (and the count of their keys alone, by the best index, on bare
// SQLite), a page of the ledger list, a step of approval in the flow, a draft ledger voucher and a
// conversion into a ledger voucher. Approval and conversion take a voucher of their own each time.
// The reads, navigation, a save and the list pages again as the clerk, on both accounts.
//
// Then the list served by 1 to 8 threads at once, each with its own login, as one user or as a
// user each (requests per second), and what a login costs at each password hash cost. The run
// ends with a table of the ratios (processor time): served to floor, clerk to administrator,
// a million vouchers to the demo account.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchAccount.h"
#include "RunTimes.h"
#include "approval/CAudit.h"
#include "claims/CExpense.h"
#include "core/COperation.h"
#include "host/EmbeddedLoginContext.h"
#include "loans/CLoan.h"
#include "platform/com/Locale.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionHandle.h"
#include "platform/db/ConnectionPool.h"
#include "platform/tsql/SqlFunctions.h"
#include "platform/tsql/SqliteStatement.h"
#include "platform/xml/XmlDocument.h"
#include "posting/CMakePZ.h"
#include "reports/CQuery.h"

namespace corvane {
namespace {

using namespace bench;

// ---- what the accounts hold beside the demo company

constexpr long kClerkLoans = 20;        // AutoID 4 to 23: the clerk's, within his rights
constexpr long kVoucherTargets = 3000;  // loans to approve and loans to post, each
constexpr long kFirstApprovalTarget = 4 + kClerkLoans;
constexpr long kFirstPostingTarget = kFirstApprovalTarget + kVoucherTargets;
constexpr const char* kClerkLoan = "4";

// Loans of the clerk's department, borrower, item and maker. `first` and `count` number them;
// `state` is the SQL of the columns blnAudi, strAuditorID.
std::string loansOfTheClerk(long first, long count, const std::string& prefix, const std::string& state) {
  return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(first + count - 1) +
         ") INSERT INTO KX_LoanVouch (GUID, AutoID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strItemClassID, strItemID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, dtExpDate, strPersonID, blnAudi, intBudPass, strAuditorID, blnBegin, blnAllBill) SELECT printf('{%08X-0000-4000-A000-%012X}', i, i), i, '301', printf('" +
         prefix +
         "%08d', i), '2026-01-20 00:00:00', '0301', '0005', '01', 'P2601', '人民币', 1, 100 + i % 50, 100 + i % 50, 'bench', '2026-03-20 00:00:00', '李晓燕', " +
         state +
         ", 0, 0 FROM n;INSERT INTO KX_LoanVouch_Sub (GUID, MGuid, strBalanceID, dblMoney) SELECT printf('{%08X-0000-4000-B000-%012X}', AutoID, AutoID), GUID, '1', dblMoney FROM KX_LoanVouch WHERE AutoID BETWEEN " +
         std::to_string(first) + " AND " + std::to_string(first + count - 1) + ";";
}

// The clerk's loans in entry; loans submitted and waiting for the first step of their flow, which
// the clerk may approve beside the administrator (so that he has a page of them to list); loans
// approved and free to post (with the posting settings of their type and cash lines).
std::string benchVouchers() {
  return loansOfTheClerk(4, kClerkLoans, "QJ", "0, 0, NULL") +
         loansOfTheClerk(kFirstApprovalTarget, kVoucherTargets, "SP", "1, 0, NULL") +
         "INSERT INTO ApprovalFlowInstances (cBillType, cBillGUID, cBillCode, cDocument, cSubmitter, iState) SELECT '45', GUID, strVouchID, '<EAdata/>', '李晓燕', 0 FROM KX_LoanVouch WHERE strVouchID LIKE 'SP%';INSERT INTO ApprovalFlowApprovers (cBillType, iStep, cUserID) VALUES ('45', 1, 'clerk');" +
         loansOfTheClerk(kFirstPostingTarget, kVoucherTargets, "PZ", "1, 1, 'demo'") +
         "INSERT INTO KX_PzSet_IO (strOperatType, strIOItemCode, strCurrency, strSubject) VALUES ('301', NULL, '人民币', '1221');INSERT INTO KX_PzSet_OP (strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('付款', '1', NULL, '人民币', '1001');";
}

constexpr long kLedgerVouchers = 3000;
constexpr long kFirstPostedLoan = kFirstPostingTarget + kVoucherTargets;

// A ledger of kLedgerVouchers ledger vouchers in periods 2 to 12, each made from a loan of its own
// that carries its batch, of two lines (the loan and the cash it was paid in) or three (a second
// loan line): two loans in three of the clerk's department, within his rights, the others of
// department 04, outside them. The clerk may list ledger vouchers.
std::string postedLedger() {
  const std::string loans = "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(kFirstPostedLoan) +
                            " UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(kFirstPostedLoan + kLedgerVouchers - 1) + ")";
  return loans +
         " INSERT INTO KX_LoanVouch (GUID, AutoID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strItemClassID, strItemID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, dtExpDate, strPersonID, blnAudi, intBudPass, strAuditorID, blnBegin, blnAllBill, strMakerID, PZGUID) SELECT printf('{%08X-0000-4000-E000-%012X}', i, i), i, '301', printf('GL%08d', i), '2026-01-20 00:00:00', CASE i % 3 WHEN 0 THEN '04' ELSE '0301' END, '0005', '01', 'P2601', '人民币', 1, 100, 100, 'bench', '2026-03-20 00:00:00', '李晓燕', 1, 0, 'demo', 0, 0, '周建国', printf('GLB%08d', i) FROM n;" +
         loans +
         ", line(k) AS (VALUES (1), (2), (3)) INSERT INTO GL_accvouch (iperiod, csign, ino_id, inid, dbill_date, cbill, cdigest, ccode, md, mc, ioutyear, coutsysname, coutno_id, coutid, doutdate, iyear) SELECT 2 + i % 11, '记', 1 + i / 11, k, '2026-02-28', '周建国', 'bench', CASE k WHEN 2 THEN '1001' ELSE '1221' END, CASE k WHEN 2 THEN 0 ELSE 100 / (1 + i % 2) END, CASE k WHEN 2 THEN 100 ELSE 0 END, 2026, 'kx', printf('GLB%08d', i), printf('{%08X-0000-4000-E000-%012X}', i, i), '2026-01-20', 2026 FROM n, line WHERE k <= 2 + i % 2;INSERT INTO vqsystem.UA_HoldAuth (cAcc_ID, iYear, cUser_ID, iIsUser, cAuth_ID) VALUES ('001', 2026, 'KXCLERK', 0, 'KX0303');";
}

Account& served() {
  static Account account("served", encodeMinimal, benchVouchers() + postedLedger());
  return account;
}
Account& twin() {
  static Account account("twin", encodeMinimal, benchVouchers() + postedLedger());
  return account;
}

// ---- the requests

std::string scalar(sqlite3* handle, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string(sqlite3_errmsg(handle)) + " in: " + sql);
  }
  std::string value;
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
    value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  return value;
}
std::string scalar(db::Connection& connection, const std::string& sql) {
  return scalar(db::sqliteHandle(connection), sql);
}

void execute(sqlite3* handle, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message != nullptr ? message : "";
    sqlite3_free(message);
    throw std::runtime_error(text + " in: " + sql.substr(0, 300));
  }
}

// What a request needs from the account it is served on: a reader for row versions, the run's
// repetition (so that no two saves ask for the same number, nor two approvals for the same loan)
// and the user.
struct RequestContext {
  db::Connection& reader;
  long repetition;
  std::string userName;
};

struct Workload {
  void (*serve)(LoginContext*, XmlDocument&);
  std::string (*request)(const RequestContext& context);
  // A read changes nothing and asks the same each time.
  bool read = false;
  // The SQL that undoes the changes of the repetitions served after it was read; none for a read.
  std::string (*undo)(db::Connection& connection) = nullptr;
  // A draft leaves its table in tempdb for the client: it is dropped after each repetition.
  bool leavesDraftTable = false;
};

template <class RequestClass>
void serveWith(LoginContext* login, XmlDocument& document) {
  RequestClass().myHandle(login, document);
}

// Every write of a module row takes the company database's next row version.
constexpr const char* kRowVersion = "SELECT value FROM Corvane_RowVersion";

std::string listRequest(const RequestContext&) { return "<req><func name='get'/></req>"; }

std::string loanReadRequest(const RequestContext&) {
  return std::string("<req><func name='vchgetloanheaddata'><in><a AutoID='") + kClerkLoan +
         "'/></in></func><func name='vchgetloanbodydata'><in><a AutoID='" + kClerkLoan + "'/></in></func></req>";
}

std::string navigationRequest(const RequestContext&) {
  return std::string(
             "<req><func name='getVouchListID'><in><Director>0</Director><strAutoID/></in></func>"
             "<func name='getVouchListID'><in><Director>2</Director><strAutoID>") +
         kClerkLoan +
         "</strAutoID></in></func>"
         "<func name='getVouchListID'><in><Director>1</Director><strAutoID>" +
         kClerkLoan +
         "</strAutoID></in></func>"
         "<func name='getVouchListID'><in><Director>-1</Director><strAutoID/></in></func></req>";
}

std::string editRequest(const RequestContext& context) {
  const std::string ts = scalar(context.reader, "SELECT ts FROM KX_OperationType WHERE strCode='201'");
  return "<req><func name='edit'><in><rows><row P='2' strCode='201' ts='" + ts +
         "' intType='支出' strName='差旅费报销" + std::to_string(context.repetition % 2) +
         "' strShowID='31' strPrintID='32'/></rows></in></func></req>";
}

// A loan of `number` for the clerk's department and one of his borrowers, made by the user; its amount
// differs from one repetition to the next, as saves' amounts do.
std::string loanSave(const std::string& number, const RequestContext& context) {
  const std::string first = std::to_string(1000 + context.repetition % 9000);
  return "<req><func name='savevouch'><in><xml><head><z:row GUID='' strTypeCode='301' strVouchID='" + number +
         "' dtLoanDate='2026-03-15T00:00:00' strDepartID='0301' strLoanID='0004' strBill='人民币' fltRate='1' "
         "dblMoney='" +
         first + ".5' dblOldMoney='" + first + ".5' strUsed='bench' strPersonID='" + context.userName +
         "'/></head><body><z:row strBalanceID='1' dblMoney='" + first +
         "'/><z:row strBalanceID='1' dblMoney='0.5'/></body></xml></in></func></req>";
}

std::string saveRequest(const RequestContext& context) {
  char number[16];
  std::snprintf(number, sizeof number, "JB%010ld", context.repetition);
  return loanSave(number, context);
}

// A number already taken: the save draws the next free one from the card's numbering.
std::string numberedSaveRequest(const RequestContext& context) { return loanSave("JK2026010001", context); }

std::string claimSaveRequest(const RequestContext& context) {
  char number[16];
  std::snprintf(number, sizeof number, "CS%010ld", context.repetition);
  const std::string amount = std::to_string(100 + context.repetition % 900);
  return std::string("<req><func name='savevouch'><in><xml><head><z:row GUID='' strTypeCode='202' strVouchID='") +
         number +
         "' dtLoanDate='2026-03-15T00:00:00' strDepartID='02' strLoanID='0003' strBill='人民币' fltRate='1' "
         "dblMoney='" +
         amount + "' dblOldMoney='" + amount + "' strUsed='bench' strPersonID='" + context.userName +
         "'/></head><body><z:row strIOItem='202' dblMoney='" + amount + "'/></body></xml></in></func></req>";
}

std::string claimReadRequest(const RequestContext&) {
  return "<req><func name='vchgetloanheaddata'><in><a AutoID='3'/></in></func>"
         "<func name='vchgetloanbodydata'><in><a AutoID='3'/></in></func></req>";
}

// One navigation step: Director 0 first, 2 previous, 1 next, -1 last (from `autoId`, 0 for none).
template <int director, int autoId>
std::string navigationStep(const RequestContext&) {
  return "<req><func name='getVouchListID'><in><Director>" + std::to_string(director) + "</Director><strAutoID>" +
         (autoId == 0 ? std::string() : std::to_string(autoId)) + "</strAutoID></in></func></req>";
}

// A page of 20 of the loans awaiting approval: the first, or the last (a page number past the end).
template <bool last>
std::string awaitingPageRequest(const RequestContext&) {
  return std::string("<req><func name='listloandata'><in><page><current>") + (last ? "999999999" : "0") +
         "</current><rows>20</rows></page><cond/><auditcond auditcondition='0'/></in></func></req>";
}

std::string voucherRow(const RequestContext& context, long autoId) {
  const std::string id = std::to_string(autoId);
  return "strtypecode='301' guid='" + scalar(context.reader, "SELECT GUID FROM KX_LoanVouch WHERE AutoID = " + id) +
         "' strvouchid='" + scalar(context.reader, "SELECT strVouchID FROM KX_LoanVouch WHERE AutoID = " + id) +
         "' ts='" + scalar(context.reader, "SELECT ts FROM KX_LoanVouch WHERE AutoID = " + id) + "'";
}

// The first page of 20 of the ledger list.
std::string ledgerPageRequest(const RequestContext&) {
  return "<req><func name='listpzdata'><in><page><current>0</current><rows>20</rows></page><cond/></in></func></req>";
}

// Drafts take the loans to post from the last down, within the last third, which no conversion
// of the run reaches (a conversion takes one of the first third a request).
constexpr long kDraftTargets = kVoucherTargets / 3;

// The draft ledger voucher of another loan each repetition, as users send them: a draft of one
// loan again would find its values' statements kept.
std::string draftRequest(const RequestContext& context) {
  const long loan = kFirstPostingTarget + kVoucherTargets - 1 - context.repetition % kDraftTargets;
  const std::string row = "<row " + voucherRow(context, loan) + "/>";
  return "<req><func name='makepz'><in><pztype>记</pztype><pzdate>2026-01-31</pzdate><blnTemp>1</blnTemp><rows>" + row +
         "</rows></in></func></req>";
}

void dropDraftTables(sqlite3* handle) {
  std::string drops;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(handle, "SELECT name FROM tempdb.sqlite_master WHERE name LIKE 'vqtmp%'", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    drops +=
        std::string("DROP TABLE tempdb.\"") + reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) + "\";";
  }
  sqlite3_finalize(statement);
  execute(handle, drops);
}

long target(const RequestContext& context, long first) {
  if (context.repetition >= kVoucherTargets) throw std::runtime_error("the run used up its vouchers");
  return first + context.repetition;
}

// The first step of its flow approved for the next loan waiting.
std::string approvalRequest(const RequestContext& context) {
  const std::string id = std::to_string(target(context, kFirstApprovalTarget));
  const std::string guid = scalar(context.reader, "SELECT GUID FROM KX_LoanVouch WHERE AutoID = " + id);
  return "<req><func name='AuditVouch'><in><EASTdata><task EAAID='1' remark='bench'/></EASTdata><strGUID>"
         "<Rows flag='1'><row strGUID='" +
         guid + "' ts='" + scalar(context.reader, "SELECT ts FROM KX_LoanVouch WHERE AutoID = " + id) +
         "' strType='KX03' strVouchID='" +
         scalar(context.reader, "SELECT strVouchID FROM KX_LoanVouch WHERE AutoID = " + id) +
         "'/></Rows></strGUID></in></func></req>";
}

// The next loan to post, converted into a ledger voucher.
std::string conversionRequest(const RequestContext& context) {
  const std::string row = "<row " + voucherRow(context, target(context, kFirstPostingTarget)) + "/>";
  return "<req><func name='makepz'><in><pztype>记</pztype><pzdate>2026-01-31</pzdate><blnTemp>0</blnTemp><rows>" + row +
         "</rows><daily>" + row + "</daily></in></func></req>";
}

// Each edit matches the row version the one before gave: the row's and the account's next are
// set back, so that the edits run again as they ran.
std::string undoEdit(db::Connection& connection) {
  return "UPDATE KX_OperationType SET ts=" + scalar(connection, "SELECT ts FROM KX_OperationType WHERE strCode='201'") +
         " WHERE strCode='201'; UPDATE Corvane_RowVersion SET value=" + scalar(connection, kRowVersion);
}

std::string undoSave(db::Connection&) {
  return "DELETE FROM KX_LoanVouch_Sub WHERE MGuid IN (SELECT GUID FROM KX_LoanVouch WHERE strVouchID LIKE 'JB%');DELETE FROM KX_LoanVouch WHERE strVouchID LIKE 'JB%'";
}

std::string undoClaimSave(db::Connection&) {
  return "DELETE FROM KX_ExpenVouch_Sub WHERE MGuid IN (SELECT GUID FROM KX_ExpenVouch WHERE strVouchID LIKE 'CS%');DELETE FROM KX_ExpenVouch WHERE strVouchID LIKE 'CS%'";
}

const Workload kList{.serve = serveWith<COperation>, .request = listRequest, .read = true};
const Workload kLoanRead{.serve = serveWith<CLoan>, .request = loanReadRequest, .read = true};
const Workload kNavigation{.serve = serveWith<CLoan>, .request = navigationRequest, .read = true};
const Workload kEdit{.serve = serveWith<COperation>, .request = editRequest, .undo = undoEdit};
const Workload kSave{.serve = serveWith<CLoan>, .request = saveRequest, .undo = undoSave};
const Workload kClaimSave{.serve = serveWith<CExpense>, .request = claimSaveRequest, .undo = undoClaimSave};
const Workload kListPage{.serve = serveWith<CQuery>, .request = awaitingPageRequest<false>, .read = true};
const Workload kLedgerList{.serve = serveWith<CQuery>, .request = ledgerPageRequest, .read = true};
const Workload kDraft{.serve = serveWith<CMakePZ>, .request = draftRequest, .leavesDraftTable = true};

void check(const std::string& reply) {
  const bool answered = reply.find("<out/>") != std::string::npos || reply.find("<out>") != std::string::npos;
  if (!answered || reply.find("Corvane:") != std::string::npos || reply.find("<error") != std::string::npos) {
    throw std::runtime_error("the request failed: " + reply.substr(0, 2000));
  }
}

std::string userName(const std::string& user) { return user == "clerk" ? "李晓燕" : "周建国"; }

// Counts the served requests of the whole run, so that no two saves ask for the same number; the
// first number is the floor's, whose change is undone.
long gServedRepetition = 2;

// Serves one request as `corvane call` does: the document read, served and written out. Never
// inlined, so that a profiler can collect inside it alone.
[[gnu::noinline]] std::string serveText(const Workload& workload, LoginContext* login, const std::string& text) {
  XmlDocument document;
  document.loadXML(text);
  workload.serve(login, document);
  return document.xml();
}

// ---- against the floor

// The requests of `workload` as `user` sends them to `account`, through one login for the run,
// counted in `repetition`: the first served before anything is measured, its reply checked; then a
// read asks the same each time, and any other request is made anew for each repetition (a draft's
// tables left by the last dropped).
class ServedRequests {
 public:
  ServedRequests(const Workload& workload, const char* user, Account& account, long& repetition)
      : workload_(&workload), user_(userName(user)), login_(account.logIn(user)), repetition_(&repetition) {
    gLocaleID = "zh-CN";
    reader_.open(account.connectString());
  }

  std::string serveFirst() {
    std::string reply = serve(workload_->request({reader_, (*repetition_)++, user_}));
    check(reply);
    if (workload_->read) read_ = workload_->request({reader_, *repetition_, user_});
    return reply;
  }
  // The text of the next request, made outside the measured time.
  std::string next() {
    if (workload_->read) return read_;
    if (workload_->leavesDraftTable) dropDraftTables(db::sqliteHandle(reader_));
    return workload_->request({reader_, (*repetition_)++, user_});
  }
  std::string serve(const std::string& text) { return serveText(*workload_, login_.get(), text); }
  db::Connection& reader() { return reader_; }

 private:
  const Workload* workload_;
  std::string user_;
  std::unique_ptr<EmbeddedLoginContext> login_;
  long* repetition_;
  db::Connection reader_;
  std::string read_;  // a read's text
};

// Serves the requests once an iteration. A read is served back to back: pausing the timer costs
// about a microsecond inside the measured time, which the floor's reads do not pay either; each
// reply must come out as long as the first (a failure would not), and the last is read through.
// Any other request is made and its reply checked outside the timed part.
void serveEachIteration(benchmark::State& state, ServedRequests& requests, bool read) {
  std::string reply = requests.serveFirst();
  const std::size_t length = reply.size();
  if (read) {
    const std::string text = requests.next();
    for (auto _ : state) {
      reply = requests.serve(text);
      if (reply.size() != length) {
        state.SkipWithError("a reply differs from the first");
        break;
      }
    }
  } else {
    for (auto _ : state) {
      state.PauseTiming();
      check(reply);
      const std::string text = requests.next();
      state.ResumeTiming();
      reply = requests.serve(text);
    }
  }
  check(reply);
}

void Served(benchmark::State& state, const Workload& workload, const char* user) {
  ServedRequests requests(workload, user, served(), gServedRepetition);
  serveEachIteration(state, requests, workload.read);
}

// The statements of the requests a turn serves, as every request after a login's first runs
// them (its connections open and pooled), each request recorded apart: a read asks the same each
// time and is recorded once; kTurn writing requests are each made anew, as users send them. Served
// on the twin account by a login made while capturing, after one unrecorded; every change is
// undone afterwards.
std::vector<std::vector<CapturedStatement>> requestsOf(const Workload& workload, const char* user, int count) {
  StatementCapture capture;
  auto login = twin().logIn(user);
  db::Connection connection;
  connection.open(twin().connectString());
  const auto serve = [&](long repetition) {
    const std::string text = workload.request({connection, repetition, userName(user)});
    std::string reply;
    std::vector<CapturedStatement> statements = capture.record([&] { reply = serveText(workload, login.get(), text); });
    check(reply);
    return statements;
  };
  const auto undo = [&](const std::string& sql) {
    if (!sql.empty()) execute(db::sqliteHandle(connection), sql);
    if (workload.leavesDraftTable) dropDraftTables(db::sqliteHandle(connection));
  };
  const auto undoSql = [&] { return workload.undo ? workload.undo(connection) : std::string(); };
  const std::string undoFirst = undoSql();
  serve(1);
  undo(undoFirst);
  const std::string undoRecorded = undoSql();
  std::vector<std::vector<CapturedStatement>> requests;
  for (int request = 1; request <= count; ++request) requests.push_back(serve(request));
  undo(undoRecorded);
  return requests;
}

struct SqliteCloser {
  void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
using BareConnection = std::unique_ptr<sqlite3, SqliteCloser>;

// A script's statements, prepared once and run again and again: the floor's undo, which runs
// before each timed replay, is not parsed anew each time (the parser's code and data would be what
// the replay then finds in the caches).
class PreparedScript {
 public:
  PreparedScript() = default;
  PreparedScript(sqlite3* handle, const std::string& sql) : handle_(handle) {
    for (const char* rest = sql.c_str(); *rest != '\0';) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(handle, rest, -1, &statement, &rest) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(handle)) + " in: " + sql.substr(0, 300));
      }
      if (statement != nullptr) statements_.emplace_back(statement);
    }
  }

  bool empty() const { return statements_.empty(); }
  void run() {
    for (const auto& statement : statements_) {
      while (sqlite3_step(statement.get()) == SQLITE_ROW) {
      }
      if (sqlite3_reset(statement.get()) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(handle_));
    }
  }

 private:
  sqlite3* handle_ = nullptr;
  std::vector<db::StatementPtr> statements_;
};

// A connection to `account` as a program on bare SQLite makes it: the three files attached as the
// server attaches them, logging ahead with the same syncs, with the same SQL functions, through
// SQLite's own file layer (the server's gives each log room ahead of its frames).
BareConnection openBare(const Account& account) {
  const std::string folder = account.folder();
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2((folder + "/company.db").c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  BareConnection handle(raw);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open the account " + folder);
  sqlite3_busy_timeout(raw, 60000);
  execute(
      raw,
      "ATTACH DATABASE '" + folder + "/system.db' AS vqsystem; ATTACH DATABASE '" + folder +
          "/tempdb.db' AS tempdb; PRAGMA main.journal_mode=WAL; PRAGMA vqsystem.journal_mode=WAL; PRAGMA tempdb.journal_mode=WAL; PRAGMA vqsystem.synchronous=NORMAL; PRAGMA tempdb.synchronous=NORMAL; PRAGMA foreign_keys=OFF");
  db::registerTsqlFunctions(raw);
  return handle;
}

// The served requests of a turn (20 each, made outside the measured time) and the floor's.
constexpr int kTurn = 20;

// The statements the requests of a turn ran, kept prepared on bare connections to `account`, ready
// to run again in their order and to be undone after the last: what the requests cost at the
// least. The undo runs on the connection that wrote them (the one that ran the request's write
// lock, see Connection::beginWriting), as the server's next request writes on its own: a commit
// of another connection would make the replay's connection drop the pages it keeps.
class FloorReplay {
 public:
  FloorReplay(const Workload& workload, const char* user, Account& account)
      : workload_(&workload),
        captured_(requestsOf(workload, user, workload.read ? 1 : kTurn)),
        bare_{openBare(account), openBare(account), openBare(account)},
        handles_{bare_[0].get(), bare_[1].get(), bare_[2].get()},
        statements_(handles_, captured_) {
    writer_ = statements_.handleOf("DELETE FROM main.");
    if (writer_ == nullptr) writer_ = handles_.front();
    reader_.open(account.connectString());
    if (workload.undo) undo_ = PreparedScript(writer_, workload.undo(reader_));
    if (workload.leavesDraftTable) dropDraftTables(writer_);  // left by the served twin
    std::string version = scalar(writer_, kRowVersion);
    for (std::size_t request = 0; request < requests(); ++request) {
      runNext();
      // A writing twin must write here too, not match no row of this account.
      std::string now = scalar(writer_, kRowVersion);
      if (!undo_.empty() && now == version) throw std::runtime_error("the bare statements write nothing");
      version = std::move(now);
    }
    undo();
  }

  std::size_t requests() const { return statements_.requests(); }
  // Runs the turn's next request (a read's one, each time); raises when a statement fails, as a
  // floor that stopped short would cost less than its request.
  void runNext() {
    if (const std::string failed = statements_.run(run_++ % requests()); !failed.empty()) {
      throw std::runtime_error("the bare statements fail:\n" + failed);
    }
  }
  bool writes() const { return !undo_.empty() || workload_->leavesDraftTable; }
  // True when a writing turn's last request has run: its changes are to be undone.
  bool turnRun() const { return writes() && run_ >= requests(); }
  // Undoes the changes of the requests run since the last undo.
  void undo() {
    if (writes() && run_ > 0) {
      undo_.run();
      if (workload_->leavesDraftTable) dropDraftTables(writer_);
    }
    run_ = 0;
  }

  std::size_t size() const { return statements_.size(); }
  const std::vector<CapturedStatement>& captured() const { return captured_.front(); }
  PreparedStatements& statements() { return statements_; }

 private:
  const Workload* workload_;
  std::vector<std::vector<CapturedStatement>> captured_;
  // As many connections as the request used: its own, the login's, the row rights'.
  std::array<BareConnection, 3> bare_;
  std::vector<sqlite3*> handles_;
  PreparedStatements statements_;
  sqlite3* writer_ = nullptr;
  db::Connection reader_;  // for the undo's values
  PreparedScript undo_;
  std::size_t run_ = 0;  // requests run since the last undo
};

void Floor(benchmark::State& state, const Workload& workload, const char* user) {
  FloorReplay floor(workload, user, served());
  for (auto _ : state) {
    floor.runNext();
    if (!floor.turnRun()) continue;
    state.PauseTiming();
    floor.undo();
    state.ResumeTiming();
  }
  floor.undo();  // a turn cut short
  state.SetLabel(std::to_string(floor.size()) + " statements");
  if (std::getenv("CORVANE_BENCH_SHOW_SQL") != nullptr) {
    for (const CapturedStatement& statement : floor.captured())
      std::fprintf(stderr, "%s\n", statement.expanded.c_str());
  }
  if (std::getenv("CORVANE_BENCH_EACH_STATEMENT") != nullptr) floor.statements().printEachReadingStatement(2000);
}

double threadProcessorMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

template <typename Work>
double processorMicroseconds(const Work& work) {
  const double start = threadProcessorMicroseconds();
  work();
  return threadProcessorMicroseconds() - start;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The request served and its floor in turns of kTurn requests each, each request timed alone on
// the thread's processor clock, and their medians compared, so that a stretch of the run that a
// shared machine slows slows both sides alike, while each side keeps its own code
// and data warm through its turn. Each served request is made anew, as users send them (a read
// asks the same each time); the floor replays the statements of as many requests made the same
// way on the twin account, where the served requests change nothing it reads or writes, and
// undoes their changes after its turn.
void Turns(benchmark::State& state, const Workload& workload, const char* user) {
  FloorReplay floor(workload, user, twin());
  ServedRequests requests(workload, user, served(), gServedRepetition);
  requests.serveFirst();
  std::vector<double> servedTimes;
  std::vector<double> floorTimes;
  for (auto _ : state) {
    for (int request = 0; request < kTurn; ++request) {
      const std::string text = requests.next();
      std::string reply;
      servedTimes.push_back(processorMicroseconds([&] { reply = requests.serve(text); }));
      check(reply);
    }
    for (int request = 0; request < kTurn; ++request) {
      floorTimes.push_back(processorMicroseconds([&] { floor.runNext(); }));
      if (floor.turnRun()) floor.undo();
    }
  }
  const double servedMedian = median(servedTimes);
  const double floorMedian = median(floorTimes);
  state.counters["served_us"] = servedMedian;
  state.counters["floor_us"] = floorMedian;
  state.counters["ratio"] = floorMedian > 0 ? servedMedian / floorMedian : 0;
}

// CORVANE_BENCH_ITERATIONS=n repeats each request n times rather than as often as the library
// decides, so that a profiler counts the same work in every run.
void iterationsWhenAsked(benchmark::internal::Benchmark* benchmark) {
  const char* iterations = std::getenv("CORVANE_BENCH_ITERATIONS");
  if (iterations != nullptr && std::atol(iterations) > 0) benchmark->Iterations(std::atol(iterations));
}

#define AGAINST_THE_FLOOR(name, workload, user)                                                                       \
  BENCHMARK_CAPTURE(Floor, name / user, workload, #user)->Unit(benchmark::kMicrosecond)->Apply(iterationsWhenAsked);  \
  BENCHMARK_CAPTURE(Served, name / user, workload, #user)->Unit(benchmark::kMicrosecond)->Apply(iterationsWhenAsked); \
  BENCHMARK_CAPTURE(Turns, name / user, workload, #user)->Unit(benchmark::kMicrosecond)->Apply(iterationsWhenAsked)

AGAINST_THE_FLOOR(OperationList, kList, demo);
AGAINST_THE_FLOOR(LoanRead, kLoanRead, demo);
AGAINST_THE_FLOOR(LoanRead, kLoanRead, clerk);
AGAINST_THE_FLOOR(Navigation, kNavigation, demo);
AGAINST_THE_FLOOR(Navigation, kNavigation, clerk);
AGAINST_THE_FLOOR(OperationEdit, kEdit, demo);
AGAINST_THE_FLOOR(LoanSave, kSave, demo);
AGAINST_THE_FLOOR(LoanSave, kSave, clerk);
AGAINST_THE_FLOOR(ClaimSave, kClaimSave, demo);
AGAINST_THE_FLOOR(ListPage, kListPage, demo);
AGAINST_THE_FLOOR(ListPage, kListPage, clerk);
AGAINST_THE_FLOOR(LedgerList, kLedgerList, demo);
AGAINST_THE_FLOOR(LedgerList, kLedgerList, clerk);
AGAINST_THE_FLOOR(Draft, kDraft, demo);

// ---- at scale: the demo account against one with 1,000,000 more loans and 1,000,000 more claims
// (a line each), generated inside SQLite after the bench's own vouchers and ledger. A quarter of
// the loans wait for the first approver of their flow, the rest are approved; the claims are
// approved. Row versions are set directly rather than by the insert triggers, which are made again
// afterwards as the schema has them. No statistics are gathered here: what the planner needs, the
// product must see to itself.

std::string millionLoans() {
  return "DROP TRIGGER KX_LoanVouch_ts_insert; DROP TRIGGER KX_LoanVouch_Sub_ts_insert;WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) INSERT INTO KX_LoanVouch (GUID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strItemClassID, strItemID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, dtExpDate, strPersonID, blnAudi, intBudPass, strAuditorID, blnBegin, blnAllBill, ts) SELECT printf('{%08X-0000-4000-8000-%012X}', i, i), CASE i % 2 WHEN 0 THEN '301' ELSE '302' END, printf('BJ%09d', i), '2025-01-15 00:00:00', CASE i % 3 WHEN 0 THEN '0301' WHEN 1 THEN '02' ELSE '04' END, '0005', '01', 'P2601', '人民币', 1, 100 + i % 500, 100 + i % 500, 'bench', '2025-03-15 00:00:00', '李晓燕', 1, CASE WHEN i % 4 = 0 THEN 0 ELSE 1 END, CASE WHEN i % 4 = 0 THEN NULL ELSE 'demo' END, 0, 0, 100000 + i FROM n;INSERT INTO KX_LoanVouch_Sub (GUID, MGuid, strBalanceID, dblMoney, ts) SELECT printf('{%08X-0000-4000-C000-%012X}', AutoID, AutoID), GUID, '1', dblMoney, 5000000 + AutoID FROM KX_LoanVouch WHERE strVouchID LIKE 'BJ%';INSERT INTO ApprovalFlowInstances (cBillType, cBillGUID, cBillCode, cDocument, cSubmitter, iState) SELECT '45', GUID, strVouchID, '<EAdata/>', '李晓燕', CASE WHEN strAuditorID IS NULL THEN 0 ELSE 2 END FROM KX_LoanVouch WHERE strVouchID LIKE 'BJ%';CREATE TRIGGER KX_LoanVouch_ts_insert AFTER INSERT ON KX_LoanVouch BEGIN UPDATE Corvane_RowVersion SET value = value + 1; UPDATE KX_LoanVouch SET ts = (SELECT value FROM Corvane_RowVersion) WHERE rowid = NEW.rowid; END;CREATE TRIGGER KX_LoanVouch_Sub_ts_insert AFTER INSERT ON KX_LoanVouch_Sub BEGIN UPDATE Corvane_RowVersion SET value = value + 1; UPDATE KX_LoanVouch_Sub SET ts = (SELECT value FROM Corvane_RowVersion) WHERE rowid = NEW.rowid; END;";
}

std::string millionClaims() {
  return "DROP TRIGGER KX_ExpenVouch_ts_insert; DROP TRIGGER KX_ExpenVouch_Sub_ts_insert;WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) INSERT INTO KX_ExpenVouch (GUID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, intBudPass, strAuditorID, ts) SELECT printf('{%08X-0000-4000-9000-%012X}', i, i), CASE i % 2 WHEN 0 THEN '201' ELSE '202' END, printf('CB%09d', i), '2025-02-15 00:00:00', CASE i % 3 WHEN 0 THEN '0301' WHEN 1 THEN '02' ELSE '04' END, '0005', '人民币', 1, 50 + i % 700, 50 + i % 700, 'bench', '李晓燕', 1, 1, 'demo', 1200000 + i FROM n;INSERT INTO KX_ExpenVouch_Sub (MGuid, strIOItem, dblVouch, dblNumber, dblMoney, dblOldMoney, intAppend, ts) SELECT GUID, '202', dblMoney, 1, dblMoney, dblMoney, 1, 2300000 + AutoID FROM KX_ExpenVouch WHERE AutoID > 4;CREATE TRIGGER KX_ExpenVouch_ts_insert AFTER INSERT ON KX_ExpenVouch BEGIN UPDATE Corvane_RowVersion SET value = value + 1; UPDATE KX_ExpenVouch SET ts = (SELECT value FROM Corvane_RowVersion) WHERE rowid = NEW.rowid; END;CREATE TRIGGER KX_ExpenVouch_Sub_ts_insert AFTER INSERT ON KX_ExpenVouch_Sub BEGIN UPDATE Corvane_RowVersion SET value = value + 1; UPDATE KX_ExpenVouch_Sub SET ts = (SELECT value FROM Corvane_RowVersion) WHERE rowid = NEW.rowid; END;";
}

Account& accountAtScale(long vouchers) {
  static Account demo("scale-demo", encodeMinimal, benchVouchers() + postedLedger());
  static Account million("scale-million", encodeMinimal,
                         benchVouchers() + postedLedger() + millionLoans() + millionClaims() +
                             "UPDATE Corvane_RowVersion SET value = 8000000;");
  return vouchers == 0 ? demo : million;
}

// Each request at scale counts its repetitions per account and user, so that approval and
// conversion take the same vouchers on both accounts.
std::map<std::tuple<const Workload*, long, std::string>, long> gScaleRepetitions;

void AtScale(benchmark::State& state, const Workload& workload, const char* user = "demo") {
  ServedRequests requests(workload, user, accountAtScale(state.range(0)),
                          gScaleRepetitions[{&workload, state.range(0), user}]);
  state.SetLabel(scalar(requests.reader(), "SELECT count(*) FROM KX_LoanVouch") + " loans, " +
                 scalar(requests.reader(), "SELECT count(*) FROM KX_ExpenVouch") + " claims in all");
  serveEachIteration(state, requests, workload.read);
}
void atScaleBoth(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("vouchers")->Arg(0)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Apply(iterationsWhenAsked);
}

// A workload that approves or posts one voucher a request runs a fixed number of times, within
// the vouchers the account holds for it: the library's own growing rounds would use them up.
void atScaleOnTargets(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(kVoucherTargets / 3);
  atScaleBoth(benchmark);
}

const Workload kClaimRead{.serve = serveWith<CExpense>, .request = claimReadRequest, .read = true};
const Workload kApproval{.serve = serveWith<CAudit>, .request = approvalRequest};
const Workload kConversion{.serve = serveWith<CMakePZ>, .request = conversionRequest};
const Workload kLoanFirst{.serve = serveWith<CLoan>, .request = navigationStep<0, 0>, .read = true};
const Workload kLoanPrevious{.serve = serveWith<CLoan>, .request = navigationStep<2, 4>, .read = true};
const Workload kLoanNext{.serve = serveWith<CLoan>, .request = navigationStep<1, 4>, .read = true};
const Workload kLoanLast{.serve = serveWith<CLoan>, .request = navigationStep<-1, 0>, .read = true};
const Workload kClaimFirst{.serve = serveWith<CExpense>, .request = navigationStep<0, 0>, .read = true};
const Workload kClaimPrevious{.serve = serveWith<CExpense>, .request = navigationStep<2, 3>, .read = true};
const Workload kClaimNext{.serve = serveWith<CExpense>, .request = navigationStep<1, 3>, .read = true};
const Workload kClaimLast{.serve = serveWith<CExpense>, .request = navigationStep<-1, 0>, .read = true};
const Workload kLoanSaveNumbered{.serve = serveWith<CLoan>, .request = numberedSaveRequest};
const Workload kListPageLast{.serve = serveWith<CQuery>, .request = awaitingPageRequest<true>, .read = true};

// The reads first, as the administrator and as the clerk, whose data rights narrow every one of
// them (two thirds of the million loans and claims lie within his rights), while both accounts
// hold only what they were made with: the saves after them add vouchers in entry, which the
// navigation lists.
BENCHMARK_CAPTURE(AtScale, LoanRead, kLoanRead)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanFirst, kLoanFirst)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanPrevious, kLoanPrevious)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanNext, kLoanNext)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanLast, kLoanLast)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ClaimRead, kClaimRead)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ClaimFirst, kClaimFirst)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ClaimPrevious, kClaimPrevious)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ClaimNext, kClaimNext)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ClaimLast, kClaimLast)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ListPageFirst, kListPage)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ListPageLast, kListPageLast)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LedgerList, kLedgerList)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanRead / clerk, kLoanRead, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanFirst / clerk, kLoanFirst, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanPrevious / clerk, kLoanPrevious, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanNext / clerk, kLoanNext, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanLast / clerk, kLoanLast, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ClaimFirst / clerk, kClaimFirst, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ClaimLast / clerk, kClaimLast, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ListPageFirst / clerk, kListPage, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ListPageLast / clerk, kListPageLast, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LedgerList / clerk, kLedgerList, "clerk")->Apply(atScaleBoth);
// Then what changes the accounts.
BENCHMARK_CAPTURE(AtScale, LoanSave, kSave)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanSaveNumbered, kLoanSaveNumbered)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, LoanSave / clerk, kSave, "clerk")->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, ClaimSave, kClaimSave)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, Approval, kApproval)->Apply(atScaleOnTargets);
BENCHMARK_CAPTURE(AtScale, Draft, kDraft)->Apply(atScaleBoth);
BENCHMARK_CAPTURE(AtScale, Conversion, kConversion)->Apply(atScaleOnTargets);

// The count of the keys of the loans awaiting approval (but those their flow sent back), as a
// program would count them on bare SQLite by the best index it could make for them: one that holds
// those vouchers alone and all it reads of them. The list page's own count must come near it.
void AwaitingKeyCount(benchmark::State& state) {
  Account& account = accountAtScale(state.range(0));
  db::Connection bare;
  bare.open(account.connectString());
  sqlite3* handle = db::sqliteHandle(bare);
  execute(
      handle,
      "CREATE INDEX IF NOT EXISTS bench_awaiting ON KX_LoanVouch (blnAudi, AutoID, strAuditorID, GUID) WHERE blnAudi = 1 AND ifnull(strAuditorID, '') = ''");
  const std::string count =
      "SELECT count(*) FROM KX_LoanVouch INDEXED BY bench_awaiting WHERE blnAudi = 1 AND ifnull(strAuditorID, '') = '' AND GUID NOT IN (SELECT cBillGUID FROM ApprovalFlowInstances WHERE cBillType IN ('45') AND iState = 3)";
  const std::vector<CapturedStatement> statements{{count, count}};
  {
    PreparedStatements prepared({handle}, statements);
    state.SetLabel(scalar(handle, count) + " keys");
    for (auto _ : state) prepared.run();
  }
  execute(handle, "DROP INDEX bench_awaiting");
}
BENCHMARK(AwaitingKeyCount)->Apply(atScaleBoth);

// ---- the list served by several threads at once, each with its own login (as the same user, or
// each as a user of its own, whose rights are rows of their own); requests per second.

std::string usersOfTheirOwn() {
  return "INSERT INTO vqsystem.UA_User (cUser_ID, cUser_Name, cPassword) SELECT 'bench' || n, 'bench', cPassword FROM vqsystem.UA_User, (WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < 7) SELECT n FROM k) WHERE cUser_ID = 'demo';INSERT INTO vqsystem.UA_Role (cUser_id, cgroup_id) SELECT cUser_ID, 'KXADMIN' FROM vqsystem.UA_User WHERE cUser_ID LIKE 'bench%';";
}

void ListInThreads(benchmark::State& state, bool userOfItsOwn) {
  static Account account("threads", encodeMinimal, usersOfTheirOwn());
  gLocaleID = "zh-CN";
  auto login = account.logIn(userOfItsOwn ? "bench" + std::to_string(state.thread_index()) : "demo");
  for (auto _ : state) benchmark::DoNotOptimize(serveText(kList, login.get(), "<req><func name='get'/></req>"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(ListInThreads, SameUser, false)->ThreadRange(1, 8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ListInThreads, UserEach, true)->ThreadRange(1, 8)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A login, as `corvane call` makes one per request, with the password hashed at each cost.
void LogIn(benchmark::State& state, const db::PasswordEncoder& encoder) {
  static std::unique_ptr<Account> account;
  account = std::make_unique<Account>("login", encoder);
  for (auto _ : state) benchmark::DoNotOptimize(account->logIn());
  account.reset();
}
BENCHMARK_CAPTURE(LogIn, MinimalHashCost, encodeMinimal)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LogIn, InteractiveHashCost, encodeInteractive)->Unit(benchmark::kMillisecond);

// ---- the table of ratios at the end of the run

class RatioReporter : public RunTimesReporter {
 public:
  RatioReporter() : RunTimesReporter(Clock::Processor) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    RunTimesReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const auto served = run.counters.find("served_us");
      if (name.rfind("Turns/", 0) == 0 && served != run.counters.end()) {
        turns_[name.substr(6)] = {served->second.value, run.counters.at("floor_us").value};
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (!turns_.empty()) std::printf("\nprocessor time medians, served and floor in turns\n");
    for (const auto& [name, turn] : turns_) printLine("served / floor    " + name, turn.served, turn.floor);
    std::printf("\nprocessor time ratios\n");
    for (const auto& [name, time] : times()) {
      if (name.rfind("Served/", 0) == 0) {
        const std::string rest = name.substr(7);
        printRatio("served / floor    " + rest, time, "Floor/" + rest);
        const std::string clerk = " / clerk";
        if (rest.size() > clerk.size() && rest.compare(rest.size() - clerk.size(), clerk.size(), clerk) == 0) {
          const std::string request = rest.substr(0, rest.size() - clerk.size());
          printRatio("clerk / demo      " + request, time, "Served/" + request + " / demo");
        }
      }
      const std::string million = "/vouchers:1000000";
      if (name.size() > million.size() && name.compare(name.size() - million.size(), million.size(), million) == 0) {
        const std::string base = name.substr(0, name.size() - million.size());
        printRatio("1M / demo         " + base, time, base + "/vouchers:0");
        if (base == "AtScale/ListPageFirst" || base == "AtScale/ListPageLast") {
          printRatio("page / key count  " + base + " at 1M", time, "AwaitingKeyCount" + million);
        }
      }
    }
  }

 private:
  void printRatio(const std::string& what, double time, const std::string& against) const {
    printLine(what, time, timeOf(against));
  }
  static void printLine(const std::string& what, double time, double other) {
    if (other <= 0) return;
    std::printf("%-60s %10.1f us %10.1f us %6.2fx\n", what.c_str(), time, other, time / other);
  }

  struct Turn {
    double served;
    double floor;
  };
  std::map<std::string, Turn> turns_;
};

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  corvane::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// Money against any order of requests. Each sequence starts from the demo account, with the clerk
// allowed to settle, approve, pay and post (his data rights stay narrowed) and posting settings for
// every kind, and serves a few dozen requests drawn at random (from a fixed seed, so that every run
// serves the same ones) from what a user or an attacker may send: loans and claims saved anew and
// again with good and bad amounts, rates (the account's and others) and home amounts, submitted,
// approved and un-approved, withdrawn and deleted; receipt and payment lines inserted, edited,
// moved to other claims and deleted; loans paid in cash, by transfer and by cheque; loan
// write-offs in every mode, taken back, beyond what is open, on lines the claim is not offered, by
// expense and income claims; lines paid through the net bank, withdrawn, confirmed or rejected by
// the bank; ledger vouchers made and voided, and previews edited (as an accountant or an attacker
// edits them) and saved; now and then the process serving a request that commits money killed at
// one of its database calls; by the administrator and by the clerk, several funcs
// in one request, with and without goon. Vouchers are in the home currency or in 美元, whose rate
// moves between the days loans and claims are dated on: a claim carries its own day's rate or
// the rate of an open loan it writes off, and claims repay loans as users settle them (a full or
// partial write-off and the lines that settle the rest, a cheque marked used and paid by the
// claim's own cheque). After every request the account's rows must keep the money invariants
// (support/MoneyInvariants.h), and a writing func of the loan and claim classes that failed must
// have left nothing: the account is as the same request without it leaves it. After every 20th
// request, and after the last, the loan views must show what is open on each loan.

#include "support/MoneyInvariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/ClassTable.h"
#include "host/BankPay.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/DbFaultHook.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "request/Messages.h"
#include "request/Values.h"
#include "support/AccountBackup.h"
#include "support/CaseAccount.h"
#include "support/DraftEdits.h"
#include "support/KilledRequest.h"
#include "support/LoanViews.h"
#include "support/MoneyState.h"

namespace corvane {
namespace {

// The sanitizers make every request several times slower: fewer sequences keep the test about as
// long there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSequences = 15;
#else
constexpr int kSequences = 45;
#endif
constexpr int kRequestsPerSequence = 60;
// The loan views are read after every this many requests, and after the last.
constexpr int kViewsEvery = 20;
// Now and then the process serving a request that commits money is killed, at one of its first
// database calls.
constexpr int kKilledPercent = 4;
constexpr int kLastCallKilled = 80;
constexpr DateTime kLoginDate{2026, 1, 31};

// The clerk may settle, approve, pay and post; the vouchers he may see stay those of his data
// rights. Both users approve every step of the flows. Posting settings cover every kind and
// currency: the bank (1002) takes the lines settled by bank transfer or cheque, cash (1001) those
// paid in cash.
constexpr const char* kSetup[] = {
    "INSERT INTO vqsystem..UA_HoldAuth (cAcc_ID, iYear, cUser_ID, iIsUser, cAuth_ID) VALUES ('001', 2026, 'KXCLERK', 0, 'KX020302'), ('001', 2026, 'KXCLERK', 0, 'KX020305'), ('001', 2026, 'KXCLERK', 0, 'KX020201'), ('001', 2026, 'KXCLERK', 0, 'KX020202'), ('001', 2026, 'KXCLERK', 0, 'KX020401'), ('001', 2026, 'KXCLERK', 0, 'KX020402'), ('001', 2026, 'KXCLERK', 0, 'KX020501'), ('001', 2026, 'KXCLERK', 0, 'KX020502'), ('001', 2026, 'KXCLERK', 0, 'KX0206')",
    "INSERT INTO ApprovalFlowApprovers (cBillType, iStep, cUserID) SELECT cBillType, iStep, 'clerk' FROM ApprovalFlowSteps",
    // The approved loan JK2026010001 and claim BX2026010001 of the salesman 0005 are the clerk's,
    // and so is a second approved claim of his, not yet settled.
    "UPDATE KX_LoanVouch SET strPersonID = N'李晓燕' WHERE AutoID = 1",
    "UPDATE KX_ExpenVouch SET strPersonID = N'李晓燕' WHERE AutoID = 3",
    "INSERT INTO KX_ExpenVouch (GUID, AutoID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, intBudPass, strAuditorID) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-000000000009}', 9, '202', 'BX2026010009', '2026-01-20 00:00:00', '0301', '0005', N'人民币', 1, 1200, 1200, N'客户招待', N'李晓燕', 1, 0, N'周建国')",
    // An approved, settled claim of his in 美元 whose lines, converted one by one, leave a rounding
    // cent: three of 0.07 (0.50 each at 7.18) paid 0.21 in cash (1.51).
    "INSERT INTO KX_ExpenVouch (GUID, AutoID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, intBudPass, strAuditorID, strVerifier) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-00000000000B}', 11, '201', 'BX2026010011', '2026-01-20 00:00:00', '0301', '0005', N'美元', 7.18, 0.21, 1.51, N'境外停车费', N'李晓燕', 1, 0, N'周建国', N'周建国')",
    "INSERT INTO KX_ExpenVouch_Sub (MGuid, dblMoney, dblOldMoney, dblNumber) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-00000000000B}', 0.07, 0.5, 1), ('{7C2E9B40-1D3F-4E6A-8B02-00000000000B}', 0.07, 0.5, 1), ('{7C2E9B40-1D3F-4E6A-8B02-00000000000B}', 0.07, 0.5, 1)",
    "INSERT INTO KX_BalanceInfo (ExpenGUID, intIOType, strBalanceID, dblMoney) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-00000000000B}', 2, '1', 0.21)",
    // An approved loan of his paid by cheque (1500) and by cash carried only as dblPreMoney (600),
    // and an approved income claim of his of 800, which may repay them.
    "INSERT INTO KX_LoanVouch (GUID, AutoID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, intBudPass, strAuditorID, blnBegin, blnAllBill) VALUES ('{3A6F0C21-5B1E-4C8A-9D01-000000000004}', 4, '301', 'JK2026010004', '2026-01-15 00:00:00', '0301', '0005', N'人民币', 1, 0, 2100, N'展会支票借款', N'李晓燕', 1, 1, N'周建国', 0, 1)",
    "INSERT INTO KX_LoanVouch_Sub (MGuid, strBalanceID, dblMoney, dblPreMoney, strBillID, strPayBankID) VALUES ('{3A6F0C21-5B1E-4C8A-9D01-000000000004}', '2', NULL, 1500, 'ZP0115001', '01'), ('{3A6F0C21-5B1E-4C8A-9D01-000000000004}', '1', 0, 600, NULL, NULL)",
    // Its cheque, started in the cheque book at the loan's approval.
    "INSERT INTO ChequeBook (cn_id, cCode, csettle, mc, bill_date, cremark, cdept, cperson, cget, bWritten) VALUES ('ZP0115001', '1002', '2', 1500, '2026-01-15', N'展会支票借款', N'华东销售组', N'王海涛', '', 0)",
    "INSERT INTO KX_ExpenVouch (GUID, AutoID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, intBudPass, strAuditorID) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-00000000000A}', 10, '102', 'SR2026010010', '2026-01-20 00:00:00', '0301', '0005', N'人民币', 1, 800, 800, N'展会押金退回', N'李晓燕', 1, 0, N'周建国')",
    // Day rates of 美元 apart from the period's by more than its tolerance.
    "INSERT INTO exch (cexch_name, itype, iperiod, cdate, nflat) VALUES ('美元', 1, 1, '2026.01.10', 7.25), ('美元', 1, 1, '2026.01.25', 7.09)",
    // Amount limits, to warn only, for the borrowers that had none.
    "INSERT INTO KX_PersonCtrl (strPersonCode, blnDay, intDay, strDayCtrType, blnNumber, intNumber, strNumCtrType, blnMoney, intMoney, strMonCtrType) VALUES ('0003', 0, 0, '0', 0, 0, '0', 1, 100000, '0'), ('0004', 0, 0, '0', 0, 0, '0', 1, 100000, '0'), ('0006', 0, 0, '0', 0, 0, '0', 1, 100000, '0')",
    // An approved loan of his in 美元 of 10 January, at that day's rate, paid in cash (300) and by
    // cheque (500), and an approved expense claim of his of 25 January (400) at the loan's rate, which
    // it may write off at that rate although the account's has moved.
    "INSERT INTO KX_LoanVouch (GUID, AutoID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, intBudPass, strAuditorID, blnBegin, blnAllBill) VALUES ('{3A6F0C21-5B1E-4C8A-9D01-000000000005}', 5, '301', 'JK2026010005', '2026-01-10 00:00:00', '0301', '0005', N'美元', 7.25, 300, 5800, N'境外展会借款', N'李晓燕', 1, 1, N'周建国', 0, 1)",
    "INSERT INTO KX_LoanVouch_Sub (MGuid, strBalanceID, dblMoney, dblPreMoney, strBillID, strPayBankID) VALUES ('{3A6F0C21-5B1E-4C8A-9D01-000000000005}', '1', 300, 0, NULL, NULL), ('{3A6F0C21-5B1E-4C8A-9D01-000000000005}', '2', NULL, 500, 'ZP0110001', '01')",
    "INSERT INTO ChequeBook (cn_id, cCode, csettle, mc, bill_date, cremark, cdept, cperson, cget, bWritten) VALUES ('ZP0110001', '1002', '2', 500, '2026-01-10', N'境外展会借款', N'华东销售组', N'王海涛', '', 0)",
    "INSERT INTO KX_ExpenVouch (GUID, AutoID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, intBudPass, strAuditorID) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-00000000000C}', 12, '201', 'BX2026010012', '2026-01-25 00:00:00', '0301', '0005', N'美元', 7.25, 400, 2900, N'境外差旅', N'李晓燕', 1, 0, N'周建国')",
    "DELETE FROM KX_PzSet_OP",
    "INSERT INTO KX_PzSet_OP (strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('付款', '1', NULL, '人民币', '1001'), ('收款', '1', NULL, '人民币', '1001'), ('付款', '2', NULL, '人民币', '1002'), ('收款', '2', NULL, '人民币', '1002'), ('付款', '3', NULL, '人民币', '1002'), ('收款', '3', NULL, '人民币', '1002'), ('付款', '1', NULL, '美元', '1001'), ('收款', '1', NULL, '美元', '1001'), ('付款', '2', NULL, '美元', '1002'), ('收款', '2', NULL, '美元', '1002'), ('付款', '3', NULL, '美元', '1002'), ('收款', '3', NULL, '美元', '1002')",
    "INSERT INTO KX_PzSet_IO (strOperatType, strIOItemCode, strCurrency, strSubject, blnModiDire) VALUES ('101', NULL, '人民币', '6051', 1), ('102', NULL, '人民币', '6051', 1), ('201', NULL, '人民币', '660201', 1), ('202', NULL, '人民币', '660202', 1), ('301', NULL, '人民币', '1221', 0), ('302', NULL, '人民币', '1221', 0), ('101', NULL, '美元', '6051', 1), ('102', NULL, '美元', '6051', 1), ('201', NULL, '美元', '660201', 1), ('202', NULL, '美元', '660202', 1), ('301', NULL, '美元', '1221', 0), ('302', NULL, '美元', '1221', 0)",
};

// Some sequences run without approval flows (vouchers are approved directly), some save and submit
// at once.
constexpr const char* kWithoutFlows = "DELETE FROM ApprovalFlowSteps";
constexpr const char* kSubmitOnSave = "UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'KX' AND cID = '105'";

// The ledger accounts of the posting settings above: the money account of each settle style (cash,
// cheque, transfer) and the loans' account.
const PostingAccounts kPostingAccounts{{{"1", "1001"}, {"2", "1002"}, {"3", "1002"}}, "1221"};

constexpr const char* kLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";         // JK2026010001, 5000, approved
constexpr const char* kClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";        // BX2026010001, 2300, approved
constexpr const char* kChequeLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000004}";   // JK2026010004, by cheque
constexpr const char* kSecondClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000009}";  // BX2026010009, 1200
constexpr const char* kIncomeClaim = "{7C2E9B40-1D3F-4E6A-8B02-00000000000A}";  // SR2026010010, 800

// The tables whose rows a writing func of the loan and claim classes may change.
constexpr const char* kVoucherTables[] = {"KX_LoanVouch",      "KX_LoanVouch_Sub",      "KX_ExpenVouch",
                                          "KX_ExpenVouch_Sub", "KX_BalanceInfo",        "KX_ExpenLoanInfo",
                                          "NetBankBills",      "ApprovalFlowInstances", "Corvane_RowVersion"};

struct User {
  const char* id;
  const char* name;
};
constexpr User kUsers[] = {{"demo", "周建国"}, {"clerk", "李晓燕"}};

// Claimants with their departments: the clerk may see the first three, not the others.
struct Claimant {
  const char* person;
  const char* department;
};
constexpr Claimant kClaimants[] = {{"0005", "0301"}, {"0003", "02"}, {"0004", "02"}, {"0009", "04"}, {"0006", "0301"}};

// The days vouchers are dated on, with the rates of 美元 a voucher of that day may carry: the
// account's (the setup's day rate, or the period's 7.18 on a day without one) and two within its
// tolerance of 0.01. Loans are dated before claims, and the account's rate moves between them, so
// that a claim writes a loan off at the loan's rate or at its own day's.
struct VoucherDay {
  const char* date;
  const char* rates[3];
};
constexpr VoucherDay kLoanDays[] = {{"2026-01-10", {"7.25", "7.2433", "7.259"}},
                                    {"2026-01-20", {"7.18", "7.1779", "7.189"}}};
constexpr VoucherDay kClaimDays[] = {{"2026-01-20", {"7.18", "7.1779", "7.189"}},
                                     {"2026-01-25", {"7.09", "7.0811", "7.0999"}}};

// The borrowers with an amount limit: the demo's and those of the setup.
constexpr const char* kLimitedBorrowers[] = {"0003", "0004", "0005", "0006", "0009"};

struct PayeeBank {
  const char* code;
  const char* name;
  const char* account;
};
constexpr PayeeBank kPayeeBanks[] = {{"01", "招商银行苏州分行", "6225880212345678"},
                                     {"02", "中国银行苏州分行", "6217856100012345"},
                                     {"01", "工商银行苏州分行", "6222020200010005"}};

constexpr const char* kGoodAmounts[] = {"100",     "250.5", "300",  "800",  "1000",
                                        "1200.75", "2000",  "3000", "0.01", "99.99"};
// clang-format off
constexpr const char* kBadAmounts[] = {"-1000", "-0.01", "0",   "NaN", "inf", "0x12C", "300,00", "３００",
                                       "0.005", "1e3",   "abc", "",    " 12", "+5",    "1.0.0",  "100.001",
                                       "922337203685477.58", "10000000000000"};
// clang-format on

std::string attribute(const char* name, const std::string& value) {
  std::string escaped;
  for (const char c : value) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else {
      escaped += c;
    }
  }
  return std::string(" ") + name + "=\"" + escaped + "\"";
}

std::string element(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + text + "</" + name + ">";
}

class Dice {
 public:
  explicit Dice(unsigned seed) : engine_(seed) {}

  int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine_); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
  }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
  }
  std::string pickText(std::initializer_list<const char*> texts) {
    return *std::next(texts.begin(), below(static_cast<int>(texts.size())));
  }

 private:
  std::mt19937 engine_;
};

// One step of a sequence: a request served by a class as a user, or the bank's answer to a bill.
struct Step {
  std::string progId;  // empty for the bank
  const User* user = &kUsers[0];
  std::string request;  // the request document; for the bank, the payment row
  bool confirm = true;  // for the bank
  // The request is a preview ("getpzdata"), which is edited and saved ("SaveTempPZData").
  bool edit = false;
  // The request's process is killed at this call of the database layer; 0: it is not.
  int killAt = 0;
};

struct Func {
  std::string name;
  std::string in;  // the func's `in` element
};

// Draws the requests of a sequence from the account's state as a client (or an attacker) knows it.
class RequestMaker {
 public:
  RequestMaker(Dice& dice, const MoneyState& state, int& counter) : dice_(dice), state_(state), counter_(counter) {}

  Step next() {
    Step step;
    step.user = &kUsers[dice_.chance(40) ? 1 : 0];
    user_ = step.user;
    if (dice_.chance(55) && progress(step)) return step;
    const int roll = dice_.below(100);
    if (roll < 14) {
      step.progId = "Corvane.CLoan";
      step.request = request(loanFuncs());
    } else if (roll < 48) {
      step.progId = "Corvane.CExpense";
      step.request = request(claimFuncs());
    } else if (roll < 66) {
      step.progId = "Corvane.CAudit";
      step.request = request(approvalFuncs());
    } else if (roll < 82) {
      step.progId = "Corvane.CNetPay";
      step.request = request(paymentFuncs());
    } else if (roll < 90 && bankAnswer(step)) {
      return step;
    } else if (dice_.chance(30)) {
      step.progId = "Corvane.CMakePZ";
      step.edit = true;
      step.request = request({posting(std::nullopt, Draft::Preview)});
    } else {
      step.progId = "Corvane.CMakePZ";
      step.request = request(postingFuncs());
    }
    return step;
  }

 private:
  std::string request(const std::vector<Func>& funcs) {
    std::string text = "<req>";
    for (const Func& func : funcs) {
      text += "<func" + attribute("name", func.name) + (dice_.chance(50) ? attribute("goon", "1") : "") + ">" +
              func.in + "</func>";
    }
    return text + "</req>";
  }

  int funcCount() {
    const int roll = dice_.below(100);
    return roll < 70 ? 1 : roll < 94 ? 2 : 3;
  }

  // --- vouchers as the user knows them ----------------------------------------------------------

  // Whether the clerk's data rights take in a voucher: one he entered, for a claimant of his.
  bool clerkSees(const std::string& enteredBy, const std::string& person, const std::string& department) const {
    for (int i = 0; i < 3; ++i) {
      if (person == kClaimants[i].person && department == kClaimants[i].department) return enteredBy == "李晓燕";
    }
    return false;
  }

  // The vouchers the user may move on: all for the administrator, his own for the clerk.
  template <typename Voucher>
  std::vector<const Voucher*> ownFor(const std::vector<Voucher>& vouchers) const {
    std::vector<const Voucher*> own;
    for (const Voucher& voucher : vouchers) {
      if (user_ != &kUsers[1] || clerkSees(voucher.enteredBy, voucher.person, voucher.department))
        own.push_back(&voucher);
    }
    return own;
  }

  // A voucher drawn from `vouchers`: for the clerk mostly one of his own, an attacker's guess now and
  // then.
  template <typename Voucher>
  const Voucher& pickFor(const std::vector<Voucher>& vouchers) {
    if (user_ == &kUsers[1] && dice_.chance(80)) {
      const std::vector<const Voucher*> his = ownFor(vouchers);
      if (!his.empty()) return *dice_.pick(his);
    }
    return dice_.pick(vouchers);
  }

  const Claimant& claimant() {
    if (user_ == &kUsers[1] && dice_.chance(80)) return kClaimants[dice_.below(3)];
    return dice_.pick(kClaimants);
  }

  // --- a voucher's next step in its life ---------------------------------------------------------

  // Moves a voucher on: submitted, approved, settled, paid, confirmed, posted. False when the
  // voucher drawn has no next step.
  bool progress(Step& step) {
    const bool loan = dice_.chance(35);
    const std::vector<const Loan*> loans = ownFor(state_.loans);
    const std::vector<const Claim*> claims = ownFor(state_.claims);
    if (loan && !loans.empty()) return progressLoan(*dice_.pick(loans), step);
    if (!claims.empty()) return progressClaim(*dice_.pick(claims), step);
    return false;
  }

  // Approves the voucher directly ("CheckAudit") or as the approval side does ("AuditVouch").
  void approve(const std::string& guid, const std::string& ts, const std::string& type, const std::string& number,
               Step& step) {
    step.progId = "Corvane.CAudit";
    const bool direct = dice_.chance(50);
    const std::string row = "<row" + attribute(direct ? "guid" : "strGUID", guid) + attribute("ts", ts) +
                            attribute("strType", type) + attribute("strVouchID", number) + "/>";
    Func func{"CheckAudit", "<in><list flag=\"1\">" + row + "</list></in>"};
    if (!direct) {
      func = {"AuditVouch", "<in><EASTdata><task EAAID=\"\" remark=\"同意\"/></EASTdata><strGUID><Rows flag=\"1\">" +
                                row + "</Rows></strGUID></in>"};
    }
    step.request = request({func});
  }

  // Pays one of the lines not yet at the bank, or has the bank answer one that waits, or posts.
  template <typename Line>
  bool payOrPost(const std::vector<Line>& lines, const std::string& guid, const std::string& ts,
                 const std::string& typeCode, const std::string& number, Step& step) {
    std::vector<const Line*> unpaid;
    for (const Line& line : lines) {
      if (line.payId.empty() && line.money && !line.payBank.empty()) unpaid.push_back(&line);
      if (const BankBill* bill = state_.bill(line.guid); bill && bill->state == 0 && dice_.chance(60)) {
        step.progId.clear();
        step.request = line.guid;
        step.confirm = dice_.chance(80);
        return true;
      }
    }
    if (!unpaid.empty() && dice_.chance(75)) {
      step.progId = "Corvane.CNetPay";
      step.request = request({{"netpay", "<in><row" + attribute("guid", dice_.pick(unpaid)->guid) +
                                             attribute("strtypecode", typeCode) + "/></in>"}});
      return true;
    }
    step.progId = "Corvane.CMakePZ";
    step.request = request({posting(Voucher{guid, ts, typeCode, "", number, "", "", ""})});
    return true;
  }

  bool progressLoan(const Loan& loan, Step& step) {
    if (!loan.maker.empty()) return false;
    if (!loan.auditor.empty()) return payOrPost(loan.lines, loan.guid, loan.ts, loan.typeCode, loan.vouchId, step);
    if (loan.submitted) {
      approve(loan.guid, loan.ts, "KX03", loan.vouchId, step);
    } else {
      step.progId = "Corvane.CLoan";
      step.request = request({submission(loan.guid, loan.ts)});
    }
    return true;
  }

  bool progressClaim(const Claim& claim, Step& step) {
    if (!claim.maker.empty()) return false;
    if (!claim.verifier.empty()) {
      return payOrPost(claim.lines, claim.guid, claim.ts, claim.typeCode, claim.vouchId, step);
    }
    if (!claim.auditor.empty()) {
      step.progId = "Corvane.CExpense";
      const int roll = dice_.below(100);
      step.request = request(roll < 30   ? settlingWriteOff(claim)
                             : roll < 40 ? settlementPair(claim)
                             : roll < 60 ? std::vector<Func>{settlingLineSave(claim)}
                                         : std::vector<Func>{dice_.chance(50) ? lineSave(claim, claim.ts)
                                                                              : writeOffSave(claim, claim.ts)});
    } else if (claim.submitted) {
      approve(claim.guid, claim.ts, claim.income() ? "KX01" : "KX02", claim.vouchId, step);
    } else {
      step.progId = "Corvane.CExpense";
      step.request = request({submission(claim.guid, claim.ts)});
    }
    return true;
  }

  // --- values ---------------------------------------------------------------------------------

  std::string goodAmount() {
    if (dice_.chance(50)) return dice_.pick(kGoodAmounts);
    const int cents = 1 + dice_.below(400000);
    return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
  }

  std::string amount(int badPercent) { return dice_.chance(badPercent) ? dice_.pick(kBadAmounts) : goodAmount(); }

  std::string stale(const std::string& ts) { return dice_.chance(8) ? (dice_.chance(50) ? "1" : ts + "x") : ts; }

  std::string number(const char* prefix) { return prefix + std::to_string(2026019000 + ++counter_); }

  struct VoucherCurrency {
    std::string name, rate;
  };

  // The home currency, or 美元 mostly at the account's rate of `day` (exactly or within its
  // tolerance of 0.01); an attacker sends other rates.
  VoucherCurrency currency(const VoucherDay& day) {
    if (dice_.chance(60)) return {"人民币", dice_.chance(92) ? "1" : dice_.pickText({"1000", "0", "-1", "x"})};
    if (dice_.chance(85)) return {"美元", dice_.chance(60) ? day.rates[0] : dice_.pick(day.rates)};
    return {"美元", dice_.pickText({"0", "0.000001", "71.8", "7.3", "1", "7.1699999"})};
  }

  std::string homeAmountLie(const std::string& amount) {
    return dice_.chance(50) ? amount : dice_.pickText({"1", "999999", "0", "abc"});
  }

  // --- loans ----------------------------------------------------------------------------------

  std::vector<Func> loanFuncs() {
    std::vector<Func> funcs;
    for (int n = funcCount(); n > 0; --n) {
      const int roll = dice_.below(100);
      if (roll < 45 || state_.loans.empty()) {
        funcs.push_back(loanSave(nullptr));
      } else if (roll < 65) {
        funcs.push_back(loanSave(&pickFor(state_.loans)));
      } else if (roll < 88) {
        const Loan& loan = pickFor(state_.loans);
        funcs.push_back(submission(loan.guid, loan.ts));
      } else {
        const Loan& loan = pickFor(state_.loans);
        funcs.push_back(deletion(loan.autoId, loan.ts, "KX01"));
      }
    }
    return funcs;
  }

  // A line paid in cash or by transfer, now and then carrying its amount only as dblPreMoney; or
  // a cheque, whose amount is its dblPreMoney (and whatever dblMoney it sends, which the head's
  // amount counts, is not stored).
  std::string loanLineRow() {
    const std::string style = dice_.pickText({"1", "3", "3", "3", "2", "2"});
    std::string row = "<z:row" + attribute("strBalanceID", style);
    if (style == "2" || dice_.chance(10)) {
      row += attribute("dblPreMoney", amount(12));
      if (dice_.chance(50)) row += attribute("dblMoney", style == "2" && dice_.chance(50) ? amount(12) : "0");
    } else {
      row += attribute("dblMoney", amount(12));
    }
    if (style != "1") {
      const PayeeBank& bank = dice_.pick(kPayeeBanks);
      row += attribute("strBillID", number("ZZ")) + attribute("strPayBankID", bank.code) +
             attribute("strBankName", bank.name) + attribute("strBankAcc", bank.account);
    }
    return row + "/>";
  }

  Func loanSave(const Loan* existing) {
    const Claimant& claimant = this->claimant();
    const VoucherDay& day = dice_.pick(kLoanDays);
    const VoucherCurrency money = currency(day);
    std::string lines;
    for (int n = 1 + dice_.below(3); n > 0; --n) lines += loanLineRow();
    const std::string headAmount = goodAmount();
    const std::string head = "<z:row" + attribute("GUID", existing ? existing->guid : "") +
                             (existing ? attribute("ts", stale(existing->ts)) : "") +
                             attribute("strTypeCode", dice_.pickText({"301", "302"})) +
                             attribute("strVouchID", existing ? existing->vouchId : number("JK")) +
                             attribute("dtLoanDate", std::string(day.date) + "T00:00:00") +
                             attribute("strDepartID", claimant.department) + attribute("strLoanID", claimant.person) +
                             attribute("strBill", money.name) + attribute("fltRate", money.rate) +
                             attribute("dblMoney", headAmount) + attribute("dblOldMoney", homeAmountLie(headAmount)) +
                             attribute("strUsed", "借款") + attribute("strPersonID", user_->name) + "/>";
    const std::string opening = dice_.chance(8) ? attribute("blnBegin", "1") : "";
    return {"savevouch", "<in><xml><head" + opening + ">" + head + "</head><body>" + lines + "</body></xml></in>"};
  }

  Func submission(const std::string& guid, const std::string& ts) {
    return {"submitaudit", "<in>" + element("GUID", guid) + element("ts", stale(ts)) + "</in>"};
  }

  Func deletion(const std::string& autoId, const std::string& ts, const char* card) {
    return {"delvouch",
            "<in>" + element("strAutoID", autoId) + element("ts", stale(ts)) + element("type", card) + "</in>"};
  }

  // --- claims ---------------------------------------------------------------------------------

  std::vector<Func> claimFuncs() {
    if (!state_.claims.empty() && dice_.chance(15)) return settlementPair(pickFor(state_.claims));
    std::vector<Func> funcs;
    for (int n = funcCount(); n > 0; --n) {
      const int roll = dice_.below(100);
      if (roll < 22 || state_.claims.empty()) {
        funcs.push_back(claimSave(nullptr));
      } else if (roll < 30) {
        funcs.push_back(claimSave(&pickFor(state_.claims)));
      } else if (roll < 42) {
        const Claim& claim = pickFor(state_.claims);
        funcs.push_back(submission(claim.guid, claim.ts));
      } else if (roll < 47) {
        const Claim& claim = pickFor(state_.claims);
        funcs.push_back(deletion(claim.autoId, claim.ts, claim.income() ? "KX02" : "KX03"));
      } else if (roll < 78) {
        const Claim& claim = pickFor(state_.claims);
        funcs.push_back(lineSave(claim, stale(claim.ts)));
      } else {
        const Claim& claim = pickFor(state_.claims);
        funcs.push_back(writeOffSave(claim, stale(claim.ts)));
      }
    }
    return funcs;
  }

  // A claim's lines and write-offs saved in one request, in either order, each holding the claim's
  // row version (the first hands the second the new one).
  std::vector<Func> settlementPair(const Claim& claim) {
    std::vector<Func> funcs{lineSave(claim, claim.ts), writeOffSave(claim, claim.ts)};
    if (dice_.chance(50)) std::swap(funcs[0], funcs[1]);
    return funcs;
  }

  static std::string itemOf(const std::string& type, Dice& dice) {
    if (type == "201") return dice.pickText({"20101", "20102", "20103"});
    if (type == "202") return dice.pickText({"202", "203"});
    return type == "101" ? "101" : "102";
  }

  // A borrower whose approved loan a claim may write off: its person, department, currency and
  // rate; mostly one with a line not settled, which the claim may write off at the loan's rate
  // whatever the account's rate of its own date. Nothing when no loan is approved.
  const Loan* approvedLoan() {
    std::vector<const Loan*> approved;
    std::vector<const Loan*> open;
    for (const Loan& loan : state_.loans) {
      if (loan.auditor.empty() || loan.opening) continue;
      approved.push_back(&loan);
      if (std::any_of(loan.lines.begin(), loan.lines.end(), [](const LoanLine& line) { return !line.settled; })) {
        open.push_back(&loan);
      }
    }
    if (!open.empty() && dice_.chance(80)) return dice_.pick(open);
    return approved.empty() ? nullptr : dice_.pick(approved);
  }

  Func claimSave(const Claim* existing) {
    Claimant claimant = this->claimant();
    const VoucherDay& day = dice_.pick(kClaimDays);
    VoucherCurrency money = currency(day);
    if (const Loan* loan = dice_.chance(50) ? approvedLoan() : nullptr) {
      claimant = {loan->person.c_str(), loan->department.c_str()};
      money = {loan->currency, loan->rate};
    }
    // The clerk's templates are those of expense claims.
    const std::string type = user_ == &kUsers[1] && dice_.chance(85)
                                 ? dice_.pickText({"201", "202"})
                                 : dice_.pickText({"201", "202", "201", "101", "102"});
    std::string lines;
    for (int n = dice_.below(4); n > 0; --n) {
      const std::string lineAmount = dice_.chance(12) ? "-" + goodAmount() : amount(12);
      lines += "<z:row" + attribute("strIOItem", itemOf(type, dice_)) + attribute("dblMoney", lineAmount) +
               attribute("dblOldMoney", homeAmountLie(lineAmount)) + "/>";
    }
    const std::string headAmount = amount(10);
    const std::string head = "<z:row" + attribute("GUID", existing ? existing->guid : "") +
                             (existing ? attribute("ts", stale(existing->ts)) : "") + attribute("strTypeCode", type) +
                             attribute("strVouchID", existing ? existing->vouchId : number("BX")) +
                             attribute("dtLoanDate", std::string(day.date) + "T00:00:00") +
                             attribute("strDepartID", claimant.department) + attribute("strLoanID", claimant.person) +
                             attribute("strBill", money.name) + attribute("fltRate", money.rate) +
                             attribute("dblMoney", headAmount) + attribute("dblOldMoney", homeAmountLie(headAmount)) +
                             attribute("strUsed", "报销") + attribute("strPersonID", user_->name) + "/>";
    return {"savevouch", "<in><xml><head>" + head + "</head><body>" + lines + "</body></xml></in>"};
  }

  // What the claim may still move through its lines, as the user reckons it: an income claim takes
  // in its write-offs on top of its amount.
  static Currency leftToSettle(const Claim& claim) {
    Currency left = claim.money;
    for (const WriteOff& writeOff : claim.writeOffs) {
      left = claim.income() ? left + writeOff.amount : left - writeOff.amount;
    }
    for (const ClaimLine& line : claim.lines) {
      const Currency money = line.money.value_or(Currency());
      if (line.receipt && !claim.income()) {
        left = left + money;
      } else {
        left = left - money;
      }
    }
    return left;
  }

  // What the claim has left to settle, or a cent more or less, or any amount.
  std::string settlingAmount(const Claim& claim) {
    const Currency left = leftToSettle(claim);
    const Currency cent = Currency::fromScaled(100);
    const int roll = dice_.below(100);
    if (left > Currency() && roll < 45) return left.toString();
    if (left > Currency() && roll < 55) return (left + cent).toString();
    if (left > cent && roll < 65) return (left - cent).toString();
    return amount(15);
  }

  std::string lineRowValues(bool receipt, const std::string& style, const std::string& money, const PayeeBank& bank,
                            const std::string& billId, const std::string& payment) {
    return attribute("intIOType", receipt ? "收款" : "付款") + attribute("strBalanceID", style) +
           attribute("dblMoney", money) + attribute("strBillID", billId) + attribute("strPayBankID", bank.code) +
           attribute("strPayment", payment) + attribute("strBankName", bank.name) +
           attribute("strBankAcc", bank.account);
  }

  std::string newLineRow(const Claim& claim) {
    const std::string style = dice_.pickText({"3", "3", "3", "1", "2"});
    return "<row" + attribute("P", "1") +
           lineRowValues(dice_.chance(20), style, settlingAmount(claim), dice_.pick(kPayeeBanks), number("ZZ"),
                         "新增") +
           "/>";
  }

  // A line as the client read it, with one field changed (or none).
  std::string changedLineRow(const ClaimLine& line) {
    bool receipt = line.receipt;
    std::string style = line.style;
    std::string money = line.money ? line.money->toString() : "";
    PayeeBank bank{line.payBank.c_str(), line.recBank.c_str(), line.recAcc.c_str()};
    std::string billId = line.billId;
    std::string payment = line.payment;
    switch (dice_.below(8)) {
      case 0: money = amount(30); break;
      case 1: money = "0"; break;
      case 2: receipt = !receipt; break;
      case 3: style = style == "3" ? "1" : "3"; break;
      case 4: bank = dice_.pick(kPayeeBanks); break;
      case 5: billId = number("ZZ"); break;
      case 6: payment = "改摘要"; break;
      default: break;
    }
    return "<row" + attribute("P", "2") + attribute("GUID", line.guid) + attribute("ts", stale(line.ts)) +
           lineRowValues(receipt, style, money, bank, billId, payment) + "/>";
  }

  // A line of another claim, for the attacker who names it in this claim's save.
  const ClaimLine* anyLine() {
    std::vector<const ClaimLine*> lines;
    for (const Claim& claim : state_.claims) {
      for (const ClaimLine& line : claim.lines) lines.push_back(&line);
    }
    return lines.empty() ? nullptr : dice_.pick(lines);
  }

  // The payment by bank transfer of what the claim has still to settle, as a user settles it. An
  // income claim that writes loans off is settled by either rule: its lines matching its amount
  // plus its write-offs, or its amount alone.
  Func settlingLineSave(const Claim& claim) {
    Currency left = leftToSettle(claim);
    if (claim.income() && dice_.chance(50)) {
      for (const WriteOff& writeOff : claim.writeOffs) left = left - writeOff.amount;
    }
    if (left <= Currency()) return lineSave(claim, claim.ts);
    const std::string row =
        "<row" + attribute("P", "1") +
        lineRowValues(claim.income(), "3", left.toString(), dice_.pick(kPayeeBanks), number("ZZ"), "结算") + "/>";
    return {"SaveExpenInfo",
            "<in" + attribute("GUID", claim.guid) + attribute("ts", claim.ts) + "><rows>" + row + "</rows></in>"};
  }

  Func lineSave(const Claim& claim, const std::string& ts) {
    std::string rows;
    for (int n = dice_.below(3) + (claim.lines.empty() ? 1 : 0); n > 0; --n) {
      const int roll = dice_.below(100);
      if (roll < 45 || claim.lines.empty()) {
        rows += newLineRow(claim);
      } else if (roll < 75) {
        rows += changedLineRow(dice_.pick(claim.lines));
      } else if (roll < 85) {
        if (const ClaimLine* line = anyLine()) rows += changedLineRow(*line);
      } else if (roll < 95) {
        const ClaimLine& line = dice_.pick(claim.lines);
        rows += "<row" + attribute("P", "3") + attribute("GUID", line.guid) + attribute("ts", stale(line.ts)) +
                attribute("intIOType", "付款") + "/>";
      } else {
        rows += "<row" + attribute("P", "0") + attribute("intIOType", "付款") + "/>";
      }
    }
    return {"SaveExpenInfo",
            "<in" + attribute("GUID", claim.guid) + attribute("ts", ts) + "><rows>" + rows + "</rows></in>"};
  }

  // The loan lines the claim's offer lists: the claimant's approved loans in the claim's currency
  // and rate, not settled.
  std::vector<std::pair<const Loan*, const LoanLine*>> offeredLines(const Claim& claim) {
    std::vector<std::pair<const Loan*, const LoanLine*>> offered;
    for (const Loan& loan : state_.loans) {
      if (loan.auditor.empty() || loan.person != claim.person || loan.currency != claim.currency ||
          loan.rate != claim.rate) {
        continue;
      }
      for (const LoanLine& line : loan.lines) {
        if (line.repaid < line.lent()) offered.emplace_back(&loan, &line);
      }
    }
    return offered;
  }

  // A write-off of a line the claim's offer lists and the lines that then settle the claim exactly,
  // in one request, as a user settles a claim that repays a loan: a full or a partial write-off of
  // what is open on the line (for an expense claim, at most its amount), the claim paying out the
  // rest or taking in what it writes off beyond it; or, for an expense claim, a cheque marked used,
  // which a payment row by cheque of its number, amount and bank pays, with a transfer or a receipt
  // for the difference. A claim that has lines or write-offs already is settled as any other.
  std::vector<Func> settlingWriteOff(const Claim& claim) {
    const auto offered = offeredLines(claim);
    if (offered.empty() || !claim.lines.empty() || !claim.writeOffs.empty()) return settlementPair(claim);
    const LoanLine& line = *dice_.pick(offered).second;
    const bool used = !claim.income() && line.style == "2" && !line.billId.empty() && dice_.chance(60);
    const Currency open = line.lent() - line.repaid;
    const Currency written = used ? Currency() : claim.income() || open < claim.money ? open : claim.money;
    // What the claim's payments less its receipts come to (an income claim's receipts less its
    // payments, with the sign turned).
    Currency paysOut = claim.income() ? -(claim.money + written) : claim.money - written;
    std::string rows;
    if (used) {
      const PayeeBank bank{line.payBank.c_str(), line.bankName.c_str(), line.bankAcc.c_str()};
      rows += "<row" + attribute("P", "1") +
              lineRowValues(false, "2", line.lent().toString(), bank, line.billId, "支票报销") + "/>";
      paysOut = paysOut - line.lent();
    }
    if (paysOut != Currency()) {
      const bool receipt = paysOut < Currency();
      rows += "<row" + attribute("P", "1") +
              lineRowValues(receipt, "3", (receipt ? -paysOut : paysOut).toString(), dice_.pick(kPayeeBanks),
                            number("ZZ"), "结算") +
              "/>";
    }
    std::vector<Func> funcs{
        {"SaveLoanInfo", "<in" + attribute("GUID", claim.guid) + attribute("ts", claim.ts) + attribute("del", "0") +
                             attribute("strLoanID", claim.person) + attribute("strBill", claim.currency) +
                             attribute("fltRate", claim.rate) + "><rows>" +
                             writeOffRow(line, used ? "1" : dice_.pickText({"0", "-1"}), written.toString(), nullptr) +
                             "</rows></in>"}};
    if (!rows.empty()) {
      funcs.push_back({"SaveExpenInfo", "<in" + attribute("GUID", claim.guid) + attribute("ts", claim.ts) + "><rows>" +
                                            rows + "</rows></in>"});
    }
    return funcs;
  }

  // What the claim's lines at the bank leave for its write-offs: what it may move, less what its
  // lines at the bank move already.
  static Currency roomBesideTheBank(const Claim& claim) {
    Currency room = claim.money;
    for (const ClaimLine& line : claim.lines) {
      const Currency money = line.money.value_or(Currency());
      if (line.receipt && !claim.income()) room = room + money;
      if (!line.payId.empty() && (claim.income() || !line.receipt)) room = room - money;
    }
    for (const WriteOff& writeOff : claim.writeOffs) {
      room = claim.income() ? room + writeOff.amount : room - writeOff.amount;
    }
    return room;
  }

  // A write-off of the line by `claim`, which writes `current` off it now (taken back before the
  // new one is applied): all that is then open, half of it, a cent more than all, all the room the
  // claim's lines at the bank leave (an attacker's pick: lines not yet at the bank then pass what the
  // claim pays out), or any amount at all.
  std::string writeOffAmount(const Claim& claim, const LoanLine& line, Currency current = Currency()) {
    const Currency open = line.lent() - line.repaid + current;
    const int roll = dice_.below(100);
    if (roll < 30) return open.toString();
    if (roll < 45 && open > Currency::fromScaled(200)) {
      return Currency::fromScaled(open.scaled() / 200 * 100).toString();
    }
    if (roll < 60) return (open + Currency::fromScaled(100)).toString();
    if (roll < 80) return (current + roomBesideTheBank(claim)).toString();
    return amount(50);
  }

  std::string writeOffRow(const LoanLine& line, const std::string& mode, const std::string& money,
                          const WriteOff* existing) {
    return "<row" + attribute("GUID", line.guid) + attribute("ts", stale(line.ts)) +
           attribute("GUID1", existing ? existing->guid : "") + attribute("ts1", existing ? existing->ts : "") +
           attribute("blnUsed", mode) + attribute("dblRetValue", money) + "/>";
  }

  std::string writeOffMode() { return dice_.pickText({"0", "0", "", "-1", "-1", "1"}); }

  Func writeOffSave(const Claim& claim, const std::string& ts) {
    std::string rows;
    std::set<std::string> named;  // a line named twice is refused: mostly each once
    for (const WriteOff& writeOff : claim.writeOffs) {
      if (dice_.chance(15)) continue;  // dropped: taken back
      if (const LoanLine* line = state_.loanLine(writeOff.line)) {
        const std::string mode = writeOff.used == true ? "1" : dice_.chance(80) ? "0" : writeOffMode();
        rows += writeOffRow(
            *line, mode, dice_.chance(50) ? writeOff.amount.toString() : writeOffAmount(claim, *line, writeOff.amount),
            &writeOff);
        named.insert(line->guid);
      }
    }
    const auto offered = offeredLines(claim);
    for (int n = dice_.below(3); n > 0; --n) {
      const LoanLine* line = nullptr;
      if (!offered.empty() && dice_.chance(85)) {
        line = dice_.pick(offered).second;
      } else if (!state_.loans.empty()) {
        const Loan& loan = pickFor(state_.loans);  // an attacker's guess, not offered
        if (!loan.lines.empty()) line = &dice_.pick(loan.lines);
      }
      if (!line || (named.contains(line->guid) && dice_.chance(90))) continue;
      named.insert(line->guid);
      rows += writeOffRow(*line, writeOffMode(), writeOffAmount(claim, *line), nullptr);
    }
    const std::string remove = dice_.chance(10) ? "1" : "0";
    return {"SaveLoanInfo", "<in" + attribute("GUID", claim.guid) + attribute("ts", ts) + attribute("del", remove) +
                                attribute("strLoanID", dice_.chance(80) ? claim.person : "") +
                                attribute("strBill", claim.currency) + attribute("fltRate", claim.rate) + "><rows>" +
                                rows + "</rows></in>"};
  }

  // --- approval -------------------------------------------------------------------------------

  struct Voucher {
    std::string guid, ts, approvalType, card, vouchId, enteredBy, person, department;
  };

  std::vector<Voucher> vouchers() {
    std::vector<Voucher> all;
    for (const Loan& loan : state_.loans) {
      all.push_back({loan.guid, loan.ts, "KX03", "KX01", loan.vouchId, loan.enteredBy, loan.person, loan.department});
    }
    for (const Claim& claim : state_.claims) {
      all.push_back({claim.guid, claim.ts, claim.income() ? "KX01" : "KX02", claim.income() ? "KX02" : "KX03",
                     claim.vouchId, claim.enteredBy, claim.person, claim.department});
    }
    return all;
  }

  std::string approvalRows(const char* guidName, const std::vector<Voucher>& all) {
    std::string rows;
    for (int n = 1 + dice_.below(2); n > 0; --n) {
      const Voucher& voucher = pickFor(all);
      rows += "<row" + attribute(guidName, voucher.guid) + attribute("ts", stale(voucher.ts)) +
              attribute("strType", voucher.approvalType) + attribute("strVouchID", voucher.vouchId) + "/>";
    }
    return rows;
  }

  std::vector<Func> approvalFuncs() {
    const std::vector<Voucher> all = vouchers();
    std::vector<Func> funcs;
    for (int n = funcCount(); n > 0; --n) {
      const std::string flag = dice_.chance(70) ? "1" : "0";
      const int roll = dice_.below(100);
      if (roll < 50) {
        funcs.push_back(
            {"CheckAudit", "<in><list" + attribute("flag", flag) + ">" + approvalRows("guid", all) + "</list></in>"});
      } else if (roll < 85) {
        funcs.push_back({"AuditVouch", "<in><EASTdata><task EAAID=\"\" remark=\"同意\"/></EASTdata><strGUID><Rows" +
                                           attribute("flag", flag) + ">" + approvalRows("strGUID", all) +
                                           "</Rows></strGUID></in>"});
      } else {
        const Voucher& voucher = pickFor(all);
        funcs.push_back({"DelAudit", "<in>" + element("GUID", voucher.guid) + element("ts", stale(voucher.ts)) +
                                         element("type", voucher.card) + "</in>"});
      }
    }
    return funcs;
  }

  // --- payment --------------------------------------------------------------------------------

  struct PaymentRow {
    std::string guid, typeCode, enteredBy, person, department;
    bool sent = false;
  };

  std::vector<PaymentRow> paymentRows() {
    std::vector<PaymentRow> rows;
    for (const Loan& loan : state_.loans) {
      for (const LoanLine& line : loan.lines) {
        rows.push_back({line.guid, loan.typeCode, loan.enteredBy, loan.person, loan.department, !line.payId.empty()});
      }
    }
    for (const Claim& claim : state_.claims) {
      for (const ClaimLine& line : claim.lines) {
        rows.push_back(
            {line.guid, claim.typeCode, claim.enteredBy, claim.person, claim.department, !line.payId.empty()});
      }
    }
    return rows;
  }

  std::string paymentRowElements(bool paying) {
    const std::vector<PaymentRow> all = paymentRows();
    std::vector<PaymentRow> likely;
    for (const PaymentRow& row : all) {
      if (row.sent != paying) likely.push_back(row);
    }
    std::string rows;
    for (int n = 1 + dice_.below(2); n > 0 && !all.empty(); --n) {
      PaymentRow row = !likely.empty() && dice_.chance(85) ? pickFor(likely) : pickFor(all);
      if (dice_.chance(8)) row.typeCode = row.typeCode.rfind('3', 0) == 0 ? "201" : "301";
      rows += "<row" + attribute("guid", row.guid) + attribute("strtypecode", row.typeCode) + "/>";
    }
    return rows;
  }

  std::vector<Func> paymentFuncs() {
    std::vector<Func> funcs;
    for (int n = funcCount(); n > 0; --n) {
      const bool paying = dice_.chance(75);
      funcs.push_back({paying ? "netpay" : "netunpay", "<in>" + paymentRowElements(paying) + "</in>"});
    }
    return funcs;
  }

  bool bankAnswer(Step& step) {
    std::vector<std::string> waiting;
    for (const BankBill& bill : state_.bills) {
      if (bill.state == 0) waiting.push_back(bill.payRow);
    }
    if (waiting.empty()) return false;
    step.progId.clear();
    step.request = dice_.pick(waiting);
    step.confirm = dice_.chance(75);
    return true;
  }

  // --- posting --------------------------------------------------------------------------------

  std::vector<Func> postingFuncs() {
    std::vector<Func> funcs;
    for (int n = funcCount(); n > 0; --n) {
      std::set<std::string> batches;
      for (const LedgerLine& line : state_.ledger) {
        if (!line.voided) batches.insert(line.batch);
      }
      if (!batches.empty() && dice_.chance(35)) {
        funcs.push_back(voiding(*std::next(batches.begin(), dice_.below(static_cast<int>(batches.size())))));
      } else {
        funcs.push_back(posting());
      }
    }
    return funcs;
  }

  enum class Draft { Posted, Preview };

  // "makepz" of vouchers drawn from those ready to post, or with `Draft::Preview` "getpzdata" of
  // them.
  Func posting(std::optional<Voucher> chosen = std::nullopt, Draft draft = Draft::Posted) {
    std::vector<Voucher> ready;
    for (const Loan& loan : state_.loans) {
      if (!loan.auditor.empty() && loan.maker.empty()) {
        ready.push_back(
            {loan.guid, loan.ts, loan.typeCode, "", loan.vouchId, loan.enteredBy, loan.person, loan.department});
      }
    }
    for (const Claim& claim : state_.claims) {
      if (!claim.auditor.empty() && !claim.verifier.empty() && claim.maker.empty()) {
        ready.push_back(
            {claim.guid, claim.ts, claim.typeCode, "", claim.vouchId, claim.enteredBy, claim.person, claim.department});
      }
    }
    const std::vector<Voucher> all = vouchers();
    std::vector<Voucher> sources{chosen ? *chosen : !ready.empty() && dice_.chance(90) ? pickFor(ready) : pickFor(all)};
    // Now and then several vouchers in one ledger voucher, their lines merged or not, often of two
    // currencies (a converted voucher's rounding beside a voucher in the home currency), in either
    // order.
    const bool several = !chosen && ready.size() > 1 && dice_.chance(35);
    const bool merged = several && dice_.chance(40);
    if (several) {
      sources.push_back(dice_.chance(75) ? partnerInAnotherCurrency(ready, sources.front()) : pickFor(ready));
      if (dice_.chance(50)) std::swap(sources.front(), sources.back());
    }
    std::string rows;
    for (Voucher& voucher : sources) {
      // An attacker names the voucher by another kind now and then.
      if (voucher.approvalType.size() != 3 || dice_.chance(8)) {
        voucher.approvalType = dice_.pickText({"101", "201", "301"});
      }
      rows += "<row" + attribute("strtypecode", voucher.approvalType) + attribute("guid", voucher.guid) +
              attribute("strvouchid", voucher.vouchId) + attribute("ts", stale(voucher.ts)) + "/>";
    }
    const bool stopAtDraft = draft == Draft::Posted && !dice_.chance(85);
    return {draft == Draft::Preview ? "getpzdata" : "makepz",
            std::string("<in") + (merged ? attribute("con", "1") : "") +
                "><pztype>记</pztype><pzdate>2026-01-31</pzdate>" + element("blnTemp", stopAtDraft ? "1" : "0") +
                "<rows>" + rows + "</rows><daily>" + rows + "</daily></in>"};
  }

  std::string currencyOf(const Voucher& voucher) const {
    if (const Loan* loan = state_.loan(voucher.guid)) return loan->currency;
    if (const Claim* claim = state_.claim(voucher.guid)) return claim->currency;
    return "";
  }

  // A voucher of `ready` in another currency than `first`'s, or any when there is none.
  Voucher partnerInAnotherCurrency(const std::vector<Voucher>& ready, const Voucher& first) {
    std::vector<Voucher> others;
    for (const Voucher& voucher : ready) {
      if (currencyOf(voucher) != currencyOf(first)) others.push_back(voucher);
    }
    return others.empty() ? pickFor(ready) : pickFor(others);
  }

  Func voiding(const std::string& batch) {
    for (const LedgerLine& line : state_.ledger) {
      if (line.batch != batch) continue;
      const std::string code = line.sign + "-" + std::to_string(line.period) + "-" + std::to_string(line.number);
      return {"cancelpz", "<in><rows><row" + attribute("pzguid", batch) + attribute("strpzcode", code) +
                              attribute("ino_id", std::to_string(line.number)) + attribute("strpztypeid", "") +
                              "/></rows></in>"};
    }
    return posting();
  }

  Dice& dice_;
  const MoneyState& state_;
  int& counter_;
  const User* user_ = &kUsers[0];
};

// --- the account, served as `corvane call` serves it ---------------------------------------------

// Whether `text` holds a braced GUID ("{8-4-4-4-12 hexadecimal digits}") at `at`.
bool guidAt(const std::string& text, std::size_t at) {
  constexpr std::string_view kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (text.size() - at < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const char c = text[at + i];
    if (kShape[i] == 'X' ? !std::isxdigit(static_cast<unsigned char>(c)) : c != kShape[i]) return false;
  }
  return true;
}

// `text` with each GUID it holds handed to `take`, which answers what stands in its place.
std::string withGuids(const std::string& text, const std::function<std::string(const std::string&)>& take) {
  constexpr std::size_t kGuidSize = 38;
  std::string result;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '{' && guidAt(text, at)) {
      result += take(text.substr(at, kGuidSize));
      at += kGuidSize;
    } else {
      result += text[at++];
    }
  }
  return result;
}

// The rows of the voucher tables, sorted per table; with `known`, the GUIDs that are not among them
// masked (a request served again makes other ones).
std::string voucherRows(db::Connection& connection, const std::set<std::string>* known = nullptr) {
  std::string text;
  for (const char* table : kVoucherTables) {
    std::vector<std::string> rows;
    db::Recordset rs;
    rs.open(std::string("SELECT * FROM ") + table, connection, db::adOpenStatic);
    for (; !rs.eof(); rs.moveNext()) {
      std::string row;
      for (int column = 0; column < rs.fieldCount(); ++column) row += NullToStr(rs.field(column).value()) + "|";
      if (known) {
        row = withGuids(row, [&](const std::string& guid) { return known->contains(guid) ? guid : "{made}"; });
      }
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    text += std::string(table) + ":\n";
    for (const std::string& row : rows) text += "  " + row + "\n";
  }
  return text;
}

std::set<std::string> guidsIn(const std::string& text) {
  std::set<std::string> guids;
  withGuids(text, [&](const std::string& guid) {
    guids.insert(guid);
    return guid;
  });
  return guids;
}

// The lines of `expected` missing from `actual` ("- ") and those it has besides ("+ "); empty when
// both hold the same lines.
std::string differences(const std::string& expected, const std::string& actual) {
  const auto lines = [](const std::string& text) {
    std::multiset<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.insert(line);
    return result;
  };
  const std::multiset<std::string> want = lines(expected);
  const std::multiset<std::string> have = lines(actual);
  std::vector<std::string> missing;
  std::vector<std::string> extra;
  std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(missing));
  std::set_difference(have.begin(), have.end(), want.begin(), want.end(), std::back_inserter(extra));
  std::string text;
  for (const std::string& line : missing) text += "- " + line + "\n";
  for (const std::string& line : extra) text += "+ " + line + "\n";
  return text;
}

bool funcFailed(const XmlNode& func) { return !func.selectNodes("out/error | out/err").empty(); }

// Whether the whole request was refused (its document replaced by the dispatcher's error reply).
bool refusedWhole(const XmlDocument& reply) {
  const std::string root = reply.documentElement().name();
  return root == "error" || root == "err";
}

// Whether a failed func of `request` may leave the walk going on: another func follows or precedes
// one that says goon.
bool mayGoOnAfterFailure(const std::string& request) {
  XmlDocument document;
  document.loadXML(request);
  const std::vector<XmlNode> funcs = document.selectNodes("//func");
  return funcs.size() > 1 &&
         std::any_of(funcs.begin(), funcs.end(), [](const XmlNode& func) { return func.attribute("goon") == "1"; });
}

// `request` without the funcs that failed in `reply`.
std::string withoutFailedFuncs(const std::string& request, const XmlDocument& reply) {
  XmlDocument without;
  without.loadXML(request);
  const std::vector<XmlNode> funcs = without.selectNodes("//func");
  const std::vector<XmlNode> served = reply.selectNodes("//func");
  for (std::size_t i = 0; i < funcs.size() && i < served.size(); ++i) {
    if (funcFailed(served[i])) funcs[i].parent().removeChild(funcs[i]);
  }
  return without.xml();
}

class Sequence {
 public:
  explicit Sequence(unsigned seed) : seed_(seed), dice_(seed) {
    for (const char* statement : kSetup) account_.execute(statement);
    if (dice_.chance(50)) account_.execute(kWithoutFlows);
    if (dice_.chance(30)) account_.execute(kSubmitOnSave);
    putMoneyAtTheBank();
  }

  void run(int requests) {
    int counter = 0;
    MoneyState state = read();
    for (int n = 1; n <= requests && !broken_; ++n) {
      request_ = n;
      Step step = RequestMaker(dice_, state, counter).next();
      if (killable(step) && dice_.chance(kKilledPercent)) step.killAt = 1 + dice_.below(kLastCallKilled);
      transcript_ += "--- request " + std::to_string(n) + describe(step) + "\n";
      transcript_ += take(step) + "\n";
      const MoneyState before = std::move(state);
      state = read();
      if (mergesLines(step) || allowEditedLines_) allowMergedLines(before, state);
      allowEditedLines_ = false;
      for (const std::string& violation : invariants_.check(state)) report(violation);
      if (!broken_ && (n % kViewsEvery == 0 || n == requests)) checkLoanViews(state);
    }
  }

 private:
  // Every sequence starts with money at the bank, as users put it there: the approved claim writes
  // 500 off the loan's cash line and settles the rest by two bank transfers, of which the bank is
  // asked to pay one; the bank is asked to pay the loan's bank line as well. The second claim
  // writes 1000 of the cheque off in full; the income claim repays 300 of the cash carried as
  // dblPreMoney and takes in 1100: it receives 1300 and pays 200 back, which the bank is asked to
  // pay.
  void putMoneyAtTheBank() {
    MoneyState state = read();
    const LoanLine& cash = state.loan(kLoan)->lines.front();
    const Claim& claim = *state.claim(kClaim);
    serveFirst("Corvane.CExpense", "<req><func name='SaveLoanInfo'><in GUID='" + claim.guid + "' ts='" + claim.ts +
                                       "' del='0' strLoanID='0005' strBill='人民币' fltRate='1'><rows><row GUID='" +
                                       cash.guid + "' ts='" + cash.ts +
                                       "' GUID1='' ts1='' blnUsed='0' dblRetValue='500'/></rows></in></func></req>");
    state = read();
    const std::string transfer =
        " intIOType='付款' strBalanceID='3' strPayBankID='01' strBankName='招商银行苏州分行' "
        "strBankAcc='6225880212345678'";
    serveFirst("Corvane.CExpense", "<req><func name='SaveExpenInfo'><in GUID='" + std::string(kClaim) + "' ts='" +
                                       state.claim(kClaim)->ts + "'><rows><row P='1'" + transfer +
                                       " dblMoney='1500' strBillID='ZZ0112001'/><row P='1'" + transfer +
                                       " dblMoney='300' strBillID='ZZ0112002'/></rows></in></func></req>");
    state = read();
    serveFirst("Corvane.CNetPay", "<req><func name='netpay'><in><row guid='" + state.claim(kClaim)->lines.front().guid +
                                      "' strtypecode='201'/><row guid='" + state.loan(kLoan)->lines.back().guid +
                                      "' strtypecode='301'/></in></func></req>");
    const LoanLine& cheque = state.loan(kChequeLoan)->lines.front();
    const LoanLine& prepaid = state.loan(kChequeLoan)->lines.back();
    serveFirst("Corvane.CExpense", writeOffRequest(*state.claim(kSecondClaim), cheque, "0", "1000"));
    serveFirst("Corvane.CExpense", writeOffRequest(*state.claim(kIncomeClaim), prepaid, "-1", "300"));
    state = read();
    serveFirst("Corvane.CExpense", "<req><func name='SaveExpenInfo'><in GUID='" + std::string(kIncomeClaim) + "' ts='" +
                                       state.claim(kIncomeClaim)->ts +
                                       "'><rows><row P='1' intIOType='收款' strBalanceID='3' strPayBankID='01' "
                                       "strBankName='招商银行苏州分行' strBankAcc='6225880212345678' dblMoney='1300' "
                                       "strBillID='ZZ0120001'/><row P='1' intIOType='付款' strBalanceID='3' "
                                       "strPayBankID='01' strBankName='招商银行苏州分行' "
                                       "strBankAcc='6225880212345678' dblMoney='200' strBillID='ZZ0120002'/></rows>"
                                       "</in></func></req>");
    state = read();
    serveFirst("Corvane.CNetPay", "<req><func name='netpay'><in><row guid='" +
                                      state.claim(kIncomeClaim)->lines.back().guid +
                                      "' strtypecode='102'/></in></func></req>");
  }

  static std::string writeOffRequest(const Claim& claim, const LoanLine& line, const char* mode, const char* amount) {
    return "<req><func name='SaveLoanInfo'><in GUID='" + claim.guid + "' ts='" + claim.ts +
           "' del='0' strLoanID='0005' strBill='人民币' fltRate='1'><rows><row GUID='" + line.guid + "' ts='" +
           line.ts + "' GUID1='' ts1='' blnUsed='" + mode + "' dblRetValue='" + amount + "'/></rows></in></func></req>";
  }

  // Serves a request of the start as the administrator; it must succeed.
  void serveFirst(const char* progId, const std::string& request) {
    const Step step{progId, &kUsers[0], request};
    const XmlDocument reply = serve(step, request);
    if (!reply.selectNodes("//func/out/error | //func/out/err").empty() || refusedWhole(reply)) {
      report("the start of the sequence failed:\n" + reply.xml());
    }
    transcript_ += "--- start as demo to " + std::string(progId) + ":\n" + reply.xml() + "\n";
  }

  // What the loan views show of the loans of `state`: the alert list and the aging report, the limits
  // of the borrowers that have an amount limit, and the offers of each approved loan's borrower,
  // currency and rate.
  void checkLoanViews(const MoneyState& state) {
    std::set<std::tuple<std::string, std::string, std::string>> offers;
    for (const Loan& loan : state.loans) {
      if (!loan.auditor.empty()) offers.emplace(loan.person, loan.currency, loan.rate);
    }
    std::vector<std::string> unreadable;
    const LoanViewFigures figures =
        LoanViews(account_, kLoginDate)
            .read({std::begin(kLimitedBorrowers), std::end(kLimitedBorrowers)}, offers, unreadable);
    for (const std::string& what : unreadable) report(what);
    for (const std::string& violation : invariants_.checkLoanViews(state, figures)) report(violation);
  }

  // A connection to the account as it stands (pooled: one that opened files since replaced is not
  // lent again).
  db::PooledConnection lease() const { return db::ConnectionPool::shared().acquire(account_.connectString()); }

  MoneyState read() const { return MoneyState::read(*lease()); }

  // Whether `step` makes ledger vouchers whose lines may be merged.
  static bool mergesLines(const Step& step) {
    return step.progId == "Corvane.CMakePZ" && step.request.find(attribute("con", "1")) != std::string::npos;
  }

  // The lines of the ledger vouchers made between `before` and `after`.
  static std::vector<LedgerLine> newLedgerLines(const MoneyState& before, const MoneyState& after) {
    std::set<std::string> known;
    for (const LedgerLine& line : before.ledger) known.insert(line.batch);
    std::vector<LedgerLine> lines;
    for (const LedgerLine& line : after.ledger) {
      if (!known.contains(line.batch)) lines.push_back(line);
    }
    return lines;
  }

  // The ledger vouchers made between `before` and `after` may book merged lines.
  void allowMergedLines(const MoneyState& before, const MoneyState& after) {
    for (const LedgerLine& line : newLedgerLines(before, after)) invariants_.allowMergedLines(line.batch);
  }

  static std::string describe(const Step& step) {
    if (step.progId.empty())
      return std::string(": the bank ") + (step.confirm ? "confirms " : "rejects ") + step.request;
    return std::string(" as ") + step.user->id + " to " + step.progId + ":\n" + step.request;
  }

  std::string take(const Step& step) {
    if (step.killAt != 0) return serveKilled(step);
    if (step.edit) return saveEditedPreview(step);
    if (step.progId.empty()) return answerAsTheBank(step);
    if (step.progId != "Corvane.CLoan" && step.progId != "Corvane.CExpense") return serve(step, step.request).xml();
    return serveVoucherRequest(step);
  }

  // The requests whose process may be killed: those that commit money, the bank's or the ledger's
  // (the loan and claim classes are checked for what a failed func leaves instead).
  static bool killable(const Step& step) {
    return step.progId == "Corvane.CMakePZ" || step.progId == "Corvane.CNetPay" || step.progId == "Corvane.CAudit";
  }

  // Serves `step` in a child process that dies at its database call `step.killAt` (or once served,
  // when it makes fewer calls); the account keeps what the child committed.
  std::string serveKilled(const Step& step) {
    Step served = step;
    served.killAt = 0;
    db::ConnectionPool::shared().clear();
    EXPECT_EXIT(
        {
          KillAtCall kill(step.killAt);
          const db::ScopedDbFaultHook hook(kill);
          take(served);
          std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    if (served.edit) allowEditedLines_ = true;
    return "killed at database call " + std::to_string(step.killAt);
  }

  // Previews the vouchers of `step`, edits the draft shown as an accountant or an attacker would
  // and saves it. Whatever the edit, the saved ledger voucher must book what the vouchers paid (the
  // invariants); a draft saved as shown is never refused for what it books, and the maker of a
  // saved one is the user who saved it.
  std::string saveEditedPreview(const Step& step) {
    const XmlDocument shown = serve(step, step.request);
    std::string transcript = shown.xml();
    const std::vector<XmlNode> rows = shown.selectNodes("//func/out/Rows/row");
    if (rows.empty()) return transcript;
    const XmlDocument previewed = parsed(step.request);
    std::string daily;
    for (const XmlNode& voucher : previewed.selectNodes("//in/rows/row")) daily += voucher.xml();
    const bool merged = previewed.selectSingleNode("//in").attribute("con") == "1";
    const DraftEdit edit = editDraft(rows, {"1001", "1002"}, [this](int count) { return dice_.below(count); });
    const std::string request = "<req><func name='SaveTempPZData'><in csign='记' dbill_date='2026-01-31'" +
                                std::string(merged ? attribute("con", "1") : "") + "/><daily>" + daily +
                                "</daily><Rows>" + edit.lines + "</Rows></func></req>";
    const MoneyState before = read();
    const XmlDocument saved = serve(step, request);
    allowEditedLines_ = true;
    transcript += "\n--- edited (" + edit.what + ") and saved:\n" + request + "\n" + saved.xml();
    const XmlNode refusal = saved.selectSingleNode("//func/out/error/text | //func/out/err/text");
    const std::string error = refusal ? refusal.text() : "";
    if (edit.unchanged && refusedForWhatItBooks(error)) report("the draft as shown was refused:\n" + transcript);
    checkMakers(before, read(), step.user->name, transcript);
    return transcript;
  }

  // Whether `error` refuses a draft for what its lines book of its vouchers' money, or for the
  // vouchers they name.
  static bool refusedForWhatItBooks(const std::string& error) {
    for (const char* id : {"Z7.Corvane.0662", "Z7.Corvane.0681", "Z7.Corvane.0792", "Z7.Corvane.0793"}) {
      const std::string text = GetResString(id, "zh-CN");
      const std::size_t lastParameter = text.rfind('}');
      const std::string marker = text.substr(lastParameter == std::string::npos ? 0 : lastParameter + 1, 12);
      if (!error.empty() && error.find(marker) != std::string::npos) return true;
    }
    return false;
  }

  // The ledger vouchers made between `before` and `after` are made by `maker`.
  void checkMakers(const MoneyState& before, const MoneyState& after, const std::string& maker,
                   const std::string& transcript) {
    for (const LedgerLine& line : newLedgerLines(before, after)) {
      if (line.maker != maker) {
        report("a saved draft's maker is " + line.maker + ", not " + maker + ":\n" + transcript);
        return;
      }
    }
  }

  static XmlDocument parsed(const std::string& text) {
    XmlDocument document;
    document.loadXML(text);
    return document;
  }

  XmlDocument serve(const Step& step, const std::string& request) const {
    const auto login = account_.logIn(step.user->id, "zh-CN", kLoginDate);
    XmlDocument document;
    EXPECT_TRUE(document.loadXML(request)) << request;
    StandardClasses().create(step.progId)->myHandle(login.get(), document);
    return document;
  }

  std::string answerAsTheBank(const Step& step) const {
    const db::PooledConnection leased = lease();
    db::Connection& connection = *leased;
    connection.beginTrans();
    try {
      answerBill(connection, step.request, step.confirm ? BankAnswer::Confirm : BankAnswer::Reject);
      connection.commitTrans();
      return "answered";
    } catch (const RuntimeError& error) {
      connection.rollbackTrans();
      return "refused: " + error.description();
    }
  }

  // A request of the loan and claim classes: a writing func that failed must leave nothing. When
  // the walk stopped at it (no goon) or the whole request was refused, nothing of the request
  // stands; otherwise the account is as the request without its failed funcs leaves it.
  std::string serveVoucherRequest(const Step& step) {
    const std::string before = voucherRows(*lease());
    const std::set<std::string> known = guidsIn(before);
    std::optional<AccountBackup> backup;
    if (mayGoOnAfterFailure(step.request)) backup.emplace(account_.folder());
    const XmlDocument reply = serve(step, step.request);
    const std::string text = reply.xml();
    const std::vector<XmlNode> funcs = reply.selectNodes("//func");
    std::size_t failed = 0;
    bool stopped = refusedWhole(reply);
    for (const XmlNode& func : funcs) {
      if (!funcFailed(func)) continue;
      ++failed;
      stopped = stopped || func.attribute("goon") != "1";
    }
    if (failed == 0 && !stopped) return text;
    const std::string after = voucherRows(*lease(), &known);
    if (stopped || failed == funcs.size()) {
      const std::string left = differences(before, after);
      if (!left.empty()) report("the refused request left writes:\n" + left + text);
      return text;
    }
    const AccountBackup whole(account_.folder());
    backup->restore();
    const std::string withoutReply = serve(step, withoutFailedFuncs(step.request, reply)).xml();
    const std::string left = differences(voucherRows(*lease(), &known), after);
    if (!left.empty()) {
      report("a failed func left writes; the request without it leaves other rows:\n" + left + text +
             "\nwithout it:\n" + withoutReply);
    }
    whole.restore();
    return text;
  }

  // Records a broken rule with the requests that led to it; the sequence stops.
  void report(const std::string& what) {
    ADD_FAILURE() << "seed " << seed_ << ", request " << request_ << ": " << what << "\n" << transcript_;
    broken_ = true;
  }

  unsigned seed_;
  int request_ = 0;
  bool broken_ = false;
  Dice dice_;
  CaseAccount account_;
  MoneyInvariants invariants_{kPostingAccounts};
  // The request just served saved an edited draft, whose lines may be merged or split.
  bool allowEditedLines_ = false;
  std::string transcript_;
};

class MoneyInvariantsTest : public testing::TestWithParam<unsigned> {};

TEST_P(MoneyInvariantsTest, HoldAfterEveryRequestOfARandomSequence) { Sequence(GetParam()).run(kRequestsPerSequence); }

INSTANTIATE_TEST_SUITE_P(Seeds, MoneyInvariantsTest, testing::Range(1u, 1u + kSequences));

}  // namespace
}  // namespace corvane

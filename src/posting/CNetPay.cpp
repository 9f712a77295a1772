#include "posting/CNetPay.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "host/BankPay.h"
#include "host/Host.h"
#include "host/LoginContext.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetXml.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/QueryBuilders.h"
#include "request/RequestTransaction.h"
#include "request/Rights.h"
#include "request/SqlGateway.h"
#include "request/TempTables.h"
#include "request/Values.h"
#include "vouchers/ClaimSettlement.h"
#include "vouchers/HomeCurrency.h"

namespace corvane {

namespace {

constexpr std::string_view kClassName = "CNetPay";
constexpr MemberAnswers kMembers{.className = kClassName};
// The kind of payment the module hands to the net bank.
constexpr int kBankSource = 4;

// What differs between a loan line and a claim's receipt or payment row.
struct PaymentRowKind {
  const char* head;             // the voucher head table
  const char* line;             // the payment row table
  const char* headKey;          // the row's column holding its head's GUID
  const char* versionTable;     // whose row version must hold across the bank call
  const char* receiverAccount;  // the row's column holding the receiver's account
  const char* readCondition;    // what else the check read asks of the voucher
  const char* notFound;         // the message of a row that the check read does not find
  bool locksEachPayment;        // the module lock is asked again before each payment
  bool rereadsOnWithdrawal;     // the row version is checked again after a withdrawal
  bool limitedByClaim;          // the rows at the bank may not move more than the claim settles
};

constexpr PaymentRowKind kLoanLine{
    "KX_LoanVouch", "KX_LoanVouch_Sub", "MGuid", "KX_LoanVouch", "strBankAcc", "", "Z7.Corvane.0110", true, true,
    false};
// A claim's rows can be paid only once the claim is settled (it has a verifier).
constexpr PaymentRowKind kClaimRow{"KX_ExpenVouch",
                                   "KX_BalanceInfo",
                                   "ExpenGUID",
                                   "KX_BalanceInfo",
                                   "strRecAcc",
                                   " and isnull(KX_ExpenVouch.strverifier,'') <>''",
                                   "Z7.Corvane.0112",
                                   false,
                                   false,
                                   true};

// Operation type codes of loans begin with "3"; every other code is a claim's.
const PaymentRowKind& kindOf(const std::string& strtypecode) {
  return strtypecode.rfind('3', 0) == 0 ? kLoanLine : kClaimRow;
}

// The state of a payment row as the check read finds it.
struct PaymentRowState {
  std::string headGuid;
  Currency ts;  // the version that must hold across the bank call
  std::string strPayID;
  bool blnNetOK = false;
  std::string strAuditorID;
  std::string strMakerID;
  std::optional<Currency> amount;  // the row's dblMoney; nothing when Null
};

// The voucher heads narrowed to the user's data rights, joined with their payment rows, and the
// condition that picks the row `guid`.
std::string rowSource(const LoginContext& login, const PaymentRowKind& kind, const std::string& guid) {
  return " From " + GetAuthSource(login, kind.head, true) + " Inner Join " + kind.line + " On " + kind.head +
         ".GUID=" + kind.line + "." + kind.headKey + " Where " + kind.line + ".GUID=" + db::quoteLiteral(guid);
}

// The check read: nothing when the row does not exist, lies outside the user's data rights or
// (for claims) belongs to a claim not yet settled.
std::optional<PaymentRowState> readPaymentRow(FuncCall& call, const PaymentRowKind& kind, const std::string& guid) {
  const db::Recordset rs =
      sql::open(call.connection, std::string("Select ") + kind.head + ".GUID As headGuid,Convert(money," +
                                     kind.versionTable + ".ts) as ts," + kind.line + ".strPayID," + kind.line +
                                     ".blnNetOK," + kind.head + ".strAuditorID," + kind.head + ".strMakerID," +
                                     kind.line + ".dblMoney" + rowSource(call.login, kind, guid) + kind.readCondition);
  if (rs.eof()) return std::nullopt;
  PaymentRowState state;
  state.headGuid = NullToStr(rs.field("headGuid").value());
  state.ts = currencyOf(rs.field("ts").value());
  state.strPayID = NullToStr(rs.field("strPayID").value());
  state.blnNetOK = NullToBool(rs.field("blnNetOK").value());
  state.strAuditorID = NullToStr(rs.field("strAuditorID").value());
  state.strMakerID = NullToStr(rs.field("strMakerID").value());
  const Variant amount = rs.field("dblMoney").value();
  if (!amount.isNull()) state.amount = currencyOf(amount);
  return state;
}

// The row version read before the bank call must still hold after it.
void checkUnchanged(FuncCall& call, const PaymentRowKind& kind, const std::string& guid, const PaymentRowState& before,
                    const std::string& messageId) {
  const std::optional<PaymentRowState> after = readPaymentRow(call, kind, guid);
  if (!after || after->ts != before.ts) raiseMessage(messageId);
}

// The payment row's amount in the home currency, as its voucher's own home amount is: at the
// voucher's rate by its currency's rule, rounded to the cent, and a float as the product of the
// amount and the rate would be (the net bank reads the record's declared types). Null (as SQL)
// when the currency is missing (the row then gives no record) or its rule divides by a rate of 0.
std::string homeAmountOf(FuncCall& call, const PaymentRowKind& kind, const std::string& guid, Currency amount) {
  const db::Recordset rs = sql::open(
      call.connection, std::string("Select ") + kind.head + ".strBill," + kind.head + ".fltRate From " + kind.head +
                           " Inner Join " + kind.line + " On " + kind.head + ".GUID=" + kind.line + "." + kind.headKey +
                           " Where " + kind.line + ".GUID=" + db::quoteLiteral(guid));
  if (rs.eof()) return "Null";
  const std::optional<CurrencyRule> rule = readCurrencyRule(call.connection, NullToStr(rs.field("strBill").value()));
  const Factor rate = Factor::of(rs.field("fltRate").value());
  if (!rule || (!rule->home && !rule->multiplies && rate.sign() == 0)) return "Null";
  return "Cast(" + rule->homeAmount(amount, rate).toString() + " As float)";
}

// The bank-bill record of the payment row `guid`, selected into `table`: its amount in the
// voucher's currency and `homeAmount` in the home currency. A row whose paying bank or currency is
// missing gives no record.
std::string billRecordSql(const PaymentRowKind& kind, const std::string& guid, const std::string& homeAmount,
                          const std::string& userName, const std::string& table) {
  const std::string head = kind.head;
  const std::string line = kind.line;
  return "SELECT " + line + ".GUID AS iID," + line + ".strBillID AS cNoteNo," + head + ".dtLoanDate AS dVouchDate," +
         line + ".dblMoney AS iAmount_f," + head + ".strBill AS cExch_name," + homeAmount + " AS iAmount," +
         "bank.cBAccount AS cNatBankAccount," + line + "." + kind.receiverAccount + " AS cBankAccount," + head +
         ".strPersonID AS cOperator," + head + ".fltRate AS iExchRate," + head + ".strUsed AS cDigest," + line +
         ".strBalanceID AS cSSCode," + head + ".strDepartID AS cDeptCode," + head + ".strItemClassID AS cItem_Class," +
         head + ".strItemID AS cItemCode," + db::quoteLiteral(userName) + " AS cPerson Into " + table + " From " +
         head + " Inner Join " + line + " On " + head + ".GUID=" + line + "." + kind.headKey + " Inner Join bank On " +
         line + ".strPayBankID=bank.cBCode" + " Inner Join foreigncurrency On " + head +
         ".strBill=foreigncurrency.cexch_name" + " Where " + line + ".GUID=" + db::quoteLiteral(guid);
}

// What one func works with.
struct PaymentWork {
  FuncCall& call;
  BankPay& bank;
  const std::string& table;
};

// A payment row's bill record, as the row stood at the version read with it.
struct BillRecord {
  Currency version;
  bool any = false;  // false when the row gives no record (no paying bank or currency)
  XmlDocument document;
};

// The bill record of the payment row `guid` that the user may pay, or nothing when the check read
// finds no such row with an amount. The record is handed over through a tempdb table, selected
// into it and saved from "Select * From" it, in a scratch transaction that is never committed: the
// table lives as long as the record is read, and the payment's own transaction, which writes the
// company database alone, then checks that the row still has this version.
std::optional<BillRecord> readBillRecord(PaymentWork& work, const PaymentRowKind& kind, const std::string& guid) {
  FuncCall& call = work.call;
  const ScratchTransaction scratch(call.connection);
  const std::optional<PaymentRowState> state = readPaymentRow(call, kind, guid);
  if (!state || !state->amount) return std::nullopt;
  BillRecord bill;
  bill.version = state->ts;
  const std::string homeAmount = homeAmountOf(call, kind, guid, *state->amount);
  sql::execute(call.connection, billRecordSql(kind, guid, homeAmount, call.login.UserName(), work.table));
  db::Recordset rs = sql::open(call.connection, "Select * From " + work.table);
  bill.any = !rs.eof();
  db::saveAsXml(rs, bill.document);
  return bill;
}

void pay(PaymentWork& work, const PaymentRowKind& kind, const std::string& guid, const PaymentRowState& state,
         std::optional<BillRecord>& bill) {
  FuncCall& call = work.call;
  if (kind.locksEachPayment) CheckSysLock(call.login);
  if (!state.strPayID.empty() || state.blnNetOK) raiseMessage("Z7.Corvane.0111");
  // Only approved vouchers are paid, and only before they are posted.
  if (state.strAuditorID.empty()) raiseMessage("Z7.Corvane.0650");
  if (!state.strMakerID.empty()) raiseMessage("Z7.Corvane.0651");
  // A bill always carries money: no row without an amount above zero goes to the bank.
  if (!state.amount || *state.amount <= Currency()) raiseMessage("Z7.Corvane.0742");
  if (kind.limitedByClaim) requirePayableClaimRow(call, state.headGuid, guid);
  // The record was read before this transaction began: it holds only for the version read now.
  if (!bill || bill->version != state.ts) raiseMessage("Z7.Corvane.0112");
  if (!bill->any) raiseMessage("Z7.Corvane.0652");
  std::string errorText;
  if (!work.bank.ImportBill(kBankSource, call.connection, bill->document, errorText)) raiseBusiness(errorText);
  checkUnchanged(call, kind, guid, state, "Z7.Corvane.0112");
  const long marked = sql::execute(call.connection, std::string("Update ") + kind.line +
                                                        " Set strPayID = " + db::quoteLiteral(call.login.UserName()) +
                                                        " Where guid = " + db::quoteLiteral(guid));
  if (marked != 1) raiseMessage("Z7.Corvane.0112");
}

void withdraw(PaymentWork& work, const PaymentRowKind& kind, const std::string& guid, const PaymentRowState& state) {
  FuncCall& call = work.call;
  if (state.strPayID.empty()) raiseMessage("Z7.Corvane.0113");
  if (state.blnNetOK) raiseMessage("Z7.Corvane.0114");
  std::string errorText;
  if (!work.bank.DeleteBill(kBankSource, call.connection, guid, errorText)) raiseBusiness(errorText);
  if (kind.rereadsOnWithdrawal) checkUnchanged(call, kind, guid, state, "Z7.Corvane.0117");
  sql::execute(call.connection, std::string("Update ") + kind.line +
                                    " Set strPayID = NULL,blnNetOK=0 Where GUID = " + db::quoteLiteral(guid));
}

void serveRow(PaymentWork& work, const XmlNode& row, bool blnPay) {
  const FuncInput sent(row);
  const PaymentRowKind& kind = kindOf(sent.optionalAttribute("strtypecode"));
  const std::string guid = sent.optionalAttribute("guid");
  std::optional<BillRecord> bill = blnPay ? readBillRecord(work, kind, guid) : std::nullopt;
  RequestTransaction transaction(work.call.connection);
  const std::optional<PaymentRowState> state = readPaymentRow(work.call, kind, guid);
  if (!state) raiseMessage(kind.notFound);
  if (blnPay) {
    pay(work, kind, guid, *state, bill);
  } else {
    withdraw(work, kind, guid, *state);
  }
  transaction.commit();
}

std::string describeFailure(const RuntimeError& error) {
  return error.description().empty() ? GetResString("Z7.Corvane.0115") : error.description();
}

constexpr FuncEntry<CNetPay> kFuncTable[] = {
    {.name = "netpay", .member = &CNetPay::netpay, .right = "KX020501", .checksLock = true},
    {.name = "netunpay", .member = &CNetPay::netunpay, .right = "KX020502", .checksLock = true},
};

}  // namespace

const FrameSettings CNetPay::kFrame{.className = kClassName,
                                    .rightScope = RightScope::PerFunc,
                                    .rightCode = {},
                                    .connectionTimeout = 60,
                                    .transaction = TransactionScope::OwnedByMembers};
const std::span<const FuncEntry<CNetPay>> CNetPay::kFuncs{kFuncTable};

bool CNetPay::netpay(FuncCall& call) { return KXtoNB(call, true); }

bool CNetPay::netunpay(FuncCall& call) { return KXtoNB(call, false); }

std::string CNetPay::GetRndName(db::Connection& connection) {
  db::Recordset rs = sql::open(connection, "Select newid() As rnd");
  std::string rnd = CStr(rs.field("Rnd").value());
  rs.close();
  // The GUID without its braces and hyphens.
  rnd = rnd.size() < 2 ? std::string() : rnd.substr(1, rnd.size() - 2);
  rnd.erase(std::remove(rnd.begin(), rnd.end(), '-'), rnd.end());
  return ("T" + rnd).substr(0, 20);
}

bool CNetPay::KXtoNB(FuncCall& call, bool blnPay) {
  // Failures before the rows are served reach the dispatcher.
  const std::unique_ptr<BankPay> bank = call.host().bankPay();
  if (!bank) throw RuntimeError(errnum::kClassNotRegistered, "The net-bank component cannot be created.");
  const std::string table = "tempdb.." + GetRndName(call.connection);
  return kMembers.answer(
      call.reply, "KXtoNB",
      [&] {
        const std::vector<XmlNode> rows = FuncInput(call.func).at("in").elements("*");
        PaymentWork work{call, *bank, table};
        // Each row's bill table goes with the scratch transaction it was made in.
        for (const XmlNode& row : rows) serveRow(work, row, blnPay);
        return true;
      },
      describeFailure);
}

}  // namespace corvane

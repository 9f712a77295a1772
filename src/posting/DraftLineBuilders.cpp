#include "posting/DraftLineBuilders.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "posting/DraftLine.h"
#include "posting/DraftState.h"
#include "posting/LedgerAccounts.h"
#include "posting/VoucherBalance.h"
#include "posting/VoucherPayments.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/ClaimSettlement.h"

namespace corvane {

namespace {

std::string headColumns(const std::string& head) {
  std::string columns;
  for (const char* column : {"strUsed", "strBill", "strTypeCode", "fltRate", "strDepartID", "strLoanID",
                             "strItemClassID", "strItemID", "dtLoanDate", "GUID", "strVouchID", "intBudPass"}) {
    columns += head + "." + column + ",";
  }
  return columns + "Person.cPersonName,Department.cDepName";
}

std::string nameJoins(const std::string& head) {
  return " Left Join Person On Person.cPersonCode = " + head +
         ".strLoanID Left Join Department On Department.cDepCode = " + head + ".strDepartID";
}

void requireDraftTable(const DraftState& state) {
  if (state.table.empty()) raiseMessage("Z7.Corvane.0371");
}

Variant value(const db::Recordset& rs, const char* column) { return rs.field(column).value(); }
std::string textOf(const db::Recordset& rs, const char* column) { return NullToStr(value(rs, column)); }

// The source voucher's values that every line of it carries.
DraftLine lineOfHead(const db::Recordset& rs) {
  DraftLine line;
  line.typeCode = textOf(rs, "strTypeCode");
  line.vouchGuid = textOf(rs, "GUID");
  line.digest = textOf(rs, "strUsed");
  line.currency = textOf(rs, "strBill");
  line.rate = value(rs, "fltRate");
  line.departmentId = textOf(rs, "strDepartID");
  line.departmentName = textOf(rs, "cDepName");
  line.personId = textOf(rs, "strLoanID");
  line.personName = textOf(rs, "cPersonName");
  line.itemId = textOf(rs, "strItemID");
  line.itemClass = textOf(rs, "strItemClassID");
  line.sourceNumber = textOf(rs, "strVouchID");
  line.budgetPassed = NullToNum(value(rs, "intBudPass")) != 0;
  return line;
}

// `amount` in the voucher's currency converted to the local currency by the voucher's rate, in
// cents as the voucher's own home amount is: multiplied when the currency says so (bcal), divided
// otherwise. A voucher without a rate is refused rather than divided by zero.
Currency localAmount(const db::Recordset& rs, Currency amount) {
  const Factor rate = Factor::of(value(rs, "fltRate"));
  if (rate.sign() == 0) raiseMessage("Z7.Corvane.0660", textOf(rs, "strVouchID"));
  return NullToBool(value(rs, "bcal")) ? rate.times(amount, 2) : rate.divides(amount, 2);
}

// Runs `query` and hands each row to `write`; false when there was none.
bool forEachRow(db::Connection& connection, const std::string& query,
                const std::function<void(const db::Recordset&)>& write) {
  db::Recordset rs = sql::openReadOnly(connection, query);
  if (rs.eof()) return false;
  for (; !rs.eof(); rs.moveNext()) write(rs);
  return true;
}

std::string claimLinesSql(const std::string& guid) {
  return "Select " + headColumns("KX_ExpenVouch") +
         ",case when isnull(KX_ExpenVouch_Sub.dblMoney,0)<>0 then KX_ExpenVouch_Sub.dblMoney else KX_ExpenVouch.dblMoney end as dblMoney,case when isnull(KX_ExpenVouch_Sub.dblOldMoney,0)<>0 then KX_ExpenVouch_Sub.dblOldMoney else KX_ExpenVouch.dblOldMoney end as dblOldMoney,KX_ExpenVouch_Sub.strIOItem,KX_ExpenVouch_Sub.dblNumber,KX_ExpenVouch_Sub.intAppend From KX_ExpenVouch Left Join KX_ExpenVouch_Sub On KX_ExpenVouch_Sub.MGUID = KX_ExpenVouch.GUID" +
         nameJoins("KX_ExpenVouch") + " Where KX_ExpenVouch.GUID = " + db::quoteLiteral(guid) +
         " Order By KX_ExpenVouch_Sub.AutoID";
}

std::string loanLinesSql(const std::string& condition, const std::string& extraColumns, const std::string& extraJoin) {
  return "Select " + headColumns("KX_LoanVouch") +
         ",foreigncurrency.bcal,KX_LoanVouch_Sub.GUID As rowGuid,KX_LoanVouch_Sub.strBillID,KX_LoanVouch_Sub.strBalanceID,KX_LoanVouch_Sub.strPayBankID,SettleStyle.cSSName" +
         extraColumns +
         " From KX_LoanVouch Inner Join foreigncurrency On foreigncurrency.cexch_name=KX_LoanVouch.strbill Inner Join KX_LoanVouch_Sub On KX_LoanVouch_Sub.MGuid = KX_LoanVouch.GUID" +
         extraJoin + " Left Join SettleStyle On SettleStyle.cSSCode = KX_LoanVouch_Sub.strBalanceID" +
         nameJoins("KX_LoanVouch") + " Where " + condition + " Order By KX_LoanVouch_Sub.AutoID";
}

std::string homeCurrencyOf(db::Connection& connection) {
  const db::Recordset rs = sql::openReadOnly(connection, "select cexch_name from foreigncurrency where iotherused=-1");
  return rs.eof() ? std::string() : NullToStr(rs.field(0).value());
}

// The source date of a voucher's lines: read once, from its first row.
struct SourceDate {
  Variant date = Variant::null();
  bool read = false;
  void take(const db::Recordset& rs) {
    if (read) return;
    date = value(rs, "dtLoanDate");
    read = true;
  }
};

// What a voucher paid or received, by the row (a loan line for a write-off) that paid it.
class Payments {
 public:
  Payments(db::Connection& connection, const std::string& guid, char kind) : all_(paymentsOf(connection, guid, kind)) {}

  const std::vector<VoucherPayment>& all() const { return all_; }
  const VoucherPayment& of(VoucherPayment::Origin origin, const Variant& row) const {
    const std::string key = toUpperAscii(NullToStr(row));
    for (const VoucherPayment& payment : all_) {
      if (payment.origin == origin && payment.row == key) return payment;
    }
    throw RuntimeError(errnum::kDbUnspecified, "A payment of the voucher changed while its lines were written.");
  }

 private:
  std::vector<VoucherPayment> all_;
};

// The line of `head`'s voucher that books `payment`.
DraftLine moneyLine(const DraftLine& head, const VoucherPayment& payment) {
  DraftLine line = head;
  line.accountCode = payment.account.code;
  line.accountName = payment.account.name;
  putAmounts(line, payment.debit, false, payment.home, payment.foreign);
  line.settleStyle = payment.settleStyle;
  line.settleName = payment.settleName;
  line.movesMoney = true;
  return line;
}

// The lines of one source voucher, written into the draft once they balance on their own.
class VoucherDraft {
 public:
  VoucherDraft(db::Connection& connection, const LoginContext& login, DraftState& state, std::string userDefined)
      : connection_(connection), login_(login), state_(state), userDefined_(std::move(userDefined)) {}

  SourceDate sourceDate;

  void add(DraftLine line) {
    line.sourceDate = sourceDate.date;
    line.userDefined = userDefined_;
    lines_.push_back(std::move(line));
  }

  void write(const std::string& voucherNumber) {
    balanceVoucherLines(lines_, homeCurrencyOf(connection_), voucherNumber);
    for (const DraftLine& line : lines_) insertDraftLine(connection_, login_, state_, line);
  }

 private:
  db::Connection& connection_;
  const LoginContext& login_;
  DraftState& state_;
  std::string userDefined_;
  std::vector<DraftLine> lines_;
};

struct ClaimBuild {
  db::Connection& connection;
  const std::string& guid;
  VoucherDraft& draft;
  const Payments& payments;
  std::optional<DraftLine> head;  // the claim's values, from its first item line
};

// Item lines of a claim: `normalDebit` false for income claims, true for expense claims; the
// quantity goes to the side used, as `quantity` writes it.
bool writeClaimItemLines(ClaimBuild& build, bool normalDebit, std::string (*quantity)(const Variant&)) {
  return forEachRow(build.connection, claimLinesSql(build.guid), [&](const db::Recordset& rs) {
    build.draft.sourceDate.take(rs);
    const LedgerAccount account =
        GetIOSubject(build.connection, textOf(rs, "strTypeCode"), textOf(rs, "strIOItem"), textOf(rs, "strBill"));
    DraftLine line = lineOfHead(rs);
    if (!build.head) build.head = line;
    line.accountCode = account.code;
    line.accountName = account.name;
    putAmounts(line, normalDebit, account.mayChangeSide, currencyOf(value(rs, "dblOldMoney")),
               currencyOf(value(rs, "dblMoney")));
    const std::string number = quantity(value(rs, "dblNumber"));
    line.debitQuantity = line.debit ? number : "0";
    line.creditQuantity = line.debit ? "0" : number;
    line.documents = NumStr(value(rs, "intAppend"));
    build.draft.add(std::move(line));
  });
}

// Receipt and payment rows of a claim, as what it paid: a receipt on the debit side, a payment on
// the credit side, whichever kind the claim is.
bool writeSettlementLines(ClaimBuild& build) {
  bool any = false;
  for (const VoucherPayment& payment : build.payments.all()) {
    if (payment.origin != VoucherPayment::Origin::ClaimRow || !build.head) continue;
    DraftLine line = moneyLine(*build.head, payment);
    line.billNumber = payment.billNumber;
    build.draft.add(std::move(line));
    any = true;
  }
  return any;
}

// The loan amounts a claim wrote off, each a credit that clears the loan: on the loan's item-side
// account, or for a line paid in advance the account it was paid from, as what the claim paid
// (VoucherPayments.h), which may change sides. A claim of either kind books them on that side: an
// expense claim pays out that much less, an income claim takes it in on top of its amount.
bool writeOffsetLines(ClaimBuild& build) {
  const std::string sql = loanLinesSql(
      "KX_ExpenLoanInfo.Expenguid = " + db::quoteLiteral(build.guid),
      ",CASE when isnull(KX_LoanVouch_Sub.dblpreMoney,0)=0 then 1 else 0 end as iop,KX_ExpenLoanInfo.dblJE",
      " Inner Join KX_ExpenLoanInfo On KX_LoanVouch_Sub.GUID = KX_ExpenLoanInfo.LoanSubguid");
  return forEachRow(build.connection, sql, [&](const db::Recordset& rs) {
    build.draft.sourceDate.take(rs);
    DraftLine head = lineOfHead(rs);
    head.vouchGuid = build.guid;
    head.billNumber = textOf(rs, "strBillID");
    if (NullToNum(value(rs, "iop")) == 0) {
      build.draft.add(
          moneyLine(head, build.payments.of(VoucherPayment::Origin::PrepaidWriteOff, value(rs, "rowGuid"))));
      return;
    }
    const LedgerAccount account = GetIOSubject(build.connection, head.typeCode, "", head.currency);
    DraftLine line = head;
    line.accountCode = account.code;
    line.accountName = account.name;
    const Currency money = currencyOf(value(rs, "dblJE"));
    putAmounts(line, false, account.mayChangeSide, localAmount(rs, money), money);
    line.settleStyle = textOf(rs, "strBalanceID");
    line.settleName = textOf(rs, "cSSName");
    build.draft.add(std::move(line));
  });
}

std::string quantityNumber(const Variant& v) { return NumStr(v); }
std::string quantityOrNull(const Variant& v) { return SqlNum(v); }

// The lines of the claim `guid`: item lines, receipt and payment rows, loan offsets. An income
// claim must have receipt or payment rows (0297); an expense claim must have anything (0257).
void writeClaim(db::Connection& connection, const LoginContext& login, DraftState& state, const std::string& guid,
                bool income) {
  requireDraftTable(state);
  VoucherDraft draft(connection, login, state, GetCDefineValues("kx_expenvouch", guid, connection));
  const Payments payments(connection, guid, income ? '1' : '2');
  ClaimBuild build{connection, guid, draft, payments, std::nullopt};
  const bool items =
      income ? writeClaimItemLines(build, false, &quantityNumber) : writeClaimItemLines(build, true, &quantityOrNull);
  if (income && !items) raiseMessage("Z7.Corvane.0257");
  const bool settlements = writeSettlementLines(build);
  if (income && !settlements) raiseMessage("Z7.Corvane.0297");
  const bool offsets = writeOffsetLines(build);
  if (!items && !settlements && !offsets) raiseMessage("Z7.Corvane.0257");
  // Only a claim its lines settle is booked: one they do not cannot balance as paid.
  requireSettledClaim(connection, guid);
  draft.write(build.head ? build.head->sourceNumber : std::string());
}

}  // namespace

void MakeExpensePZRows(db::Connection& connection, const LoginContext& login, DraftState& state,
                       const std::string& guid) {
  writeClaim(connection, login, state, guid, true);
}

void MakeExpenseOffsetPZRows(db::Connection& connection, const LoginContext& login, DraftState& state,
                             const std::string& guid) {
  writeClaim(connection, login, state, guid, false);
}

void MakeLoanPZRows(db::Connection& connection, const LoginContext& login, DraftState& state, const std::string& guid) {
  requireDraftTable(state);
  VoucherDraft draft(connection, login, state, GetCDefineValues("kx_loanvouch", guid, connection));
  const Payments payments(connection, guid, '3');
  std::string number;
  const bool any = forEachRow(
      connection, loanLinesSql("KX_LoanVouch.GUID = " + db::quoteLiteral(guid), "", ""), [&](const db::Recordset& rs) {
        draft.sourceDate.take(rs);
        const VoucherPayment& payment = payments.of(VoucherPayment::Origin::LoanLine, value(rs, "rowGuid"));
        DraftLine item = lineOfHead(rs);
        number = item.sourceNumber;
        const LedgerAccount loanAccount = GetIOSubject(connection, item.typeCode, "", item.currency);
        item.accountCode = loanAccount.code;
        item.accountName = loanAccount.name;
        putAmounts(item, true, loanAccount.mayChangeSide, payment.home, payment.foreign);
        DraftLine paid = moneyLine(lineOfHead(rs), payment);
        paid.budgetPassed = false;
        draft.add(std::move(item));
        draft.add(std::move(paid));
      });
  if (!any) raiseMessage("Z7.Corvane.0257");
  draft.write(number);
}

}  // namespace corvane

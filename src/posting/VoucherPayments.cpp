/*
 * Reads what a source voucher paid or received as VoucherPayment values. paymentsOf picks the
 * queries by kind: '3' reads the loan's lines, and any other kind reads the claim's balance rows
 * and then its write-offs of prepaid loan lines, in that order. Every query names the same
 * columns, so readPayments passes each row to paymentOf. paymentOf fills the text fields, decides
 * whether the row is a cheque, looks up its account, converts the amount to the home currency and
 * moves a negative write-off to the other side.
 */
#include "posting/VoucherPayments.h"

#include "platform/com/AsciiText.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/HomeCurrency.h"

namespace corvane {

namespace {

// The columns every query below answers, whatever its rows.
constexpr const char* kCurrencyColumns =
    "foreigncurrency.iotherused,foreigncurrency.bcal,foreigncurrency.nerror,SettleStyle.cSSName,SettleStyle.bSSFlag";

std::string textOf(const db::Recordset& rs, const char* column) { return NullToStr(rs.field(column).value()); }

std::string claimRowsSql(const std::string& guid) {
  // Inner joins mean a claim with no currency row or no balance rows gives no payments.
  // SettleStyle is left-joined, so a row with an unknown style still appears, with a null name and
  // flag. Ordering by AutoID keeps the entry order.
  return std::string(
             "Select KX_BalanceInfo.GUID As rowGuid,KX_ExpenVouch.GUID As voucher,KX_ExpenVouch.strVouchID,KX_ExpenVouch.strBill,KX_ExpenVouch.fltRate,") +
         kCurrencyColumns +
         ",KX_BalanceInfo.intIOType,KX_BalanceInfo.strBalanceID,KX_BalanceInfo.strPayBankID,KX_BalanceInfo.dblMoney,KX_BalanceInfo.strBillID From KX_ExpenVouch Inner Join foreigncurrency On foreigncurrency.cexch_name=KX_ExpenVouch.strbill Inner Join KX_BalanceInfo On KX_BalanceInfo.ExpenGUID = KX_ExpenVouch.GUID Left Join SettleStyle On SettleStyle.cSSCode = KX_BalanceInfo.strBalanceID Where KX_ExpenVouch.GUID = " +
         db::quoteLiteral(guid) + " Order By KX_BalanceInfo.AutoID";
}

std::string loanLinesSql(const std::string& guid) {
  // Names the same columns as the claim query except intIOType, which only claim rows read.
  return std::string(
             "Select KX_LoanVouch_Sub.GUID As rowGuid,KX_LoanVouch.GUID As voucher,KX_LoanVouch.strVouchID,KX_LoanVouch.strBill,KX_LoanVouch.fltRate,") +
         kCurrencyColumns +
         ",KX_LoanVouch_Sub.strBalanceID,KX_LoanVouch_Sub.strPayBankID,KX_LoanVouch_Sub.dblMoney,KX_LoanVouch_Sub.strBillID From KX_LoanVouch Inner Join foreigncurrency On foreigncurrency.cexch_name=KX_LoanVouch.strbill Inner Join KX_LoanVouch_Sub On KX_LoanVouch_Sub.MGuid = KX_LoanVouch.GUID Left Join SettleStyle On SettleStyle.cSSCode = KX_LoanVouch_Sub.strBalanceID Where KX_LoanVouch.GUID = " +
         db::quoteLiteral(guid) + " Order By KX_LoanVouch_Sub.AutoID";
}

// A claim's write-offs of loan lines paid in advance (dblPreMoney), at the loan's currency and rate.
std::string prepaidWriteOffsSql(const std::string& guid) {
  // Only loan lines with a nonzero dblpreMoney are included, and dblJE is read as dblMoney. The
  // voucher and its number are the claim's, while the currency, rate and type code are the loan's.
  return std::string(
             "Select KX_LoanVouch_Sub.GUID As rowGuid,KX_ExpenVouch.GUID As voucher,KX_ExpenVouch.strVouchID,KX_LoanVouch.strTypeCode,KX_LoanVouch.strBill,KX_LoanVouch.fltRate,") +
         kCurrencyColumns +
         ",KX_LoanVouch_Sub.strBalanceID,KX_LoanVouch_Sub.strPayBankID,KX_ExpenLoanInfo.dblJE As dblMoney,KX_LoanVouch_Sub.strBillID From KX_LoanVouch Inner Join foreigncurrency On foreigncurrency.cexch_name=KX_LoanVouch.strbill Inner Join KX_LoanVouch_Sub On KX_LoanVouch_Sub.MGuid = KX_LoanVouch.GUID Inner Join KX_ExpenLoanInfo On KX_LoanVouch_Sub.GUID = KX_ExpenLoanInfo.LoanSubguid Inner Join KX_ExpenVouch On KX_ExpenVouch.GUID = KX_ExpenLoanInfo.Expenguid Left Join SettleStyle On SettleStyle.cSSCode = KX_LoanVouch_Sub.strBalanceID Where KX_ExpenLoanInfo.Expenguid = " +
         db::quoteLiteral(guid) + " And isnull(KX_LoanVouch_Sub.dblpreMoney,0)<>0 Order By KX_LoanVouch_Sub.AutoID";
}

// One row as what it paid, with the account that `kind` finds among the payment-side settings;
// `debit` is its normal side, which a negative amount leaves where `mayChangeSide`.
VoucherPayment paymentOf(db::Connection& connection, const db::Recordset& rs, VoucherPayment::Origin origin,
                         const std::string& kind, bool debit, bool mayChangeSide) {
  VoucherPayment payment;
  payment.origin = origin;
  // GUIDs are upper-cased in ASCII, so the same GUID read in either case compares equal.
  payment.voucher = toUpperAscii(textOf(rs, "voucher"));
  payment.voucherNumber = textOf(rs, "strVouchID");
  payment.row = toUpperAscii(textOf(rs, "rowGuid"));
  payment.currency = textOf(rs, "strBill");
  payment.rate = rs.field("fltRate").value();
  payment.settleStyle = textOf(rs, "strBalanceID");
  payment.settleName = textOf(rs, "cSSName");
  payment.billNumber = textOf(rs, "strBillID");
  // A loan's cheque is started when the loan is approved; its ledger line carries no number.
  payment.cheque = origin != VoucherPayment::Origin::LoanLine && NullToBool(rs.field("bSSFlag").value()) &&
                   !payment.billNumber.empty();
  // The account is looked up by kind, settle style, paying bank and currency.
  payment.account = GetOPSubject(connection, kind, payment.settleStyle, textOf(rs, "strPayBankID"), payment.currency);

  const CurrencyRule rule = currencyRuleOf(rs);
  const Factor rate = Factor::of(payment.rate);
  // A foreign-currency row with a zero rate is refused with 0660 naming the voucher, before any
  // conversion. Home-currency rows skip this check.
  if (!rule.home && rate.sign() == 0) raiseMessage("Z7.Corvane.0660", payment.voucherNumber);
  Currency foreign = currencyOf(rs.field("dblMoney").value());
  Currency home = rule.homeAmount(foreign, rate);
  // Example: a write-off of -300 on the credit side becomes a debit of 300, with its home amount
  // negated the same way. Claim rows and loan lines never change side, so a negative amount on
  // them stays negative.
  const bool changesSide = mayChangeSide && foreign < Currency();
  payment.debit = debit != changesSide;
  payment.foreign = changesSide ? -foreign : foreign;
  payment.home = changesSide ? -home : home;
  return payment;
}

void readPayments(db::Connection& connection, const std::string& sql, std::vector<VoucherPayment>& payments,
                  VoucherPayment::Origin origin) {
  // Looked up once per query. Every loan line uses its text as the kind.
  const std::string loanPaymentKind = GetResString("Z7.Corvane.0186");
  for (db::Recordset rs = sql::openReadOnly(connection, sql); !rs.eof(); rs.moveNext()) {
    switch (origin) {
      case VoucherPayment::Origin::ClaimRow: {
        const std::string kind = textOf(rs, "intIOType");
        // intIOType serves both as the kind for the account lookup and as the side: "1" means
        // debit, and any other value means credit.
        payments.push_back(paymentOf(connection, rs, origin, kind, kind == "1", false));
        break;
      }
      case VoucherPayment::Origin::LoanLine:
        payments.push_back(paymentOf(connection, rs, origin, loanPaymentKind, false, false));
        break;
      case VoucherPayment::Origin::PrepaidWriteOff:
        // The kind is the first character of the loan's type code. An empty type code gives an
        // empty kind.
        payments.push_back(paymentOf(connection, rs, origin, textOf(rs, "strTypeCode").substr(0, 1), false, true));
        break;
    }
  }
}

}  // namespace

std::vector<VoucherPayment> paymentsOf(db::Connection& connection, const std::string& guid, char kind) {
  std::vector<VoucherPayment> payments;
  // Kind '3' reads only the loan's lines, and every other kind is read as a claim.
  if (kind == '3') {
    readPayments(connection, loanLinesSql(guid), payments, VoucherPayment::Origin::LoanLine);
    return payments;
  }
  readPayments(connection, claimRowsSql(guid), payments, VoucherPayment::Origin::ClaimRow);
  readPayments(connection, prepaidWriteOffsSql(guid), payments, VoucherPayment::Origin::PrepaidWriteOff);
  return payments;
}

}  // namespace corvane

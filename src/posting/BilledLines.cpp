#include "posting/BilledLines.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <vector>

#include "platform/com/Money.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "posting/DraftLine.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/HomeCurrency.h"

namespace corvane {

namespace {

std::string textOf(const db::Recordset& rs, const char* column) { return NullToStr(rs.field(column).value()); }

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// A payment the bank was told to make, or a cheque, as the ledger books it.
struct BilledPayment {
  std::string source;   // the voucher's GUID, in upper case
  std::string voucher;  // its number, for the refusal
  bool debit;
  Currency home;
  std::optional<Currency> foreign;  // the voucher's own amount when its currency is not the local one
  std::string billNumber;           // a cheque's number; empty for a payment without one
  bool kept = false;
};

struct EditedLine {
  std::vector<std::string> sources;
  Currency md, mc, mdForeign, mcForeign;
  std::string billNumber;
  bool used = false;

  bool names(const std::string& source) const {
    return std::find(sources.begin(), sources.end(), source) != sources.end();
  }
  // Whether the line books `home` (and `foreign`) on the side `debit` and nothing on the other.
  bool books(bool debit, Currency home, const std::optional<Currency>& foreign) const {
    const Currency side = debit ? md : mc;
    const Currency other = debit ? mc : md;
    return side == home && other == Currency() && (!foreign || (debit ? mdForeign : mcForeign) == *foreign);
  }
};

std::vector<EditedLine> readLines(db::Connection& connection, const std::string& draftTable) {
  std::vector<EditedLine> lines;
  for (db::Recordset rs = sql::openReadOnly(
           connection, "select coutid, VouchGUID, md, mc, md_f, mc_f, cn_id from " + draftTable + " order by inid");
       !rs.eof(); rs.moveNext()) {
    const auto money = [&](const char* column) { return currencyOf(rs.field(column).value()); };
    lines.push_back({draftLineSources(textOf(rs, "coutid"), textOf(rs, "VouchGUID")), money("md"), money("mc"),
                     money("md_f"), money("mc_f"), upper(textOf(rs, "cn_id"))});
  }
  return lines;
}

// The payments of the loans and claims `sources` (quoted and joined by commas) sent to the net bank,
// and the claims' cheques: loan lines are credits; a claim's receipts, and every row of an income
// claim, debits; an expense claim's payments credits.
std::vector<BilledPayment> readPayments(db::Connection& connection, const std::string& sources) {
  const std::string currency = " left join foreigncurrency on foreigncurrency.cexch_name = h.strBill";
  const std::string columns =
      "h.GUID as source, h.strVouchID, h.fltRate, foreigncurrency.iotherused, foreigncurrency.bcal, foreigncurrency.nerror, ";
  db::Recordset rs = sql::openReadOnly(
      connection,
      "select " + columns +
          "0 as debit, r.dblMoney, '' as strBillID, r.AutoID as line from KX_LoanVouch_Sub r join KX_LoanVouch h on r.MGuid = h.GUID" +
          currency + " where isnull(r.strPayID,'') <> '' and h.GUID in (" + sources + ") union all select " + columns +
          "case when r.intIOType = 1 or h.strTypeCode like '1%' then 1 else 0 end, r.dblMoney, case when settlestyle.bSSFlag = 1 then isnull(r.strBillID,'') else '' end, r.AutoID from KX_BalanceInfo r join KX_ExpenVouch h on r.ExpenGUID = h.GUID left join settlestyle on settlestyle.cSSCode = r.strBalanceID" +
          currency + " where h.GUID in (" + sources +
          ") and (isnull(r.strPayID,'') <> '' or (settlestyle.bSSFlag = 1 and isnull(r.strBillID,'') <> '')) order by source, line");
  std::vector<BilledPayment> payments;
  for (; !rs.eof(); rs.moveNext()) {
    const CurrencyRule rule = currencyRuleOf(rs);
    const Currency amount = currencyOf(rs.field("dblMoney").value());
    payments.push_back({upper(textOf(rs, "source")), textOf(rs, "strVouchID"),
                        NullToNum(rs.field("debit").value()) != 0,
                        rule.homeAmount(amount, Factor::of(rs.field("fltRate").value())),
                        rule.home ? std::nullopt : std::optional<Currency>(amount), upper(textOf(rs, "strBillID"))});
  }
  return payments;
}

// Each payment on a line of its own.
void keepOnOwnLines(std::vector<BilledPayment>& payments, std::vector<EditedLine>& lines) {
  for (BilledPayment& payment : payments) {
    for (EditedLine& line : lines) {
      const bool sameCheque = payment.billNumber.empty() || line.billNumber == payment.billNumber;
      if (line.used || !line.names(payment.source) || !sameCheque ||
          !line.books(payment.debit, payment.home, payment.foreign))
        continue;
      payment.kept = line.used = true;
      break;
    }
  }
}

// The payments left, merged: a line of their sources and side that books exactly the sum of two or
// more of them (one alone must be kept on a line of its own).
void keepOnMergedLines(std::vector<BilledPayment>& payments, std::vector<EditedLine>& lines) {
  for (EditedLine& line : lines) {
    if (line.used) continue;
    for (const bool debit : {true, false}) {
      std::vector<BilledPayment*> merged;
      Currency home;
      std::optional<Currency> foreign;
      for (BilledPayment& payment : payments) {
        if (payment.kept || payment.debit != debit || !line.names(payment.source)) continue;
        merged.push_back(&payment);
        home = home + payment.home;
        if (payment.foreign) foreign = foreign.value_or(Currency()) + *payment.foreign;
      }
      if (merged.size() < 2 || !line.books(debit, home, foreign)) continue;
      for (BilledPayment* payment : merged) payment->kept = true;
      line.used = true;
    }
  }
}

}  // namespace

void requireBilledAmountsKept(db::Connection& connection, const std::string& draftTable) {
  std::vector<EditedLine> lines = readLines(connection, draftTable);
  std::set<std::string> sources;
  for (const EditedLine& line : lines) sources.insert(line.sources.begin(), line.sources.end());
  if (sources.empty()) return;
  std::string list;
  for (const std::string& guid : sources) list += (list.empty() ? "" : ",") + db::quoteLiteral(guid);
  std::vector<BilledPayment> payments = readPayments(connection, list);
  keepOnOwnLines(payments, lines);
  keepOnMergedLines(payments, lines);
  for (const BilledPayment& payment : payments) {
    if (!payment.kept)
      raiseMessage("Z7.Corvane.0792", payment.voucher, payment.foreign.value_or(payment.home).toString());
  }
}

}  // namespace corvane

/*
 * Builds the XML rows that list a loan voucher's lines together with the write-offs booked against
 * them, and refuses a change to a voucher that is written off, missing or submitted. writeOffRows
 * reads every record of the voucher named by its master GUID and turns each into rows through the
 * helpers, which read one column each and encode it for the single-quoted attributes. The two
 * refuse functions each run one query and raise a message by its code when the voucher may not be
 * changed.
 */
#include "loans/LoanWriteOffs.h"

#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

// NullToStr turns a Null column into text before encoding, so a missing value never reaches
// XmlEncode.
std::string value(const db::Recordset& rs, const char* column) {
  return XmlEncode(NullToStr(rs.field(column).value()));
}

// currencyOf gives 0 for Null or non-numeric values, so a line with nothing repaid counts 0
// repaid.
Currency amount(const db::Recordset& rs, const char* column) { return currencyOf(rs.field(column).value()); }

// What is left on the line: nothing on a line without an amount, else its amount less the repaid.
std::string amountLeft(const db::Recordset& rs) {
  const Currency money = amount(rs, "dblMoney");
  // The query's dblLeave is a constant 0, so the amount left is computed here: dblMoney 500 with
  // dblReturn 120 gives "380", while a zero or Null dblMoney gives zero whatever was repaid.
  return (money == Currency() ? money : money - amount(rs, "dblReturn")).toString();
}

// Both row kinds carry the same eleven attributes and leave empty those that are not their own, so
// a reader sees one row shape.
std::string lineRow(const db::Recordset& rs) {
  return "<row strBalance='" + value(rs, "strBalance") + "' dblMoney='" + value(rs, "dblMoney") + "' dblPreMoney='" +
         value(rs, "dblPreMoney") + "' dblReturn='" + value(rs, "dblReturn") + "' dblLeave='" + amountLeft(rs) +
         "' dblJE='' dtLoanDate='' strAuditorID='' cPersonName='' strVouchID='' blnUsed='' />";
}

std::string writeOffRow(const db::Recordset& rs) {
  return "<row strBalance='' dblMoney='' dblPreMoney='' dblReturn='' dblLeave='' dblJE='" + value(rs, "dblJE") +
         "' dtLoanDate='" + value(rs, "dtLoanDate") + "' strAuditorID='" + value(rs, "strAuditorID") +
         "' cPersonName='" + value(rs, "cPersonName") + "' strVouchID='" + value(rs, "strVouchID") + "' blnUsed='" +
         value(rs, "blnUsed") + "' />";
}

}  // namespace

std::string writeOffRows(db::Connection& connection, const std::string& guid) {
  // The outer joins keep lines without write-offs, whose write-off columns come back Null, and
  // lines without a settle style. Only write-offs with blnUsed 1 or 0 join, and AutoID keeps the
  // lines in entry order.
  db::Recordset rs = sql::open(
      connection,
      "Select strBalance,dblMoney,dblPreMoney,dblReturn,dblLeave,dblJE,dtLoanDate,strAuditorID,cPersonName,strVouchID,blnUsed From (SELECT KX_LoanVouch_Sub.AutoID,SettleStyle.cSSName AS strBalance,dbo.KX_LoanVouch_Sub.dblMoney, dbo.KX_LoanVouch_Sub.dblPreMoney, dbo.KX_LoanVouch_Sub.dblReturn, 0 AS dblLeave, dbo.vwKXExpenInfo.dblJE, dbo.vwKXExpenInfo.dtLoanDate, dbo.vwKXExpenInfo.strAuditorID, dbo.vwKXExpenInfo.cPersonName, dbo.vwKXExpenInfo.strVouchID, dbo.vwKXExpenInfo.blnUsed, dbo.KX_LoanVouch_Sub.MGuid, dbo.KX_LoanVouch_Sub.GUID FROM dbo.KX_LoanVouch_Sub LEFT OUTER JOIN dbo.vwKXExpenInfo ON dbo.KX_LoanVouch_Sub.GUID = dbo.vwKXExpenInfo.LoanSubguid and vwKXExpenInfo.blnUsed in (1,0) LEFT OUTER JOIN dbo.SettleStyle ON dbo.KX_LoanVouch_Sub.strBalanceID = dbo.SettleStyle.cSSCode) a Where MGUID = " +
          db::quoteLiteral(guid) + " ORDER BY AutoID ");
  std::string rows = "<Rows>";
  for (; !rs.eof(); rs.moveNext()) {
    rows += lineRow(rs);
    // A line joined to two write-offs comes back as two records, giving line, write-off, line,
    // write-off; a Null dblJE yields the line row alone.
    if (!rs.field("dblJE").value().isNull()) rows += writeOffRow(rs);
  }
  return rows + "</Rows>";
}

void refuseWrittenOffVoucher(db::Connection& connection, const std::string& guid) {
  // Any write-off record on any line of the voucher is enough to raise 0270.
  if (sql::exists(
          connection,
          "Select Top 1 * From KX_ExpenLoanInfo Where LoanSubguid In (Select GUID From KX_LoanVouch_Sub Where MGUID = " +
              db::quoteLiteral(guid) + ")"))
    raiseMessage("Z7.Corvane.0270");
}

void refuseSubmittedVoucher(db::Connection& connection, const std::string& guid) {
  const db::Recordset rs = sql::open(connection, "Select * From KX_LoanVouch Where GUID = " + db::quoteLiteral(guid));
  // A GUID with no voucher raises 0180 before blnAudi is read.
  if (rs.eof()) raiseMessage("Z7.Corvane.0180");
  const Variant submitted = rs.field("blnAudi").value();
  // A Null blnAudi counts as not submitted; it is tested before CBool sees it.
  if (!submitted.isNull() && CBool(submitted)) raiseMessage("Z7.Corvane.0269");
}

}  // namespace corvane

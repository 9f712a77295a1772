/*
 * Builds the reply of the loan ageing report. The func gives the age intervals, the grouping
 * caption and the report date. LoanAgeFormat turns the intervals into the column layout.
 * loanAgeReply sums each loan's outstanding amount per group code and loan date into a temporary
 * page table. When a page is asked for, those rows are first numbered in a key table and only the
 * page's rows are copied into the page table. reportQuery then spreads each group's total over the
 * intervals with shares and joins the names, and the rows and layout are returned as one paged
 * reply.
 */
#include "reports/LoanAgeReport.h"

#include <optional>

#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "reports/ListQueries.h"
#include "reports/PagedList.h"
#include "reports/ReportGroupings.h"
#include "reports/ReportTempTable.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/QueryBuilders.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/LoanLineAmounts.h"

namespace corvane {

namespace {

// Passed as the source of raised messages and to the paging and persisting helpers.
constexpr const char* kSource = "Corvane:CReport:LoanAgeData";

// One entry per grouping caption, chosen by groupingNamed. Each entry holds the code columns, the
// GROUP BY text, a condition dropping loans without a code (the table columns are NOT NULL), any
// extra joins and the names to join. The item entry selects both cclasscode and ccode.
constexpr ReportGrouping kGroupings[] = {
    {"Z7.Corvane.Web.0624", "kx_loanvouch.strdepartid as ccode", "kx_loanvouch.strdepartid",
     " and kx_loanvouch.strdepartid is not null", "", &kDepartmentNames},
    {"Z7.Corvane.0134", "kx_loanvouch.strloanid as ccode", "kx_loanvouch.strloanid",
     " and kx_loanvouch.strloanid is not null", "", &kPersonNames},
    {"Z7.Corvane.0135", "KX_EISet_NUStand.strEICode as ccode", "KX_EISet_NUStand.strEICode",
     " and KX_EISet_NUStand.strEICode is not null",
     " left join KX_PersonCtrl on kx_loanvouch.strloanid=KX_PersonCtrl.strPersonCode left join KX_EISet_NUStand on KX_EISet_NUStand.intEICode=1 and KX_EISet_NUStand.strEICode=KX_PersonCtrl.strGradeID",
     &kGradeNames},
    {"Z7.Corvane.0131", "kx_loanvouch.stritemclassid as ccode", "kx_loanvouch.stritemclassid",
     " and kx_loanvouch.stritemclassid is not null", "", &kItemClassNames},
    {"Z7.Corvane.Web.0634", "kx_loanvouch.stritemclassid as cclasscode,kx_loanvouch.stritemid as ccode",
     "kx_loanvouch.stritemclassid,kx_loanvouch.stritemid",
     " and kx_loanvouch.stritemclassid is not null and kx_loanvouch.stritemid is not null", "", &kItemNames},
    {"Z7.Corvane.Web.0635", "kx_loanvouch.strbuditemid as ccode", "kx_loanvouch.strbuditemid",
     " and kx_loanvouch.strbuditemid is not null", "", &kBudgetItemNames},
};

// The report date as a literal; anything that is no date is refused before any SQL is written.
std::string reportDateLiteral(const std::string& text) {
  // The text is checked before quoting, so the quoted literal only ever holds a date.
  if (!IsDate(Variant(text))) raiseTypeMismatch();
  return db::quoteLiteral(text);
}

// The interval's upper bound in days: a 16-bit whole number, halves rounded to even.
int upperBound(const XmlNode& interval) {
  const std::optional<std::string> count = FuncInput(interval).findAttribute("icount");
  // An interval without icount cannot be bounded, so it is refused as a type mismatch.
  if (!count) raiseTypeMismatch();
  return CInt(Variant(*count));
}

// The temporary table's column list. cclasscode comes first only for two-code groupings. The
// identity column is added only for the key table, where it numbers rows in insertion order for
// cutNumberedPage.
std::string columnsOf(bool twoCodes, bool withIdentity) {
  const std::string code = "[ccode] [varchar] (50) COLLATE Chinese_PRC_CI_AS NOT NULL ,";
  const std::string classCode = "[cclasscode] [varchar] (50) COLLATE Chinese_PRC_CI_AS NOT NULL ,";
  return "(" + (twoCodes ? classCode : std::string()) + code +
         "[dtloandate] [datetime] NULL ,[dbllack] [decimal](18, 2) NULL" +
         (withIdentity ? ",[autoid] [int] IDENTITY (1, 1) NOT NULL" : "") + ") ON [PRIMARY]";
}

// The SQL of the report's rows over the page table `pageTable`.
std::string reportQuery(const ReportGrouping& grouping, const std::vector<XmlNode>& intervals, const std::string& date,
                        const std::string& pageTable, db::Connection& connection) {
  // codes is both the GROUP BY list and the join key between the total and each interval.
  const std::string codes = grouping.twoCodes() ? "cclasscode,ccode" : "ccode";
  const std::string days = "datediff(day,dtloandate," + date + ")";
  // loans holds each group's whole outstanding amount, and every interval is left-joined to it. A
  // group with nothing in an interval therefore keeps its row with a Null amount there.
  std::string body =
      "(select " + codes + ",sum(dbllack) as dbllack from " + pageTable + " group by " + codes + ")loans";
  std::string columns = grouping.twoCodes() ? "loans.cclasscode,loans.ccode as ccode" : "loans.ccode as ccode";
  int previous = -1;
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    const std::string loan = "loan" + std::to_string(i);
    // An interval starts just above the previous bound; the first has no lower bound. previous is
    // read before it is replaced.
    std::string interval = "select " + codes + ",sum(dbllack) as dbllack from " + pageTable + " where " +
                           (previous == -1 ? std::string("1=1") : days + ">" + std::to_string(previous));
    previous = upperBound(intervals[i]);
    // A bound of 0 leaves the interval open upward. For icount 30, 60, 0 the intervals are
    // days<=30, 30<days<=60 and days>60.
    if (previous != 0) interval += " and " + days + "<=" + std::to_string(previous);
    interval += " group by " + codes;
    body += " left join (" + interval + ")" + loan + " on " +
            (grouping.twoCodes() ? "loans.cclasscode=" + loan + ".cclasscode and " : std::string()) +
            "loans.ccode=" + loan + ".ccode";
    // A group whose amounts add up to 0 has no share.
    columns += ",convert(varchar(20)," + loan + ".dbllack)as imoney" + std::to_string(i) +
               ",(case when loans.dbllack=0 then null else convert(varchar(6),convert(decimal(5,2)," + loan +
               ".dbllack*100/loans.dbllack)) end)as irate" + std::to_string(i);
  }
  // The group total comes last, matching the total column of LoanAgeFormat.
  columns += ",loans.dbllack as imoney";
  return "select distinct loan.*," + std::string(grouping.names->columns) + " from (select " + columns + " from " +
         body + ")loan left join " + namesJoin(grouping, connection);
}

}  // namespace

// Returns the column layout XML, or nothing without intervals. The imoney<i> and irate<i> names
// must match those reportQuery produces for the same interval index. Every caption is XML-encoded.
std::string LoanAgeFormat(const std::vector<XmlNode>& intervals, const std::string& grouping) {
  if (intervals.empty()) return {};
  const auto m = [](const char* id) { return XmlEncode(GetResString(id)); };
  const std::string code = m("Z7.Corvane.Web.0612");
  const std::string name = m("Z7.Corvane.Web.0613");
  // Only the item grouping adds the item class code and name columns before the code columns.
  const bool items = grouping == GetResString("Z7.Corvane.Web.0634");
  std::string format = "<rows>";
  if (items) {
    const std::string itemClass = m("Z7.Corvane.0131");
    format += "<row name='' text='" + itemClass + "' printname='cclasscode,cclassname' printtext='" + itemClass +
              "@2|" + code + "," + name + "'><row name='cclasscode' text='" + code +
              "' width='600' align='left'/><row name='cclassname' text='" + name +
              "' width='1300' align='left'/></row>";
  }
  const std::string heading = items ? m("Z7.Corvane.Web.0634") : XmlEncode(grouping);
  format += "<row name='' text='" + heading + "' printname='ccode,cname' printtext='" + heading + "@2|" + code + "," +
            name + "'><row name='ccode' text='" + code + "' width='800' align='left'/><row name='cname' text='" + name +
            "' width='1800' align='left'/></row>";
  const std::string amount = m("Z7.Corvane.Web.0631");
  const std::string share = m("Z7.Corvane.0378") + "(％)";
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    // The interval caption is the request's cdays text, encoded as sent.
    const std::string caption = XmlEncode(FuncInput(intervals[i]).optionalAttribute("cdays"));
    const std::string n = std::to_string(i);
    format += "<row name='' text='" + caption + "' printname='imoney" + n + ",irate" + n + "' printtext='" + caption +
              "@2|" + amount + "," + share + "'><row name='imoney" + n + "' text='" + amount +
              "' width='1200' align='right' total='1'/><row name='irate" + n + "' text='" + share +
              "' width='1200' align='right'/></row>";
  }
  const std::string total = m("Z7.Corvane.0132");
  format += "<row name='imoney' text='" + total + "' printname='imoney' printtext='" + total +
            "' width='1500' align='right' total='1'/></rows>";
  return format;
}

// The format check comes first, so a request without intervals fails with message 1001 before the
// date or grouping is examined.
std::string loanAgeReply(LoginContext& login, db::Connection& connection, const XmlNode& func) {
  const FuncInput request(func);
  const std::vector<XmlNode> intervals = request.elements("in/age/age/row");
  const std::string groupingText = request.at("in/type/row[@name='stritem']").optionalAttribute("value");
  const std::string dateText = request.at("in/type/row[@name='dtdate']").optionalAttribute("value");
  const std::string format = LoanAgeFormat(intervals, groupingText);
  if (format.empty()) raiseMessageFrom(kSource, 1001, "Z7.Corvane.0133");
  const PageRequest page = readPageRequest(func);
  const std::string date = reportDateLiteral(dateText);
  const ReportGrouping& grouping = groupingNamed(kGroupings, groupingText, kSource);
  // Only loans dated before the report date are counted. The grouping's condition drops loans
  // whose code is Null.
  const std::string where = conditionWhere(func) + " and kx_loanvouch.dtloandate<" + date + grouping.condition;
  const std::string from = GetAuthSource(login, "kx_loanvouch", true) + grouping.joins;
  // Rows are summed per group code and loan date, so the date is still there for the interval
  // tests in reportQuery.
  const std::string inner = "select " + std::string(grouping.codes) + ",kx_loanvouch.dtloandate as dtloandate,sum(" +
                            openOnLoanSql("kx_loanvouch") + ") as dbllack from " + from + " where " + where +
                            " group by " + grouping.groupBy + ",kx_loanvouch.dtloandate";
  // Loans with nothing outstanding are left out before any table is filled.
  const std::string outstanding = " select * from(" + inner + ")loan where dbllack<>0";

  const ReportTempTable pageTable(connection, columnsOf(grouping.twoCodes(), false));
  PageCut served;
  // With no page size every outstanding row goes straight into the page table, and served keeps
  // its default.
  if (page.rows == 0) {
    sql::execute(connection, "insert into " + pageTable.fullName() + outstanding);
  } else {
    // Paging numbers the key table's rows, one per code and loan date, by the identity column. The
    // page's rows are then copied in autoid order.
    const ReportTempTable keyTable(connection, columnsOf(grouping.twoCodes(), true));
    sql::execute(connection, "insert into " + keyTable.fullName() + outstanding);
    served = cutNumberedPage(connection, page, keyTable.fullName(), kSource);
    sql::execute(connection, "insert into " + pageTable.fullName() + " select " +
                                 (grouping.twoCodes() ? "cclasscode," : "") + "ccode,dtloandate,dbllack from " +
                                 keyTable.fullName() + " where " + served.where + " order by autoid");
  }
  // The report query is run over the page table alone, so the totals and shares cover only the
  // page's rows.
  const std::string data =
      persistedRows(connection, reportQuery(grouping, intervals, date, pageTable.fullName(), connection), kSource);
  return pagedReplyText(served, page.rows, data, &format);
}

}  // namespace corvane

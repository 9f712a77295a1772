/*
 * Sums loan or claim vouchers per group and per operation type into one row per group (and
 * currency), with a column for each type, and builds the grid format for those columns.
 * typeCollectReply reads the types, the grouping and the display text, then builds the format,
 * refusing a request without types. It inserts the grouped sums into a detail temp table, which
 * pivotQuery turns into one row per group with a column per type. Without paging those rows are
 * returned directly. With paging they are first numbered in a page table and cut by its autoid.
 * detailColumns and pageColumns must list their columns in the order the inserting SELECTs produce
 * them.
 */
#include "reports/TypeCollectReport.h"

#include <optional>

#include "platform/com/RuntimeError.h"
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

constexpr const char* kSource = "Corvane:CReport:typeCollectData";

// Each grouping gives its code columns, its GROUP BY columns, a not-null condition on them and any
// extra joins. Only the grade grouping adds joins, reaching the grade through the borrower's
// KX_PersonCtrl row. The date grouping shows its date as style-120 text and has no names.
constexpr ReportGrouping kGroupings[] = {
    {"Z7.Corvane.Web.0624", "kx_vch.strdepartid as ccode", "kx_vch.strdepartid", " and kx_vch.strdepartid is not null",
     "", &kDepartmentNames},
    {"Z7.Corvane.0143", "convert(varchar(10),kx_vch.dtloandate,120)as ccode", "kx_vch.dtloandate",
     " and kx_vch.dtloandate is not null", "", nullptr},
    {"Z7.Corvane.0146", "kx_vch.strloanid as ccode", "kx_vch.strloanid", " and kx_vch.strloanid is not null", "",
     &kPersonNames},
    {"Z7.Corvane.0135", "KX_EISet_NUStand.strEICode as ccode", "KX_EISet_NUStand.strEICode",
     " and KX_EISet_NUStand.strEICode is not null",
     " left join KX_PersonCtrl on kx_vch.strloanid=KX_PersonCtrl.strPersonCode left join KX_EISet_NUStand on KX_EISet_NUStand.intEICode=1 and KX_EISet_NUStand.strEICode=KX_PersonCtrl.strGradeID",
     &kGradeNames},
    {"Z7.Corvane.0131", "kx_vch.stritemclassid as ccode", "kx_vch.stritemclassid",
     " and kx_vch.stritemclassid is not null", "", &kItemClassNames},
    {"Z7.Corvane.Web.0634", "kx_vch.stritemclassid as cclasscode,kx_vch.stritemid as ccode",
     "kx_vch.stritemclassid,kx_vch.stritemid",
     " and kx_vch.stritemclassid is not null and kx_vch.stritemid is not null", "", &kItemNames},
    {"Z7.Corvane.Web.0635", "kx_vch.strbuditemid as ccode", "kx_vch.strbuditemid",
     " and kx_vch.strbuditemid is not null", "", &kBudgetItemNames},
};

struct OperationType {
  std::string code;
  std::string text;
};

// A type element without a text attribute is refused through raiseObjectMissing. The code
// attribute is read as optional.
std::vector<OperationType> operationTypes(const std::vector<XmlNode>& elements) {
  std::vector<OperationType> types;
  for (const XmlNode& element : elements) {
    const FuncInput type(element);
    const std::optional<std::string> text = type.findAttribute("text");
    if (!text) raiseObjectMissing();
    types.push_back({type.optionalAttribute("code"), *text});
  }
  return types;
}

// Opens the column list. The item grouping puts cclasscode before ccode. Each grouping's condition
// keeps null codes out, so NOT NULL holds.
std::string codeColumns(bool twoCodes) {
  return std::string(twoCodes ? "([cclasscode] [varchar] (50) COLLATE Chinese_PRC_CI_AS NOT NULL ," : "(") +
         "[ccode] [varchar] (50) COLLATE Chinese_PRC_CI_AS NOT NULL ,";
}

// The column order (codes, ctype, cexchname, imoney, imoneyf) is the order of the detail query's
// SELECT, which is inserted with select *.
std::string detailColumns(bool twoCodes, bool perCurrency) {
  return codeColumns(twoCodes) + "[ctype] [varchar] (20) NOT NULL ," +
         (perCurrency
              ? "[cexchname] [varchar] (50) NULL ,[imoney] [decimal](18, 2) NULL,[imoneyf] [decimal](18, 2) NULL"
              : "[imoney] [decimal](18, 2) NULL") +
         ") ON [PRIMARY]";
}

// Follows pivotQuery's column order, because the page table is filled by an insert without a
// column list. autoid, an identity column, is left out of that insert and numbers the rows. The
// amounts are varchar because the pivot already turns them into text.
std::string pageColumns(bool twoCodes, bool perCurrency, std::size_t typeCount) {
  std::string columns =
      codeColumns(twoCodes) + (perCurrency ? "[cexchname] [varchar] (50) NULL ," : "") + "[imoney] [varchar](20) NULL";
  for (std::size_t i = 0; i < typeCount; ++i) {
    const std::string n = std::to_string(i);
    columns += perCurrency ? " ,[imoneyf" + n + "] [varchar](20) NULL ,[imoney" + n + "] [varchar](20) NULL"
                           : " ,[imoney" + n + "] [varchar](20) NULL";
  }
  return columns + " ,[autoid] [int] IDENTITY (1, 1) NOT NULL) ON [PRIMARY]";
}

// The report's rows, one per group (and currency), from the detail table `detail`.
std::string pivotQuery(const ReportGrouping& grouping, bool perCurrency, const std::vector<OperationType>& types,
                       const std::string& detail) {
  // The keys are the group's codes plus, per currency, the currency.
  const std::string keys =
      std::string(grouping.twoCodes() ? "cclasscode,ccode" : "ccode") + (perCurrency ? ",cexchname" : "");
  std::string columns = std::string(grouping.twoCodes() ? "r.cclasscode as cclasscode," : "") + "r.ccode as ccode," +
                        (perCurrency ? "r.cexchname as cexchname," : "") +
                        "convert(varchar(20),convert(decimal(18,2),r.imoney))as imoney";
  // r sums the home amounts of all types per key, giving the row total. Each type i then
  // left-joins its own detail rows, so a group without that type gets NULL in imoney i. Example:
  // group D1 with type A at 100 and type B at 50 gives imoney 150, imoney0 100 and imoney1 50.
  std::string body = "(select " + keys + ",sum(imoney) as imoney from " + detail + " group by " + keys + ")r";
  for (std::size_t i = 0; i < types.size(); ++i) {
    const std::string r = "r" + std::to_string(i);
    const std::string n = std::to_string(i);
    body += " left join(select " + keys + (perCurrency ? ",imoneyf,imoney from " : ",imoney from ") + detail +
            " where ctype=" + db::quoteLiteral(types[i].code) + ")" + r + " on " +
            (grouping.twoCodes() ? "r.cclasscode=" + r + ".cclasscode and " : std::string()) + "r.ccode=" + r +
            ".ccode" + (perCurrency ? " and r.cexchname=" + r + ".cexchname" : "");
    // Per currency, each type's currency amount comes before its home amount, as pageColumns and
    // the format list them.
    if (perCurrency) columns += ",convert(varchar(20),convert(decimal(18,2)," + r + ".imoneyf))as imoneyf" + n;
    columns += ",convert(varchar(20),convert(decimal(18,2)," + r + ".imoney))as imoney" + n;
  }
  return " select " + columns + " from " + body;
}

}  // namespace

std::string TypeCollectFormat(const std::vector<XmlNode>& types, const std::string& grouping,
                              const std::string& display) {
  // Without types there are no columns. typeCollectReply refuses the request on this empty result.
  if (types.empty()) return {};
  const auto m = [](const char* id) { return XmlEncode(GetResString(id)); };
  const std::string code = m("Z7.Corvane.Web.0612");
  const std::string name = m("Z7.Corvane.Web.0613");
  std::string format = "<rows>";
  // The item grouping gets two header groups: class code and name, then item code and name. The
  // date grouping gets a single date column. Any other grouping text becomes its own heading over
  // code and name, even a text that matches no grouping; typeCollectReply refuses such a text
  // later.
  if (grouping == GetResString("Z7.Corvane.Web.0634")) {
    const std::string itemClass = m("Z7.Corvane.0131");
    const std::string item = m("Z7.Corvane.Web.0634");
    format += "<row name='' text='" + itemClass + "' printname='cclasscode,cclassname' printtext='" + itemClass +
              " @2|" + code + "," + name + "'><row name='cclasscode' text='" + code +
              "' width='600' align='left'/><row name='cclassname' text='" + name +
              "' width='1200' align='left'/></row><row name='' text='" + item +
              "' printname='ccode,cname' printtext='" + item + "@2|" + code + "," + name +
              "'><row name='ccode' text='" + code + "' width='800' align='left'/><row name='cname' text='" + name +
              "' width='1500' align='left'/></row>";
  } else if (grouping == GetResString("Z7.Corvane.0143")) {
    const std::string date = m("Z7.Corvane.0143");
    format +=
        "<row name='ccode' text='" + date + "' printname='ccode' printtext='" + date + "' width='1500' align='left'/>";
  } else {
    const std::string heading = XmlEncode(grouping);
    format += "<row name='' text='" + heading + "' printname='ccode,cname' printtext='" + heading + "@2|" + code + "," +
              name + "'><row name='ccode' text='" + code + "' width='800' align='left'/><row name='cname' text='" +
              name + "' width='1500' align='left'/></row>";
  }
  // Uses the same test as typeCollectReply: any display text other than message 0139's adds the
  // currency column and gives each type two amounts.
  const bool perCurrency = display != GetResString("Z7.Corvane.0139");
  if (perCurrency) {
    const std::string currency = m("Z7.Corvane.0142");
    format += "<row name='cexchname' text='" + currency + "' printname='cexchname' printtext='" + currency +
              "' width='800' align='left'/>";
  }
  const std::string currencyAmount = m("Z7.Corvane.0140");
  const std::string localAmount = m("Z7.Corvane.0141");
  for (std::size_t i = 0; i < types.size(); ++i) {
    // Captions follow the type elements in order, matching the imoney i columns that pivotQuery
    // numbers in the same order.
    const std::string caption = XmlEncode(FuncInput(types[i]).optionalAttribute("text"));
    const std::string n = std::to_string(i);
    if (perCurrency) {
      format += "<row name='' text='" + caption + "' printname='imoneyf" + n + ",imoney" + n + "' printtext='" +
                caption + "@2|" + currencyAmount + "," + localAmount + "'><row name='imoneyf" + n + "' text='" +
                currencyAmount + "' width='1200' align='right'/><row name='imoney" + n + "' text='" + localAmount +
                "' width='1200' align='right' total='1'/></row>";
    } else {
      format += "<row name='imoney" + n + "' text='" + caption + "' printname='imoney" + n + "' printtext='" + caption +
                "' width='1300' align='right' total='1'/>";
    }
  }
  const std::string total = m("Z7.Corvane.0144");
  return format + "<row name='imoney' text='" + total + "' printname='imoney' printtext='" + total +
         "' width='1300' align='right' total='1'/></rows>";
}

std::string typeCollectReply(LoginContext& login, db::Connection& connection, const XmlNode& func) {
  const FuncInput request(func);
  // The children of this row are the operation types. The row's own value chooses between loan and
  // claim vouchers.
  const FuncInput kindRow = request.at("in/type/row[@name='strtype']");
  const std::vector<XmlNode> typeElements = kindRow.elements("*");
  const std::string groupingText = request.at("in/type/row[@name='stritem']").optionalAttribute("value");
  const std::string display = request.at("in/type/row[@name='strshow']").optionalAttribute("value");
  const std::string format = TypeCollectFormat(typeElements, groupingText, display);
  // The format is empty only when no type element is given. Refusing here also keeps the in() list
  // below from being empty.
  if (format.empty()) raiseMessageFrom(kSource, 1001, "Z7.Corvane.0145");
  const std::vector<OperationType> types = operationTypes(typeElements);
  const bool loans = kindRow.optionalAttribute("value") == GetResString("Z7.Corvane.0044");
  const bool perCurrency = display != GetResString("Z7.Corvane.0139");
  const PageRequest page = readPageRequest(func);

  std::string where = conditionWhere(func);
  std::string codes;
  // Comma-joins the quoted codes: types A and B give 'A','B'.
  for (const OperationType& type : types) codes += (codes.empty() ? "" : ",") + db::quoteLiteral(type.code);
  where += " and kx_vch.strtypecode in(" + codes + ")";
  const ReportGrouping& grouping = groupingNamed(kGroupings, groupingText, kSource);
  where += grouping.condition;
  // GetAuthSource supplies the voucher table, aliased kx_vch, the alias that every grouping's
  // columns, conditions and joins use.
  const std::string from =
      GetAuthSource(login, loans ? "kx_loanvouch" : "kx_expenvouch", false) + " kx_vch" + grouping.joins;
  // A loan's amount in its currency is what its lines lent (a cheque's amount too), as its home
  // amount counts it; a claim's is its dblMoney.
  const std::string amountInCurrency = loans ? lentOnLoanSql("kx_vch") : std::string("kx_vch.dblmoney");
  const std::string amounts =
      perCurrency ? ",kx_vch.strtypecode as ctype,kx_vch.strbill as cexchname,sum(kx_vch.dbloldmoney)as imoney,sum(" +
                        amountInCurrency + ")as imoneyf"
                  : ",kx_vch.strtypecode as ctype,sum(kx_vch.dbloldmoney)as imoney";
  // Groups by the grouping's columns, the type and (per currency) strbill, so the sums are kept
  // per type within each group.
  const std::string detailQuery = "select " + std::string(grouping.codes) + amounts + " from " + from + " where " +
                                  where + " group by " + grouping.groupBy + ",kx_vch.strtypecode" +
                                  (perCurrency ? ",kx_vch.strbill" : "");

  const ReportTempTable detail(connection, detailColumns(grouping.twoCodes(), perCurrency));
  // Rows whose home sum is 0 or NULL are left out, so a type whose amounts cancel out shows empty.
  // If no row is left at all, persistedRows refuses the reply with 1001.
  sql::execute(connection, "insert into " + detail.fullName() + " select * from(" + detailQuery + ")r where imoney<>0");
  const std::string pivot = pivotQuery(grouping, perCurrency, types, detail.fullName());
  // The rows of `rows` with the names of their groups.
  const std::string join = grouping.names == nullptr ? std::string() : namesJoin(grouping, connection);
  const auto named = [&grouping, &join](const std::string& rows) {
    if (grouping.names == nullptr) return rows;
    // The rows are aliased loan, because the GroupNames joins refer to loan.ccode and
    // loan.cclasscode.
    return "select loan.*," + std::string(grouping.names->columns) + " from(" + rows + ")loan left join " + join;
  };
  PageCut served;
  std::string data;
  // Without paging, served keeps count 1 and index 0, and the pivot's rows are read in one query
  // without an ORDER BY, still subject to the 10000-row limit.
  if (page.rows == 0) {
    data = persistedRows(connection, named(pivot), kSource);
  } else {
    const ReportTempTable pageTable(connection, pageColumns(grouping.twoCodes(), perCurrency, types.size()));
    // Rows are inserted in the pivot's order, and their autoid numbers become the unique keys that
    // cutNumberedPage pages by.
    sql::execute(connection, "insert into " + pageTable.fullName() + pivot);
    served = cutNumberedPage(connection, page, pageTable.fullName(), kSource);
    // served.where is "1=1" with autoid bounds, for example "1=1 and autoid>=11 and autoid<=20"
    // for the second page of 10 rows. The rows read include the autoid column.
    data =
        persistedRows(connection, named(" select * from " + pageTable.fullName() + " where " + served.where), kSource);
  }
  // The format is always attached. The page count and index come from served.
  return pagedReplyText(served, page.rows, data, &format);
}

}  // namespace corvane

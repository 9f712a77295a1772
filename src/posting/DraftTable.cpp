/*
 * Builds the draft ledger-voucher table in tempdb. The column list `kColumns` is turned into one
 * CREATE TABLE statement. Each column's declared nullability and default is used as it stands; the
 * three columns with an empty `rest` instead get defaults taken from the login. `CreatePZTbl`
 * takes a fresh name, drops any user table of that name, creates the table and records it, in that
 * order. It answers "" instead of throwing.
 */
#include "posting/DraftTable.h"

#include <exception>

#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/SqlGateway.h"
#include "request/TempTables.h"

namespace corvane {

namespace {

// Shared tail for columns that may be null and have no default.
constexpr std::string_view kNull = " NULL";

// Order matters: `draftColumns()` hands out this array, and the test reads the columns back in
// exactly this order. `coutsign` and `coutno_id` are NOT NULL without a default, so every insert
// must name them. `coutaccset`, `ioutyear` and `ioutperiod` leave `rest` empty so that
// `loginDefault` fills them at creation.
constexpr DraftColumn kColumns[] = {
    {"csign", "[nvarchar] (100)", kNull},
    {"ino_id", "[int]", kNull},
    {"inid", "[int]", kNull},
    {"cbill", "[nvarchar] (100)", kNull},
    {"doutbilldate", "[smalldatetime]", kNull},
    {"dbill_date", "[smalldatetime]", kNull},
    {"ccashier", "[nvarchar] (100)", kNull},
    {"idoc", "[int]", kNull},
    {"ctext1", "[nvarchar] (100)", kNull},
    {"ctext2", "[nvarchar] (100)", kNull},
    {"cexch_name", "[nvarchar] (100)", kNull},
    {"cdigest", "[nvarchar] (240)", kNull},
    {"ccode", "[nvarchar] (100)", " NULL Default ''"},
    {"ccodename", "[nvarchar] (100)", kNull},
    {"md", "[money]", kNull},
    {"mc", "[money]", kNull},
    {"md_f", "[money]", kNull},
    {"mc_f", "[money]", kNull},
    {"nfrat", "[float]", kNull},
    {"nd_s", "[float]", kNull},
    {"nc_s", "[float]", kNull},
    {"csettle", "[nvarchar] (100)", kNull},
    {"csettlename", "[nvarchar] (100)", kNull},
    {"cn_id", "[nvarchar] (255)", kNull},
    {"dt_date", "[smalldatetime]", kNull},
    {"cdept_id", "[nvarchar] (255)", kNull},
    {"cdept_name", "[nvarchar] (255)", kNull},
    {"cperson_id", "[nvarchar] (255)", kNull},
    {"cperson_name", "[nvarchar] (255)", kNull},
    {"ccus_id", "[nvarchar] (250)", kNull},
    {"ccus_name", "[nvarchar] (255)", kNull},
    {"csup_id", "[nvarchar] (250)", kNull},
    {"csup_name", "[nvarchar] (255)", kNull},
    {"citem_id", "[nvarchar] (250)", kNull},
    {"citem_name", "[nvarchar] (255)", kNull},
    {"citem_class", "[nvarchar] (200)", kNull},
    {"citemclassname", "[nvarchar] (255)", kNull},
    {"cname", "[nvarchar] (255)", kNull},
    {"ccode_equal", "[nvarchar] (250)", kNull},
    {"bvouchedit", "[bit]", " NOT NULL Default 0"},
    {"bvouchaddordele", "[bit]", " NOT NULL Default 0"},
    {"bvouchmoneyhold", "[bit]", " NOT NULL Default 0"},
    {"bvalueedit", "[bit]", " NOT NULL Default 0"},
    {"bcodeedit", "[bit]", " NOT NULL Default 0"},
    {"ccodecontrol", "[nvarchar] (50)", kNull},
    {"bPCSedit", "[bit]", " NOT NULL Default 1"},
    {"bDeptedit", "[bit]", " NOT NULL Default 0"},
    {"bItemedit", "[bit]", " NOT NULL Default 0"},
    {"bCusSupInput", "[bit]", " NOT NULL Default 1"},
    {"coutaccset", "[nvarchar] (30)", {}},
    {"ioutyear", "[int]", {}},
    {"coutsysname", "[nvarchar] (100)", " NOT NULL Default 'KX'"},
    {"coutsysver", "[nvarchar] (100)", " NOT NULL Default '8.60'"},
    {"ioutperiod", "[int]", {}},
    {"coutsign", "[nvarchar] (200)", " NOT NULL"},
    {"coutno_id", "[nvarchar] (300)", " NOT NULL"},
    {"doutdate", "[smalldatetime]", kNull},
    {"coutbillsign", "[nvarchar] (200)", kNull},
    {"coutid", "[nvarchar] (250)", kNull},
    {"iflag", "[int]", kNull},
    {"bWH_BgFlag", "[bit]", " NOT NULL Default 0"},
    {"cDefine1", "[nvarchar] (200)", kNull},
    {"cDefine2", "[nvarchar] (200)", kNull},
    {"cDefine3", "[nvarchar] (200)", kNull},
    {"cDefine4", "[datetime]", kNull},
    {"cDefine5", "[int]", kNull},
    {"cDefine6", "[datetime]", kNull},
    {"cDefine7", "[float]", kNull},
    {"cDefine8", "[nvarchar] (40)", kNull},
    {"cDefine9", "[nvarchar] (80)", kNull},
    {"cDefine10", "[nvarchar] (60)", kNull},
    {"cDefine11", "[nvarchar] (120)", kNull},
    {"cDefine12", "[nvarchar] (120)", kNull},
    {"cDefine13", "[nvarchar] (120)", kNull},
    {"cDefine14", "[nvarchar] (120)", kNull},
    {"cDefine15", "[int]", kNull},
    {"strTypeCode", "[nvarchar] (250)", kNull},
    {"VouchGUID", "[nvarchar] (1024)", kNull},
    {"cDefine16", "[float]", kNull},
    {"bDirFlag", "[nvarchar] (20)", kNull},
};

// The year is written as a bare number: anything else would end the statement early.
std::string yearNumber(const std::string& year) {
  // Accepts only one to four ASCII digits, so "2026" passes while "", "20260" or "26a" raise a
  // type mismatch.
  if (year.empty() || year.size() > 4 || year.find_first_not_of("0123456789") != std::string::npos) {
    raiseTypeMismatch();
  }
  return year;
}

// Called only for the three columns with an empty `rest`. The account is a quoted literal and the
// year a bare number. Any other column falls to the last branch, which is meant for `ioutperiod`:
// the login period is written quoted and NOT NULL, so period 3 gives " NOT NULL Default '3'".
std::string loginDefault(const DraftColumn& column, const LoginContext& login) {
  if (column.name == "coutaccset") return " NULL Default " + db::quoteLiteral(login.AccountId());
  if (column.name == "ioutyear") return " NULL Default " + yearNumber(login.LoginYear());
  return " NOT NULL Default '" + std::to_string(login.LoginPeriod()) + "'";
}

// The table name is bracketed, and each column becomes "[name] type rest" followed by a comma and
// CRLF.
std::string createStatement(const std::string& name, const LoginContext& login) {
  std::string sql = "CREATE TABLE tempdb..[" + name + "] (";
  for (const DraftColumn& column : kColumns) {
    sql += "[" + std::string(column.name) + "] " + std::string(column.type);
    sql += column.rest.empty() ? loginDefault(column, login) : std::string(column.rest);
    sql += ",\r\n";
  }
  return sql + ") ON [PRIMARY]";
}

}  // namespace

// The same array the CREATE statement was built from, so callers see the table's layout without
// querying it.
std::span<const DraftColumn> draftColumns() { return kColumns; }

std::string CreatePZTbl(db::Connection& connection, const LoginContext& login) {
  try {
    // The name comes first because the drop, the create and `recordTmpTable` all use it.
    const std::string name = GetTmpTableName();
    // A bare "vqtmp" is answered as a failure, without touching the database.
    if (name == "vqtmp") return "";
    // Clears a leftover user table of the same name, so the CREATE below cannot fail on a
    // namesake.
    sql::execute(connection, "if exists (select * from tempdb..sysobjects where id = object_id(N'tempdb.." + name +
                                 "') and OBJECTPROPERTY(id, N'IsUserTable') = 1)\r\ndrop table tempdb.." + name);
    sql::execute(connection, createStatement(name, login));
    // Recorded only after the CREATE succeeded, so only tables that exist are recorded.
    recordTmpTable(connection, name);
    return "tempdb.." + name;
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace corvane

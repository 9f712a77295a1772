/*
 * Runs a report data source and returns its table as text. `run` gives the source this engine, the
 * title, the login and the connection string. It then checks the tempdb table name the source
 * reports and lets the source fill that table. Every row is read as text over a connection of its
 * own, and the table is dropped afterwards, even when reading throws. `setFilter` stores checked
 * column/operator/value conditions per title. `ReportFilterByName` joins them with "and" into a
 * condition with quoted values, or answers Null when the title has none.
 */
#include "host/ReportEngine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScratchTables.h"
#include "platform/tsql/SqlLiteral.h"

namespace corvane {

namespace {

// Longest first, so that "<=" is not read as "<".
constexpr std::array<std::string_view, 6> kOperators = {"<>", "<=", ">=", "=", "<", ">"};

// Only letters, digits and underscore pass, and empty text never does. The unsigned cast keeps
// `isalnum` defined for bytes above 127.
bool isPlainName(std::string_view name) {
  return !name.empty() &&
         std::ranges::all_of(name, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

// Returns its argument, so `parseReportCondition` can check and return in one expression.
const ReportCondition& checked(const ReportCondition& condition) {
  if (!isPlainName(condition.column)) {
    throw RuntimeError(errnum::kInvalidArgument, "The filter names no plain column: '" + condition.column + "'.");
  }
  if (std::ranges::find(kOperators, condition.op) == kOperators.end()) {
    throw RuntimeError(errnum::kInvalidArgument, "The filter's operator is not known: '" + condition.op + "'.");
  }
  return condition;
}

// The SQL text is fixed at construction; Null stands for no filter.
class ConditionFilter final : public ReportFilter {
 public:
  explicit ConditionFilter(Variant sql) : sql_(std::move(sql)) {}
  Variant SQLString() const override { return sql_; }

 private:
  Variant sql_;
};

// "tempdb..<name>" with a plain name: the only tables the engine reads and drops.
std::string checkedTableName(const std::string& table) {
  constexpr std::string_view kPrefix = "tempdb..";
  // For example, "tempdb..rpt_1" passes, while "tempdb..#t" and "dbo.rpt" are refused.
  // `rfind(kPrefix, 0)` tests the start of the text only.
  if (table.rfind(kPrefix, 0) != 0 || !isPlainName(std::string_view(table).substr(kPrefix.size()))) {
    throw RuntimeError(errnum::kInvalidArgument, "The data source names no table of tempdb: '" + table + "'.");
  }
  return table;
}

// Null and Empty both become empty text, so the result cannot tell them from ''.
std::string textOf(const Variant& value) { return value.isNull() || value.isEmpty() ? std::string() : CStr(value); }

ReportTable readTable(db::Connection& connection, const std::string& table) {
  ReportTable read;
  db::Recordset rs;
  rs.openReadOnly("select * from " + table, connection, db::adOpenForwardOnly);
  for (int i = 0; i < rs.fieldCount(); ++i) read.columns.push_back(rs.field(i).name());
  for (; !rs.eof(); rs.moveNext()) {
    std::vector<std::string> row;
    for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(textOf(rs.field(i).value()));
    read.rows.push_back(std::move(row));
  }
  return read;
}

void dropTable(db::Connection& connection, const std::string& table) {
  // The name has already passed `checkedTableName`, so dropping the prefix leaves the bare name to
  // look up in `sysobjects`.
  const std::string name = table.substr(std::string_view("tempdb..").size());
  try {
    // The exists test turns dropping an already missing table into a no-op.
    connection.execute("if exists(select 1 from tempdb..sysobjects where name=" + db::quoteLiteral(name) +
                       " and xtype=N'U') drop table " + table);
  } catch (const RuntimeError&) {
    // A table that cannot be dropped now keeps its record, and is swept once it is a day old.
    return;
  }
  // The scratch-table record is forgotten only after a successful drop.
  db::forgetScratchTable(connection, name);
}

}  // namespace

// Positions are scanned left to right, and at each position the operators are tried longest first.
// "iAge>=30" splits at ">=" into {"iAge", ">=", "30"}, and "a=b<c" gives column "a", operator "=",
// value "b<c". Text that starts with an operator leaves an empty column, which `checked` refuses.
ReportCondition parseReportCondition(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (const std::string_view op : kOperators) {
      if (text.compare(at, op.size(), op) == 0) {
        return checked({text.substr(0, at), std::string(op), text.substr(at + op.size())});
      }
    }
  }
  throw RuntimeError(errnum::kInvalidArgument, "The filter condition has no operator: '" + text + "'.");
}

// Every condition is checked before storing, so one bad condition leaves the title's earlier
// filter in place; a valid call replaces it whole.
void ReportEngine::setFilter(const std::string& title, std::vector<ReportCondition> conditions) {
  for (const ReportCondition& condition : conditions) checked(condition);
  filters_[title] = std::move(conditions);
}

std::unique_ptr<ReportFilter> ReportEngine::ReportFilterByName(std::string& title) {
  const auto found = filters_.find(title);
  // An empty condition list stored for a title passes this test and yields empty SQL text rather
  // than Null.
  if (found == filters_.end()) return std::make_unique<ConditionFilter>(Variant::null());
  std::string sql;
  for (const ReportCondition& condition : found->second) {
    // Each value goes through `quoteLiteral`, so only columns and operators, already checked,
    // enter the text unquoted.
    sql += (sql.empty() ? "" : " and ") + condition.column + condition.op + db::quoteLiteral(condition.value);
  }
  return std::make_unique<ConditionFilter>(Variant(sql));
}

// The source gets everything before its table name is asked for. The name is checked before
// `MoveDataDetail`, so nothing is filled for a bad name. If filling throws, no drop is attempted,
// because the guard does not exist yet.
ReportTable ReportEngine::run(ReportDataSource& source, const std::string& title) {
  source.setObjReportManager(this);
  source.setReportTitle(title);
  source.setObjLogin(&login_);
  source.setMConnectionString(login_.ConnectString());
  const std::string table = checkedTableName(source.TempTablename());
  source.MoveDataDetail();
  db::Connection connection;
  connection.open(login_.ConnectString());
  // The guard's destructor drops the table whether `readTable` returns or throws. `dropTable`
  // swallows drop errors, so the destructor itself does not raise.
  struct DropAtEnd {
    db::Connection& connection;
    const std::string& table;
    ~DropAtEnd() { dropTable(connection, table); }
  } dropAtEnd{connection, table};
  return readTable(connection, table);
}

}  // namespace corvane

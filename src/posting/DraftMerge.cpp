/*
 * Merges the lines of one draft table into a new draft table. MergePZRows reads the KX merge
 * options and loads every source line in inid order. It hands each line to a Merger, which either
 * folds it into an earlier merged line whose side and key columns agree or keeps it as a new line.
 * Merged lines are numbered by first appearance, and write inserts each one with literals shaped
 * by the column types from draftColumns. The key columns depend on the side GetSubjectSide reports
 * for the account and on the item or payment flag string.
 */
#include "posting/DraftMerge.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>

#include "platform/com/AsciiText.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "posting/DraftTable.h"
#include "posting/LedgerAccounts.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

// The option at index i sets 1-based position i+1 of itemFlags or paymentFlags.
constexpr std::array<const char*, 5> kItemOptions{"iokm_zy", "iokm_km", "iokm_fzx", "iokm_djrq", "iokm_zdy"};
constexpr std::array<const char*, 7> kPaymentOptions{"opkm_zy",   "opkm_km",   "opkm_fzx", "opkm_djrq",
                                                     "opkm_jsfs", "opkm_pjbh", "opkm_zdy"};

void addUserDefined(std::vector<std::string>& columns) {
  for (int i = 1; i <= 16; ++i) columns.push_back("cDefine" + std::to_string(i));
}

// position is 1-based and must lie within flags.
bool on(const std::string& flags, int position) { return flags[position - 1] == '1'; }

using Line = std::vector<Variant>;

// The draft layout's columns by name (any case), as indexes of a line.
class Layout {
 public:
  // readLines fills each Line in the same draftColumns order, so these indexes address a Line
  // directly.
  Layout() {
    const auto columns = draftColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) index_[toLowerAscii(columns[i].name)] = i;
  }
  // std::map::at throws for a name the layout lacks.
  std::size_t operator[](const std::string& name) const { return index_.at(toLowerAscii(name)); }

 private:
  std::map<std::string, std::size_t> index_;
};

enum class Sum { None, Money, Quantity, Count };

// Money, quantity and count columns are summed when lines merge; all other columns are
// overwritten.
Sum sumOf(const std::string& column) {
  const std::string name = toLowerAscii(column);
  if (name == "md" || name == "mc" || name == "md_f" || name == "mc_f") return Sum::Money;
  if (name == "nd_s" || name == "nc_s") return Sum::Quantity;
  // The document count of the voucher is the total over its lines: merging keeps it.
  if (name == "idoc") return Sum::Count;
  return Sum::None;
}

// Only summed columns reach this, so the default case is Count, added as a number and stored as a
// 32-bit integer.
Variant added(Sum sum, const Variant& merged, const Variant& source) {
  switch (sum) {
    case Sum::Money: return Variant(currencyOf(merged) + currencyOf(source));
    case Sum::Quantity: return Variant::dbl(NullToNum(merged) + NullToNum(source));
    default: return Variant::longValue(static_cast<std::int32_t>(NullToNum(merged) + NullToNum(source)));
  }
}

// Two nulls match, a null never matches a value, and other values compare by their text form.
bool sameValue(const Variant& a, const Variant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return NullToStr(a) == NullToStr(b);
}

// Every source voucher of a merged line stays reachable from it.
std::string withGuid(const std::string& guids, const std::string& guid) {
  // Example: withGuid("{A},{B}", "{B}") keeps "{A},{B}" and withGuid("", "{C}") gives "{C}". The
  // comparison is exact and case-sensitive.
  if (guid.empty()) return guids;
  std::stringstream list(guids);
  for (std::string known; std::getline(list, known, ',');) {
    if (known == guid) return guids;
  }
  return guids.empty() ? guid : guids + "," + guid;
}

// Null stays Null whatever the type. Types not listed fall through to quoted text.
std::string sqlValue(const DraftColumn& column, const Variant& value) {
  if (value.isNull()) return "Null";
  const std::string_view type = column.type;
  if (type == "[money]") return currencyOf(value).toString();
  if (type == "[int]" || type == "[float]") {
    const std::string number = SqlNum(value);
    return number == "null" ? "Null" : number;
  }
  if (type == "[bit]") return SqlBool(value) == "1" ? "1" : "0";
  if (type == "[smalldatetime]" || type == "[datetime]") {
    return IsDate(value) ? db::quoteLiteral(CStr(Variant(CDate(value)))) : "Null";
  }
  return db::quoteLiteral(NullToStr(value));
}

class Merger {
 public:
  // The cheque settle styles (bSSFlag=1) are read once per merge, lower-cased to match chequeOf.
  Merger(db::Connection& connection, const MergeOptions& options) : connection_(connection), options_(options) {
    for (db::Recordset rs = sql::openReadOnly(connection, "Select cSSCode From SettleStyle Where bSSFlag=1"); !rs.eof();
         rs.moveNext())
      chequeStyles_.insert(toLowerAscii(NullToStr(rs.field(0).value())));
  }

  void add(const Line& source) {
    const std::string direction = NullToStr(source[layout_["bDirFlag"]]);
    // Only "0" or "1" is accepted, because accepts picks md or mc from it.
    if (direction != "0" && direction != "1") {
      throw RuntimeError(errnum::kTypeMismatch, "A draft line has no debit or credit side.");
    }
    // A side other than 0 or 1 gives an empty key, and accepts refuses every merge for an empty
    // key, so such a line always stays alone.
    const std::vector<std::string> key = mergeKeyColumns(sideOf(NullToStr(source[layout_["ccode"]])), options_);
    for (Line& merged : merged_) {
      if (accepts(merged, source, direction, key)) return join(merged, source);
    }
    Line line = source;
    // Example: the third line that merges with nothing gets inid 3, whatever inid it had in the
    // source table.
    line[layout_["inid"]] = Variant::longValue(static_cast<std::int32_t>(merged_.size() + 1));
    merged_.push_back(std::move(line));
  }

  void write(const std::string& table) const {
    const auto columns = draftColumns();
    std::string names;
    for (const DraftColumn& column : columns) names += (names.empty() ? "" : ",") + std::string(column.name);
    for (const Line& line : merged_) {
      std::string values;
      for (std::size_t i = 0; i < columns.size(); ++i) values += (i ? "," : "") + sqlValue(columns[i], line[i]);
      sql::execute(connection_, "Insert Into " + table + " (" + names + ") Values (" + values + ")");
    }
  }

 private:
  // Caches the side per account code, so GetSubjectSide runs once per account in a merge.
  int sideOf(const std::string& account) {
    const auto known = sides_.find(account);
    if (known != sides_.end()) return known->second;
    return sides_[account] = GetSubjectSide(connection_, account);
  }

  // A merged line takes a source line of its side only while it has an account and an amount on
  // that side, and only when the key columns agree (a missing value matches only a missing one).
  bool accepts(const Line& merged, const Line& source, const std::string& direction,
               const std::vector<std::string>& key) const {
    if (key.empty() || NullToStr(merged[layout_["bDirFlag"]]) != direction) return false;
    if (NullToStr(merged[layout_["ccode"]]).empty()) return false;
    // Example: a merged debit line whose md is 0 takes no further lines, even when every key
    // column agrees.
    if (currencyOf(merged[layout_[direction == "1" ? "md" : "mc"]]) == Currency()) return false;
    if (chequeOf(merged) != chequeOf(source)) return false;
    return std::all_of(key.begin(), key.end(), [&](const std::string& column) {
      return sameValue(merged[layout_[column]], source[layout_[column]]);
    });
  }

  // A cheque stays a line of its own number: a line of a cheque settle style with a number joins
  // only lines of the same cheque, whatever the merge options say.
  std::string chequeOf(const Line& line) const {
    const std::string style = toLowerAscii(NullToStr(line[layout_["csettle"]]));
    const std::string number = NullToStr(line[layout_["cn_id"]]);
    // Lines of other styles or without a number all give the empty text, so they pass this check
    // against one another.
    return chequeStyles_.count(style) > 0 && !number.empty() ? style + "|" + number : std::string();
  }

  void join(Line& merged, const Line& source) const {
    const auto columns = draftColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string name(columns[i].name);
      // A null in the source keeps the merged value, and inid keeps the merged line's number.
      if (source[i].isNull() || name == "inid") continue;
      const Sum sum = sumOf(name);
      if (sum != Sum::None) {
        merged[i] = added(sum, merged[i], source[i]);
      } else if (name == "VouchGUID") {
        merged[i] = Variant(withGuid(NullToStr(merged[i]), NullToStr(source[i])));
      } else {
        // The latest non-null source value wins, for example a cdigest that is not in the key.
        merged[i] = source[i];
      }
    }
  }

  db::Connection& connection_;
  const MergeOptions& options_;
  Layout layout_;
  std::map<std::string, int> sides_;
  std::set<std::string> chequeStyles_;
  std::vector<Line> merged_;
};

// Reads KX settings whose cID starts with 2, ordered by cID.
MergeOptions readOptions(db::Connection& connection) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (db::Recordset rs = sql::openReadOnly(
           connection, "Select cname ,cvalue From Accinformation Where cSysID = 'KX' And cID Like '2%' Order By cID");
       !rs.eof(); rs.moveNext()) {
    rows.emplace_back(NullToStr(rs.field("cname").value()), NullToStr(rs.field("cvalue").value()));
  }
  return ReadMergeOptions(rows);
}

std::vector<Line> readLines(db::Connection& connection, const std::string& table) {
  const auto columns = draftColumns();
  std::vector<Line> lines;
  for (db::Recordset rs = sql::openReadOnly(connection, "Select * From " + table + " Order By inid"); !rs.eof();
       rs.moveNext()) {
    Line line;
    for (const DraftColumn& column : columns) line.push_back(rs.field(column.name).value());
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

void SetFlagChar(std::string& flags, int position) { flags[static_cast<std::size_t>(position - 1)] = '1'; }

MergeOptions ReadMergeOptions(const std::vector<std::pair<std::string, std::string>>& rows) {
  MergeOptions options;
  for (const auto& [name, value] : rows) {
    // Only the value "true" (any case) sets a flag; names are matched lower-cased and unknown
    // names are ignored.
    if (!equalsIgnoringCase(value, "true")) continue;
    const std::string option = toLowerAscii(name);
    for (std::size_t i = 0; i < kItemOptions.size(); ++i) {
      if (option == kItemOptions[i]) SetFlagChar(options.itemFlags, static_cast<int>(i + 1));
    }
    for (std::size_t i = 0; i < kPaymentOptions.size(); ++i) {
      if (option == kPaymentOptions[i]) SetFlagChar(options.paymentFlags, static_cast<int>(i + 1));
    }
  }
  return options;
}

// For side 0 the item flags add cdigest (1), dbill_date (4) and cDefine1 to cDefine16 (5). For
// side 1 the payment flags add cdigest (1), dbill_date (4), csettle (5), cn_id (6) and cDefine1 to
// cDefine16 (7).
std::vector<std::string> mergeKeyColumns(int side, const MergeOptions& options) {
  if (side != 0 && side != 1) return {};
  const std::string& flags = side == 0 ? options.itemFlags : options.paymentFlags;
  // A line converted from another currency keeps its currency's amounts: lines of two currencies
  // never merge.
  std::vector<std::string> columns{"ccode",   "cexch_name", "cdept_id",    "cperson_id",
                                   "ccus_id", "csup_id",    "citem_class", "citem_id"};
  if (on(flags, 1)) columns.push_back("cdigest");
  if (on(flags, 4)) columns.push_back("dbill_date");
  if (side == 0) {
    if (on(flags, 5)) addUserDefined(columns);
    return columns;
  }
  if (on(flags, 5)) columns.push_back("csettle");
  if (on(flags, 6)) columns.push_back("cn_id");
  if (on(flags, 7)) addUserDefined(columns);
  return columns;
}

// Returns the name of the new table. An empty source name or a failed table creation raises 0371,
// and a source table without lines raises 0296 before anything is written.
std::string MergePZRows(db::Connection& connection, const LoginContext& login, const std::string& source) {
  if (source.empty()) raiseMessage("Z7.Corvane.0371");
  const std::string merged = CreatePZTbl(connection, login);
  if (merged.empty()) raiseMessage("Z7.Corvane.0371");
  const MergeOptions options = readOptions(connection);
  const std::vector<Line> lines = readLines(connection, source);
  if (lines.empty()) raiseMessage("Z7.Corvane.0296");
  Merger merger(connection, options);
  for (const Line& line : lines) merger.add(line);
  merger.write(merged);
  return merged;
}

}  // namespace corvane

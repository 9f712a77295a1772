/*
 * Checks vouchers against budgets kept in the account: an open connection is bound first, then a
 * budget system whose BudgetSystemState row marks it usable. Check judges only the first enabled
 * line of a voucher. It answers status 3 outside an open period, 0 when refused, 1 when over
 * budget and 2 within budget. A positive amount within budget raises BudgetAmounts.mUsed and
 * appends a BudgetLedger entry. A negative one releases at most what the voucher already holds.
 * Budgets are keyed by item and three dimension values taken from the line. Database reads need a
 * successful OpenSystem, or they raise.
 */
#include "host/BudgetChecker.h"

#include <algorithm>
#include <array>
#include <optional>

#include "host/ComponentText.h"
#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"

namespace corvane {

namespace {

// These values are written to BudgetVoucher.Status.
constexpr int kRefused = 0;
constexpr int kOverBudget = 1;
constexpr int kWithinBudget = 2;
constexpr int kNoOpenPeriod = 3;

constexpr ComponentText kNoPeriod{"单据日期不在预算系统已开放的期间内。",
                                  "The voucher's date lies in no open budget period."};
constexpr ComponentText kNoItem{"预算项目不存在：", "The budget item does not exist: "};
constexpr ComponentText kNoLine{"预算单据没有启用的分录。", "The budget voucher has no enabled line."};
constexpr ComponentText kBadAmount{"预算金额不是数字：", "The budget amount is not a number: "};
constexpr ComponentText kOver{"超出预算。预算额 {0}，已用 {1}，本单 {2}。",
                              "Over budget: budget {0}, used {1}, this voucher {2}."};
constexpr ComponentText kOverRefused{"超出预算，不允许审核。预算额 {0}，已用 {1}，本单 {2}。",
                                     "Over budget and refused: budget {0}, used {1}, this voucher {2}."};
constexpr ComponentText kNotServed{"预算系统未为该模块启用。", "The budget system does not serve this module."};

// Replaces the first "{0}", "{1}" and "{2}" marks with the budget, used and voucher amounts, in
// the current locale's text.
std::string filled(const ComponentText& text, const std::array<std::string, 3>& values) {
  std::string result = inLocale(text);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string mark = "{" + std::to_string(i) + "}";
    if (const auto at = result.find(mark); at != std::string::npos) result.replace(at, mark.size(), values[i]);
  }
  return result;
}

// The item's dimension codes in order, with the voucher line's value of each ("" when unused).
struct BudgetKey {
  std::string item;
  std::array<std::string, 3> values;

  // All three values are compared, with "" standing for an unused dimension.
  std::string where() const {
    return "cItemCode = " + db::quoteLiteral(item) + " And cPortValue1 = " + db::quoteLiteral(values[0]) +
           " And cPortValue2 = " + db::quoteLiteral(values[1]) + " And cPortValue3 = " + db::quoteLiteral(values[2]);
  }
};

// The item's dimension code is matched against the line's three port codes ignoring case, and the
// first match wins. An empty code or no match gives "". For example, item code "DEPT" matches line
// PortCode2 "dept" and yields PortValue2.
std::string lineValueOf(const BudgetVoucherEntry& line, const std::string& portCode) {
  if (portCode.empty()) return {};
  const std::array<std::pair<const std::string*, const std::string*>, 3> ports{
      {{&line.PortCode1, &line.PortValue1}, {&line.PortCode2, &line.PortValue2}, {&line.PortCode3, &line.PortValue3}}};
  for (const auto& [code, value] : ports) {
    if (equalsIgnoringCase(*code, portCode)) return *value;
  }
  return {};
}

Currency moneyOf(const Variant& value) { return value.isNull() ? Currency() : CCur(value); }

class EmbeddedBudget final : public BudgetChecker {
 public:
  bool InitConnection(db::Connection& connection) override {
    // A closed connection binds nothing and clears any earlier binding.
    connection_ = connection.isOpen() ? &connection : nullptr;
    return connection_ != nullptr;
  }

  bool OpenSystem(const std::string& sysId) override {
    lastError_.clear();
    opened_ = false;
    // Without a connection the answer is false and LastErrorText stays empty.
    if (connection_ == nullptr) return false;
    db::Recordset rs;
    rs.open("Select blnUsable From BudgetSystemState Where cSysID = " + db::quoteLiteral(sysId), *connection_);
    opened_ = !rs.eof() && CBool(rs.field(0).value());
    if (!opened_) lastError_ = inLocale(kNotServed);
    // The id is kept even when the system is not served.
    sysId_ = sysId;
    return opened_;
  }

  std::string LastErrorText() const override { return lastError_; }

  BudgetItem GetItem(const std::string& itemCode) override {
    db::Recordset rs;
    rs.open(
        "Select cPortCode1, cPortName1, cPortCode2, cPortName2, cPortCode3, cPortName3 From BudgetItems Where cItemCode = " +
            db::quoteLiteral(itemCode),
        connection());
    BudgetItem item;
    // A missing item gives an empty BudgetItem. Null columns become empty text, in code and name
    // order per dimension.
    if (rs.eof()) return item;
    const auto text = [&rs](int i) { return rs.field(i).value().isNull() ? std::string() : CStr(rs.field(i).value()); };
    item = {text(0), text(1), text(2), text(3), text(4), text(5)};
    return item;
  }

  BudgetVoucher Check(const BudgetVoucher& voucher) override {
    // The answer is a copy of the voucher. Only Status, Message and, when over budget, the line's
    // ControlType change.
    BudgetVoucher answer = voucher;
    answer.Message.clear();
    // A date that does not parse answers status 3 without touching the connection.
    if (!inOpenPeriod(voucher)) return answered(answer, kNoOpenPeriod, inLocale(kNoPeriod));
    BudgetVoucherEntry* line = firstEnabledLine(answer);
    if (line == nullptr) return answered(answer, kRefused, inLocale(kNoLine));
    const std::optional<Currency> amount = Currency::parse(line->Amount);
    if (!amount) return answered(answer, kRefused, inLocale(kBadAmount) + line->Amount);
    db::Recordset item;
    item.open(
        "Select cPortCode1, cPortCode2, cPortCode3, iControlType, bRefuseOver From BudgetItems Where cItemCode = " +
            db::quoteLiteral(line->BudgetItemCode),
        connection());
    if (item.eof()) return answered(answer, kRefused, inLocale(kNoItem) + line->BudgetItemCode);
    BudgetKey key{line->BudgetItemCode, {}};
    for (int i = 0; i < 3; ++i) {
      key.values[i] = lineValueOf(*line, item.field(i).value().isNull() ? "" : CStr(item.field(i).value()));
    }
    const Currency held = heldBy(voucher.VoucherGuid, key);
    if (*amount > Currency()) {
      // A voucher that already holds a charge on this budget is answered within budget without a
      // second charge or check.
      if (held > Currency()) return answered(answer, kWithinBudget, {});
      const auto [budget, used] = budgetOf(key);
      // A budget with no BudgetAmounts row counts as 0 budget and 0 used, so any positive amount
      // is over. For example, budget 1000, used 900 and amount 200 give 1100 > 1000.
      if (used + *amount > budget) {
        const std::array<std::string, 3> figures{budget.toString(), used.toString(), amount->toString()};
        // bRefuseOver turns over budget into a refusal. Otherwise the item's control type is
        // copied onto the line and status 1 is answered; neither case books anything.
        if (CBool(item.field(4).value())) return answered(answer, kRefused, filled(kOverRefused, figures));
        line->ControlType = CLng(item.field(3).value());
        return answered(answer, kOverBudget, filled(kOver, figures));
      }
      book(voucher, key, *amount);
    } else if (*amount < Currency()) {
      // The release never exceeds what is held. For example, held 300 with amount -100 releases
      // -100, and with amount -500 it releases -300. With nothing held it releases 0, and nothing
      // is booked.
      const Currency release = -*amount < held ? *amount : -held;
      if (release < Currency()) book(voucher, key, release);
    }
    return answered(answer, kWithinBudget, {});
  }

 private:
  // This raises the object-missing error unless both a connection and an open system are present.
  db::Connection& connection() const {
    if (connection_ == nullptr || !opened_) {
      raiseObjectMissing(inLocale(kNotServed));
    }
    return *connection_;
  }

  static BudgetVoucher answered(BudgetVoucher& answer, int status, std::string message) {
    answer.Status = status;
    answer.Message = std::move(message);
    return answer;
  }

  static BudgetVoucherEntry* firstEnabledLine(BudgetVoucher& voucher) {
    for (BudgetVoucherEntry& line : voucher.Entries) {
      if (line.Enabled) return &line;
    }
    return nullptr;
  }

  bool inOpenPeriod(const BudgetVoucher& voucher) const {
    const std::optional<DateTime> date = DateTime::parse(voucher.VoucherDate);
    if (!date) return false;
    const std::string day = db::quoteLiteral(DateTime{date->year, date->month, date->day}.toSqlString());
    db::Recordset rs;
    rs.open("Select 1 From BudgetPeriods Where cSysID = " + db::quoteLiteral(sysId_) +
                " And bOpen = 1 And dBegin <= " + day + " And dEnd >= " + day,
            connection());
    return !rs.eof();
  }

  // What the voucher's charges on this budget come to after its releases.
  Currency heldBy(const std::string& voucherGuid, const BudgetKey& key) const {
    // Sum gives one Null row when the voucher has no entries, and moneyOf turns that into zero.
    db::Recordset rs;
    rs.open("Select Sum(mAmount) From BudgetLedger Where cVoucherGUID = " + db::quoteLiteral(voucherGuid) + " And " +
                key.where(),
            connection());
    return rs.eof() ? Currency() : moneyOf(rs.field(0).value());
  }

  std::pair<Currency, Currency> budgetOf(const BudgetKey& key) const {
    db::Recordset rs;
    rs.open("Select mBudget, mUsed From BudgetAmounts Where " + key.where(), connection());
    if (rs.eof()) return {Currency(), Currency()};
    return {moneyOf(rs.field(0).value()), moneyOf(rs.field(1).value())};
  }

  void book(const BudgetVoucher& voucher, const BudgetKey& key, Currency amount) const {
    const std::string money = amount.toString();
    // mUsed is raised in place. When no row matches, one is created with budget 0 and used equal
    // to the amount.
    if (connection().execute("Update BudgetAmounts Set mUsed = mUsed + " + money + " Where " + key.where()) == 0) {
      connection().execute(
          "Insert Into BudgetAmounts (cItemCode, cPortValue1, cPortValue2, cPortValue3, mBudget, mUsed) Values (" +
          db::quoteLiteral(key.item) + ", " + db::quoteLiteral(key.values[0]) + ", " + db::quoteLiteral(key.values[1]) +
          ", " + db::quoteLiteral(key.values[2]) + ", 0, " + money + ")");
    }
    // The ledger entry keeps the signed amount, so later heldBy sums net charges against releases.
    connection().execute(
        "Insert Into BudgetLedger (cSysID, cVoucherGUID, cVoucherNo, cItemCode, cPortValue1, cPortValue2, cPortValue3, mAmount) Values (" +
        db::quoteLiteral(sysId_) + ", " + db::quoteLiteral(voucher.VoucherGuid) + ", " +
        db::quoteLiteral(voucher.VoucherNo) + ", " + db::quoteLiteral(key.item) + ", " +
        db::quoteLiteral(key.values[0]) + ", " + db::quoteLiteral(key.values[1]) + ", " +
        db::quoteLiteral(key.values[2]) + ", " + money + ")");
  }

  db::Connection* connection_ = nullptr;
  bool opened_ = false;
  std::string sysId_;
  std::string lastError_;
};

}  // namespace

// The base class raises unless a derived class overrides it.
BudgetItem BudgetChecker::GetItem(const std::string& /*itemCode*/) {
  raiseObjectMissing("The budget component cannot read budget items.");
}

BudgetVoucher BudgetChecker::Check(const BudgetVoucher& /*voucher*/) {
  raiseObjectMissing("The budget component cannot check vouchers.");
}

std::unique_ptr<BudgetChecker> embeddedBudgetChecker() { return std::make_unique<EmbeddedBudget>(); }

}  // namespace corvane

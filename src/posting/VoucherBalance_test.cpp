#include "posting/VoucherBalance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "request/Messages.h"

namespace corvane {
namespace {

constexpr const char* kHome = "人民币";

// One line of a voucher: its side, its home and foreign amounts, whether it pays or receives money.
struct Line {
  bool debit;
  const char* home;
  const char* foreign;
  bool money = false;
  const char* currency = "美元";
};

struct BalanceCase {
  const char* name;
  std::vector<Line> lines;
  std::vector<const char*> after;      // each line's home amount after balancing; empty when refused
  std::vector<const char*> refusal{};  // the debit and credit the 0662 refusal names
};

Currency amount(const char* text) { return *Currency::parse(text); }

std::vector<DraftLine> draftOf(const std::vector<Line>& lines) {
  std::vector<DraftLine> drafted;
  for (const Line& line : lines) {
    DraftLine draft;
    draft.currency = line.currency;
    draft.movesMoney = line.money;
    putAmounts(draft, line.debit, false, amount(line.home), amount(line.foreign));
    drafted.push_back(draft);
  }
  return drafted;
}

// Converted one by one at 7.18, 0.03 is 0.22 and 0.09 is 0.65; 0.07 is 0.50 and 0.21 is 1.51.
// The cent that converting leaves stays on the voucher's own lines that move no money; a line
// that pays or receives money keeps the amount the bank or the cheque paid.
const BalanceCase kCases[] = {
    {"expense lines of 0.03 against a payment of 0.09 lower the last expense",
     {{true, "0.22", "0.03"}, {true, "0.22", "0.03"}, {true, "0.22", "0.03"}, {false, "0.65", "0.09", true}},
     {"0.22", "0.22", "0.21", "0.65"}},
    {"payments of 0.07 against an expense of 0.21 lower the expense, never a payment",
     {{false, "0.5", "0.07", true}, {false, "0.5", "0.07", true}, {false, "0.5", "0.07", true}, {true, "1.51", "0.21"}},
     {"0.5", "0.5", "0.5", "1.5"}},
    {"income lines of 0.07 against a receipt of 0.21 raise the last income",
     {{false, "0.5", "0.07"}, {false, "0.5", "0.07"}, {false, "0.5", "0.07"}, {true, "1.51", "0.21", true}},
     {"0.5", "0.5", "0.51", "1.51"}},
    {"each currency takes its own cent, though the home totals agree",
     {{true, "1.51", "0.21"},
      {false, "1.5", "0.21", true},
      {true, "1.65", "0.2", false, "欧元"},
      {false, "1.66", "0.2", true, "欧元"}},
     {"1.5", "1.5", "1.66", "1.66"}},
    {"a line that would reach zero leaves the cent to an earlier one",
     {{true, "0.5", "0.07"}, {true, "0.01", "0.001"}, {false, "0.5", "0.071", true}},
     {"0.49", "0.01", "0.5"}},
    {"amounts in the voucher's currency that differ are never balanced",
     {{true, "0.56", "0.08"}, {false, "0.5", "0.07", true}},
     {},
     {"0.08 美元", "0.07 美元"}},
    {"lines in the home currency that differ by a cent are refused",
     {{true, "2300.01", "2300.01", false, kHome}, {false, "2300", "2300", true, kHome}},
     {},
     {"2300.01 人民币", "2300.00 人民币"}},
    {"more than a cent per line is no rounding",
     {{true, "0.25", "0.03"}, {false, "0.22", "0.03", true}},
     {},
     {"0.25 人民币", "0.22 人民币"}},
    {"a voucher whose lines all move money has no line to take the cent",
     {{true, "1.51", "0.21", true},
      {false, "0.5", "0.07", true},
      {false, "0.5", "0.07", true},
      {false, "0.5", "0.07", true}},
     {},
     {"1.51 人民币", "1.50 人民币"}},
};

TEST(VoucherBalance, TheCentStaysOnTheVouchersOwnLineThatMovesNoMoney) {
  for (const BalanceCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<DraftLine> lines = draftOf(c.lines);
    if (c.refusal.empty()) {
      balanceVoucherLines(lines, kHome, "BX2026010001");
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ((lines[i].debit ? lines[i].md : lines[i].mc).toString(), c.after[i]) << "line " << i + 1;
      }
      continue;
    }
    try {
      balanceVoucherLines(lines, kHome, "BX2026010001");
      ADD_FAILURE() << "the voucher was balanced";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.description(), GetResString("Z7.Corvane.0662", "", "BX2026010001", c.refusal[0], c.refusal[1]));
    }
  }
}

}  // namespace
}  // namespace corvane

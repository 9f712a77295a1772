/*
 * Runs each case on a fresh case account: marks both loans' bank lines as sent to the net bank,
 * writes the case's lines into a new draft table, runs requireBilledAmountsKept and compares any
 * refusal's description with the expected message. Every case keeps the same two credit payments,
 * 2000 and 800 foreign (5742.32 home), and varies how the draft books them.
 */
#include "posting/BilledLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "request/Messages.h"
#include "request/SqlText.h"
#include "support/CaseAccount.h"
#include "support/DraftTableFixture.h"

namespace corvane {
namespace {

constexpr const char* kRmbLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";  // JK2026010001, 2000 by transfer
// 800 × 7.1779 = 5742.32, the home amount its bank line must keep beside 800 in its own currency.
constexpr const char* kUsdLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";  // JK2026010002, 800 美元 at 7.1779

struct Line {
  // GUIDs joined by commas; the last one also becomes the line's coutid.
  const char* sources;  // VouchGUID: the sources a merge leaves on the line
  const char* md;
  const char* mc;
  const char* mdForeign = "0";
  const char* mcForeign = "0";
};

// Each loan's bank line sent to the net bank: JK2026010001's 2000, JK2026010002's 800 美元 (5742.32).
// What a draft must keep of them, its lines written as an edited draft leaves them.
struct Case {
  const char* name;
  std::vector<Line> lines;
  // Written as "voucher|amount" and split at the bar when checked.
  const char* refused;  // the voucher and amount of the refusal; nullptr when the draft is kept
};

TEST(RequireBilledAmountsKept, EachPaymentAtTheBankStaysALineOfItsAmount) {
  // The merged line names both loans, so it must book 2000 + 5742.32 = 7742.32 at home and 800
  // foreign, only the second loan having a foreign amount.
  const std::string both = std::string(kRmbLoan) + "," + kUsdLoan;
  // clang-format off
  const Case cases[] = {
      {"each on a line of its own",
       {{kRmbLoan, "5000", "0"}, {kRmbLoan, "0", "2000"}, {kRmbLoan, "0", "3000"},
        {kUsdLoan, "5742.32", "0", "800", "0"}, {kUsdLoan, "0", "5742.32", "0", "800"}}, nullptr},
      {"the other lines split and moved",
       {{kRmbLoan, "4000", "0"}, {kRmbLoan, "1000", "0"}, {kRmbLoan, "0", "2000"}, {kRmbLoan, "0", "3000"},
        {kUsdLoan, "0", "5742.32", "0", "800"}}, nullptr},
      {"a bank line for more", {{kRmbLoan, "0", "30000"}, {kUsdLoan, "0", "5742.32", "0", "800"}},
       "JK2026010001|2000"},
      {"a bank line split in two", {{kRmbLoan, "0", "1000"}, {kRmbLoan, "0", "1000"},
       {kUsdLoan, "0", "5742.32", "0", "800"}}, "JK2026010001|2000"},
      {"a bank line on the other side", {{kRmbLoan, "2000", "0"}, {kUsdLoan, "0", "5742.32", "0", "800"}},
       "JK2026010001|2000"},
      {"a bank line moved to another voucher",
       {{kRmbLoan, "5000", "0"}, {kUsdLoan, "0", "2000"}, {kUsdLoan, "0", "5742.32", "0", "800"}},
       "JK2026010001|2000"},
      {"its home amount kept, its own currency's changed", {{kRmbLoan, "0", "2000"},
       {kUsdLoan, "0", "5742.32", "0", "801"}}, "JK2026010002|800"},
      {"both merged into one line of their sum", {{both.c_str(), "0", "7742.32", "0", "800"}}, nullptr},
      {"both merged for a cent more", {{both.c_str(), "0", "7742.33", "0", "800"}}, "JK2026010001|2000"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseAccount account;
    account.execute(std::string("UPDATE KX_LoanVouch SET strAuditorID = 'demo', blnAudi = 1 WHERE GUID = '") +
                    kUsdLoan + "'");
    // A non-empty strPayID is what makes the check count a line as paid through the net bank.
    account.execute(
        "UPDATE KX_LoanVouch_Sub SET strPayID = 'demo', blnNetOK = 1 WHERE strBalanceID = '3' AND MGuid IN ('" +
        std::string(kRmbLoan) + "', '" + kUsdLoan + "')");
    db::Connection connection;
    connection.open(account.connectString());
    const std::string table = createDraftTableForTest(connection, *account.logIn("demo", "en-us"));
    int inid = 0;
    for (const Line& line : c.lines) {
      const std::string sources = line.sources;
      // For a merged line this picks the second loan's GUID.
      const std::string last = sources.substr(sources.rfind('{'));
      connection.execute(FixSqlText("insert into " + table +
                                    " (inid, coutsign, coutno_id, coutid, VouchGUID, md, mc, md_f, mc_f) values (" +
                                    std::to_string(++inid) + ", '记', 'B1', '" + last + "', '" + sources + "', " +
                                    line.md + ", " + line.mc + ", " + line.mdForeign + ", " + line.mcForeign + ")"));
    }
    // Stays empty when the check raises nothing.
    std::string refusal;
    try {
      requireBilledAmountsKept(connection, table);
    } catch (const RuntimeError& error) {
      refusal = error.description();
    }
    if (c.refused == nullptr) {
      EXPECT_EQ(refusal, "");
    } else {
      // The first unkept payment in source and line order is the one refused, which is why a cent
      // too much on the merged line names the first loan.
      const std::string refused = c.refused;
      const std::size_t bar = refused.find('|');
      EXPECT_EQ(refusal, GetResString("Z7.Corvane.0792", "", refused.substr(0, bar), refused.substr(bar + 1)));
    }
  }
}

}  // namespace
}  // namespace corvane

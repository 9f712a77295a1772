#include "vouchers/LedgerRights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "request/SqlGateway.h"
#include "support/CaseAccount.h"
#include "support/ScopedLocale.h"
#include "support/TestHost.h"

namespace corvane {
namespace {

constexpr const char* kOwnLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";       // department 0301
constexpr const char* kOutsideLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";   // department 04
constexpr const char* kOutsideClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000004}";  // department 04
constexpr const char* kMissing = "{00000000-0000-0000-0000-000000000000}";       // no voucher
constexpr const char* kOwnClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000001}";      // department 02, his
constexpr const char* kOwnLoanInLowerCase = "{3a6f0c21-5b1e-4c8a-9d01-000000000001}";

// A row-rights service that cannot answer.
class BrokenRowRight final : public RowRight {
 public:
  void init(const std::string&, const std::string&) override { throw RuntimeError(-1, "no service"); }
  std::string GetAuthString(const std::string&, const std::string&, const std::string&) override {
    throw RuntimeError(-1, "no service");
  }
};

// Ledger vouchers of the demo account: 1 made from the clerk's own loan, 2 from the loan of
// department 04, 3 from both, 4 with lines naming only the clerk's loan but whose batch the loan of
// department 04 also carries (a merged line keeps one source), 5 with a line naming a voucher that
// does not exist beside the clerk's loan, 6 voided (no voucher carries its batch) and made from a
// loan deleted since, 7 whose lines name no voucher and whose batch no voucher carries.
// Then 8 made from the clerk's own claim, which carries its batch; 9 naming his loan under that
// batch, which the loan does not carry; 10 naming his claim under the batch of the loan of
// department 04; 11 naming his loan in lower case; 12 whose type word is missing; 13 with a line
// naming no voucher beside one naming his loan; 14 naming no voucher under his loan's batch; 15 in
// period 1 from his loan and in period 2 from the loan of department 04; 16 naming his loan in
// either case.
class LedgerRightsTest : public ::testing::Test {
 protected:
  LedgerRightsTest() {
    account.execute("Update KX_LoanVouch Set strPersonID = '李晓燕', PZGUID = 'B1' Where GUID = '" +
                    std::string(kOwnLoan) + "'");
    account.execute("Update KX_LoanVouch Set PZGUID = 'B4' Where GUID = '" + std::string(kOutsideLoan) + "'");
    account.execute("Update KX_ExpenVouch Set PZGUID = 'B8' Where GUID = '" + std::string(kOwnClaim) + "'");
    line(1, "B1", kOwnLoan);
    line(2, "B2", kOutsideLoan);
    line(3, "B3", kOwnLoan);
    line(3, "B3", kOutsideClaim);
    line(4, "B4", kOwnLoan);
    line(5, "B5", kOwnLoan);
    line(5, "B5", kMissing);
    line(6, "B6", kMissing);
    line(7, "B7", "");
    line(8, "B8", kOwnClaim);
    line(8, "B8", kOwnClaim);
    line(9, "B8", kOwnLoan);
    line(10, "B4", kOwnClaim);
    line(11, "B1", kOwnLoanInLowerCase);
    line(12, "B1", kOwnLoan, "Null");
    line(13, "B1", "");
    line(13, "B1", kOwnLoan);
    line(14, "B1", "''");
    line(15, "B1", kOwnLoan, "N'记'", 1);
    line(15, "B4", kOutsideLoan, "N'记'", 2);
    line(16, "B1", kOwnLoan);
    line(16, "B1", kOwnLoanInLowerCase);
    connection.open(account.connectString());
  }

  // A line of ledger voucher `number`; `source` empty for a Null coutid, or a literal as written.
  void line(int number, const std::string& batch, const std::string& source, const std::string& sign = "N'记'",
            int period = 1, int year = 2026) {
    const std::string coutid = source.empty()           ? std::string("Null")
                               : source.front() == '\'' ? source
                                                        : "'" + source + "'";
    account.execute(
        "Insert Into GL_accvouch (iperiod, csign, ino_id, inid, ccode, md, mc, coutsysname, coutno_id, coutid, iyear, ioutyear) Values (" +
        std::to_string(period) + ", " + sign + ", " + std::to_string(number) + ", 1, '1221', 1, 0, 'kx', '" + batch +
        "', " + coutid + ", " + std::to_string(year) + ", " + std::to_string(year) + ")");
  }

  std::unique_ptr<EmbeddedLoginContext> logIn(const std::string& user) {
    return account.logIn(user, "en-us", std::nullopt, &host);
  }

  bool outside(const std::string& user, int number) {
    const auto login = logIn(user);
    return ledgerVoucherOutsideRights(*login, connection, "ino_id = " + std::to_string(number));
  }

  bool newOutside(const std::string& user, const std::set<std::string>& guids, const std::set<std::string>& batches) {
    const auto login = logIn(user);
    return newLedgerVoucherOutsideRights(*login, connection, guids, batches);
  }

  CaseAccount account;
  TestHost host;
  db::Connection connection;
};

TEST_F(LedgerRightsTest, AVoucherIsOutsideWhenAnyOfItsSourcesIsOrIsMissing) {
  struct Case {
    const char* name;
    const char* user;
    int number;
    bool outside;
  };
  const Case cases[] = {
      {"the clerk's own loan", "clerk", 1, false},
      {"a loan of another department", "clerk", 2, true},
      {"his loan and a claim of another department", "clerk", 3, true},
      {"a source known only by the batch", "clerk", 4, true},
      {"his loan and a voucher that does not exist", "clerk", 5, true},
      {"voided, its loan deleted since", "clerk", 6, true},
      {"no source at all", "clerk", 7, true},
      {"his claim, which carries the batch", "clerk", 8, false},
      {"his loan under a batch that his claim carries", "clerk", 9, false},
      {"his claim under a batch of a loan of another department", "clerk", 10, true},
      {"his loan named in lower case", "clerk", 11, false},
      {"a line naming no voucher beside his loan", "clerk", 13, false},
      {"no voucher named, under his loan's batch", "clerk", 14, false},
      {"his loan named in either case", "clerk", 16, false},
      {"no such voucher", "clerk", 99, true},
      {"the administrator, another department", "demo", 2, false},
      {"the administrator, both departments", "demo", 3, false},
      {"the administrator, a voucher that does not exist", "demo", 5, false},
      {"the administrator, its loan deleted since", "demo", 6, false},
      {"the administrator, no source at all", "demo", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outside(c.user, c.number), c.outside);
  }
}

TEST_F(LedgerRightsTest, AVoucherToBeMadeIsOutsideWhenAnyOfItsSourcesIsOrIsMissing) {
  struct Case {
    const char* name;
    const char* user;
    std::set<std::string> guids;
    std::set<std::string> batches;
    bool outside;
  };
  const Case cases[] = {
      {"the clerk's own loan", "clerk", {kOwnLoan}, {"B9"}, false},
      {"named in lower case", "clerk", {"{3a6f0c21-5b1e-4c8a-9d01-000000000001}"}, {}, false},
      {"his loan and a claim of another department", "clerk", {kOwnLoan, kOutsideClaim}, {"B9"}, true},
      {"his loan and a voucher that does not exist", "clerk", {kOwnLoan, kMissing}, {"B9"}, true},
      {"a batch that a loan of another department carries", "clerk", {kOwnLoan}, {"B4"}, true},
      {"no source", "clerk", {}, {"B9", ""}, true},
      {"the administrator, another department", "demo", {kOutsideLoan, kOutsideClaim}, {"B4"}, false},
      {"the administrator, a voucher that does not exist", "demo", {kMissing}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(newOutside(c.user, c.guids, c.batches), c.outside);
  }
}

// The ledger vouchers (number/period) whose rows the ledger list shows the user under `seen`, a
// row each, sorted.
std::vector<std::string> listedRows(db::Connection& connection, const std::string& seen) {
  db::Recordset rows = sql::open(connection, "Select * From (Select * From GL_accvouch Where coutsysname = 'kx'" +
                                                 (seen.empty() ? "" : " And " + seen) + ") As GL_accvouch");
  std::vector<std::string> listed;
  for (; !rows.eof(); rows.moveNext()) {
    listed.push_back(CStr(rows.field("ino_id").value()) + "/" + CStr(rows.field("iperiod").value()));
  }
  std::sort(listed.begin(), listed.end());
  return listed;
}

// The ledger list shows the clerk every row of a ledger voucher one of whose lines names a voucher
// within his rights, in either case, or has a batch that such a voucher carries (14), whatever its
// other sources (3, 4, 5 and 10 lie outside the rule of the other funcs), and so every voucher
// within that rule; no row of one whose lines name only vouchers outside them, missing ones or
// none under a batch none of his carries, nor of one without its type word, which no code names
// (under a locale whose texts have their aliases bracketed). A line of another year that names his
// loan under the number of voucher 2 shows neither. The administrator sees every row.
TEST_F(LedgerRightsTest, TheLedgerListShowsAVoucherOfWhichASourceIsWithinTheRights) {
  const ScopedLocale english("en-us");
  line(2, "B2", kOwnLoan, "N'记'", 1, 2025);
  EXPECT_EQ(ledgerListRowSeen(*logIn("demo")), "");
  EXPECT_EQ(listedRows(connection, ledgerListRowSeen(*logIn("clerk"))),
            std::vector<std::string>({"1/1", "10/1", "11/1", "13/1", "13/1", "14/1", "15/1", "16/1", "16/1", "3/1",
                                      "3/1", "4/1", "5/1", "5/1", "8/1", "8/1", "9/1"}));
  for (int number = 1; number <= 16; ++number) {
    if (number == 12 || outside("clerk", number)) continue;  // 12 has no code by which to read it
    const std::vector<std::string> listed =
        listedRows(connection, "ino_id = " + std::to_string(number) + " And " + ledgerListRowSeen(*logIn("clerk")));
    EXPECT_FALSE(listed.empty()) << "voucher " << number << " is within the rights but not listed";
  }
}

TEST_F(LedgerRightsTest, ARowRightsServiceThatCannotAnswerLeavesEveryVoucherOutside) {
  host.rowRights = [] { return std::make_unique<BrokenRowRight>(); };
  EXPECT_TRUE(outside("clerk", 1));
  EXPECT_TRUE(newOutside("clerk", {kOwnLoan}, {}));
  EXPECT_EQ(listedRows(connection, ledgerListRowSeen(*logIn("clerk"))), std::vector<std::string>());
  EXPECT_FALSE(outside("demo", 2));
}

}  // namespace
}  // namespace corvane

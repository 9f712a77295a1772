/*
 * Tests ConvertPZ end to end against a case account. The Drafted fixture seeds an approved loan
 * and an approved, settled claim whose payment rows are confirmed at the net bank, then writes one
 * balanced draft of batch kBatch. Each test builds the //daily request from the sources' current
 * row versions and runs ConvertPZ through convert. A success is checked by reading back the ledger
 * lines, the back-links, the net bank's link column and the cheque book. A failure is checked by
 * comparing the whole written state before and after, the reply's id and text, and that no
 * transaction is left open.
 */
#include "posting/LedgerConversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/xml/XmlDocument.h"
#include "support/CaseAccount.h"
#include "support/DraftTableFixture.h"
#include "support/QueryText.h"
#include "support/ScopedLocale.h"
#include "support/TestHost.h"

namespace corvane {
namespace {

// Serves both as the draft's batchId and as the coutno_id of every draft line, so the posted lines
// and the sources' PZGUID are matched against this value.
constexpr const char* kBatch = "3ABCDEF0123456789ABCDEF012345";
constexpr const char* kLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";
constexpr const char* kClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";
// Not a source of the default draft: naming it in //daily must make the sources differ. The
// bill-line test adds the same GUID to the batch as a second claim.
constexpr const char* kOtherClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000002}";

// A net bank that refuses every ledger link.
class RefusingBank final : public BankPay {
 public:
  bool ImportBill(int, db::Connection&, const XmlDocument&, std::string&) override { return false; }
  bool DeleteBill(int, db::Connection&, const std::string&, std::string&) override { return false; }
  // This is the only override that sets a text. The "bank refuses the link" case expects exactly
  // this text as the reply, which shows that a refusal here ends the conversion.
  bool WritePZID(int, db::Connection&, const std::string&, const std::string&, std::string& errorText) override {
    errorText = "bank says no";
    return false;
  }
  bool DeletePZID(int, db::Connection&, const std::string&, std::string&) override { return false; }
};

// The approved loan JK2026010001 (its bill line paid through the net bank and confirmed) and the
// approved, settled claim BX2026010001 (paid 2300 by cheque ZP0312 through the net bank, confirmed),
// drafted as one ledger voucher of batch kBatch dated 2026-3-15.
class Drafted {
 public:
  Drafted() {
    // Setting strVerifier marks the claim settled. Without it the claim is refused as stale, as
    // the "claim not settled" case shows by nulling it again.
    account.execute(std::string("Update KX_ExpenVouch Set strVerifier = 'demo' Where GUID = '") + kClaim + "'");
    // Gives the loan's bill line (strBalanceID '3') the payment row P1, already confirmed, so no
    // unconfirmed bank row blocks the conversion.
    account.execute(std::string("Update KX_LoanVouch_Sub Set strPayID = 'P1', blnNetOK = 1 Where MGuid = '") + kLoan +
                    "' And strBalanceID = '3'");
    account.execute(
        std::string(
            "Insert Into KX_BalanceInfo (GUID, ExpenGUID, intIOType, strBalanceID, dblMoney, strBillID, strPayID, blnNetOK) Values ('{0B5E1C7A-0000-4000-8000-000000000002}', '") +
        kClaim + "', 2, '2', 2300, 'ZP0312', 'P2', 1)");
    // Writes one net-bank row per paid payment row. The conversion later fills their cPZSource,
    // which the success test expects to be "KX" on every row.
    account.execute(
        "Insert Into NetBankBills (cPayRowGUID, iSource, cBill, iState) Select GUID, 4, '<bill/>', 1 From KX_LoanVouch_Sub Where strPayID = 'P1' Union Select GUID, 4, '<bill/>', 1 From KX_BalanceInfo Where strPayID = 'P2'");
    connection.open(account.connectString());
    draft.draftTable = createDraftTableForTest(connection, *login);
    draft.batchId = kBatch;
    line(1, kLoan, "1221", "5000", "0");
    line(2, kLoan, "1001", "0", "3000");
    line(3, kLoan, "1002", "0", "2000");
    line(4, kClaim, "660201", "2300", "0");
    line(5, kClaim, "1002", "0", "2300", "'2', 'ZP0312'");
  }

  // `bill` is raw SQL for csettle and cn_id, two Nulls by default, so callers quote their own
  // values. `debit` and `credit` are also spliced in unquoted, as numbers.
  void line(int inid, const std::string& source, const std::string& account, const std::string& debit,
            const std::string& credit, const std::string& bill = "Null, Null") {
    connection.execute(
        "Insert Into " + draft.draftTable +
        " (csign, inid, dbill_date, cdigest, ccode, md, mc, coutsign, coutno_id, coutid, csettle, cn_id, cdept_name) Values (N'记', " +
        std::to_string(inid) + ", '2026-3-15', N'差旅', '" + account + "', " + debit + ", " + credit + ", N'记', '" +
        kBatch + "', '" + source + "', " + bill + ", N'销售部')");
  }

  // The expectations show the format: fields joined by '|', each row ended by ';', and a null
  // shown as '-' (see "-|-;").
  std::string rows(const std::string& query) { return queryRowsText(connection, query); }

  std::string tsOf(const std::string& table, const std::string& guid) {
    // The row version is cast to money so it reads as a number. The substr then drops the ';' that
    // ends the single row, leaving a bare value for a ts attribute.
    const std::string text = rows("Select Cast(ts As money) From " + table + " Where GUID = '" + guid + "'");
    return text.substr(0, text.size() - 1);
  }

  // Everything a conversion writes.
  std::string state() {
    // A snapshot of everything a conversion may change. A failed conversion must leave it
    // identical, which covers the rollback of the importer's own voucher.
    return rows("Select Count(*) From GL_accvouch") +
           rows("Select strMakerID, PZGUID From KX_LoanVouch Where GUID = '" + std::string(kLoan) + "'") +
           rows("Select strMakerID, PZGUID From KX_ExpenVouch Where GUID = '" + std::string(kClaim) + "'") +
           rows("Select cPayRowGUID, cPZSource From NetBankBills Order By cPayRowGUID") +
           rows("Select Count(*) From ChequeBook") + rows("Select Count(*) From KX_ChequeQueue");
  }

  // The request with //daily naming `sources` (kind digit, GUID, row version), `con` as given.
  XmlDocument request(const std::string& daily, const std::string& con = "") {
    XmlDocument document;
    // `con` is pasted into the <in> element as it stands. By default <in/> carries no con at all,
    // which is what the success test relies on.
    document.loadXML("<request><func name='makepz'><in" + con + "/><daily>" + daily + "</daily></func></request>");
    return document;
  }

  std::string source(const std::string& kind, const std::string& guid, const std::string& ts) {
    // The kind digit followed by "01" forms strtypecode. A first character of "3" names a loan and
    // anything else a claim, so "1" and "2" are both claims.
    return "<row strtypecode='" + kind + "01' guid='" + guid + "' ts='" + ts + "'/>";
  }

  std::string bothSources() {
    // Reads both row versions at call time. Any change to a source after this call makes its ts
    // stale.
    return source("3", kLoan, tsOf("KX_LoanVouch", kLoan)) + source("2", kClaim, tsOf("KX_ExpenVouch", kClaim));
  }

  // Installs the bank factory on the host and clears the reply first, so replyId and replyText
  // reflect only this call.
  bool convert(const std::string& daily, std::function<std::unique_ptr<BankPay>()> bank = {}) {
    host.bankPays = std::move(bank);
    const XmlDocument document = request(daily);
    reply.clear();
    return ConvertPZ(*login, connection, document.selectSingleNode("//func"), reply, draft);
  }

  // Both answer "" when nothing was written, as after a successful conversion whose reply.xml() is
  // "".
  std::string replyText() { return reply.isEmpty() ? "" : reply.documentElement().selectSingleNode("text").text(); }
  std::string replyId() { return reply.isEmpty() ? "" : reply.documentElement().selectSingleNode("id").text(); }

  CaseAccount account;
  TestHost host;
  // Members are initialized in declaration order, so account and host must stay declared above
  // login, which uses both.
  std::unique_ptr<EmbeddedLoginContext> login = account.logIn("demo", "en-us", std::nullopt, &host);
  db::Connection connection;
  PostingDraft draft;
  XmlDocument reply;
  // Last, so that the fixture's body runs in English and it is restored before the rest goes.
  ScopedLocale english{"en-us"};
};

class LedgerConversionTest : public ::testing::Test, public Drafted {};

TEST_F(LedgerConversionTest, PostsEverySourceOfTheDraftWithoutConAndRecordsTheBankLinksAndTheChequeOnce) {
  // reply.xml() is streamed on failure so the refusal's text appears in the test output.
  ASSERT_TRUE(convert(bothSources())) << reply.xml();
  EXPECT_EQ(reply.xml(), "");
  // ConvertPZ must have committed its own transaction and left none open.
  EXPECT_FALSE(connection.inTransaction());
  // All five draft lines are posted as ledger voucher 1, in inid order, each keeping its source.
  EXPECT_EQ(rows("Select ino_id, inid, ccode, md, mc, coutid From GL_accvouch Where coutno_id = '" +
                 std::string(kBatch) + "' Order By inid"),
            std::string("1|1|1221|5000|0|") + kLoan + ";1|2|1001|0|3000|" + kLoan + ";1|3|1002|0|2000|" + kLoan +
                ";1|4|660201|2300|0|" + kClaim + ";1|5|1002|0|2300|" + kClaim + ";");
  const std::string user = login->UserName();
  EXPECT_EQ(rows("Select strMakerID, PZGUID From KX_LoanVouch Where GUID = '" + std::string(kLoan) + "'"),
            user + "|" + kBatch + ";");
  EXPECT_EQ(rows("Select strMakerID, PZGUID From KX_ExpenVouch Where GUID = '" + std::string(kClaim) + "'"),
            user + "|" + kBatch + ";");
  EXPECT_EQ(rows("Select Distinct cPZSource From NetBankBills"), "KX;");
  // Exactly one cheque is registered: the claim's ZP0312 with its account, settle style, amount
  // and claimant (person 0005). The loan's own bill line adds no cheque.
  EXPECT_EQ(rows("Select cn_id, cCode, csettle, mc, cperson From ChequeBook"),
            "ZP0312|1002|2|2300|" + rows("Select cPersonName From Person Where cPersonCode = '0005'"));
}

TEST_F(LedgerConversionTest, AFailedConversionLeavesNoVoucherNoLinksAndNoTransaction) {
  struct Case {
    const char* name;
    std::function<std::string(Drafted&)> arrange;  // answers the //daily rows
    std::string id;
    std::string text;
    std::function<std::unique_ptr<BankPay>()> bank = {};
  };
  const std::string stale = "The voucher does not exist or was changed by another user. Refresh and try again.";
  const std::string differ = "The source vouchers of the ledger voucher differ from the vouchers the request names.";
  const auto both = [](Drafted& d) { return d.bothSources(); };
  const Case cases[] = {
      {"closed period",
       [](Drafted& d) {
         // The draft is dated in month 3, so closing period 3 makes the importer refuse with its
         // own number, 6, rather than 9000.
         d.connection.execute("Insert Into gl_mend (iperiod, bflag) Values (3, 1)");
         return d.bothSources();
       },
       "Corvane:CLoan:recordGet:6", "The period of the voucher date is closed. No voucher can be imported."},
      {"stale ts after the importer ran",
       [](Drafted& d) {
         // The row versions are read before the update, so the claim's ts no longer matches once
         // the importer has run.
         const std::string daily = d.bothSources();
         d.connection.execute(std::string("Update KX_ExpenVouch Set strUsed = 'changed' Where GUID = '") + kClaim +
                              "'");
         return daily;
       },
       "Corvane:CLoan:recordGet:9000", stale},
      {"ts with a condition",
       [](Drafted& d) {
         // A ts that is not a plain row version is refused as stale instead of being read as a
         // condition.
         return d.source("3", kLoan, "1 or 1=1") + d.source("2", kClaim, d.tsOf("KX_ExpenVouch", kClaim));
       },
       "Corvane:CLoan:recordGet:9000", stale},
      {"a source of the draft not named",
       [](Drafted& d) { return d.source("3", kLoan, d.tsOf("KX_LoanVouch", kLoan)); }, "Corvane:CLoan:recordGet:9000",
       differ},
      {"a source named not in the draft",
       [](Drafted& d) { return d.bothSources() + d.source("1", kOtherClaim, d.tsOf("KX_ExpenVouch", kOtherClaim)); },
       "Corvane:CLoan:recordGet:9000", differ},
      {"no daily", [](Drafted&) { return std::string(); }, "Corvane:CLoan:recordGet:9000", differ},
      {"claim not settled",
       [](Drafted& d) {
         d.connection.execute(std::string("Update KX_ExpenVouch Set strVerifier = Null Where GUID = '") + kClaim + "'");
         return d.bothSources();
       },
       "Corvane:CLoan:recordGet:9000", stale},
      {"loan not approved",
       [](Drafted& d) {
         d.connection.execute(std::string("Update KX_LoanVouch Set strAuditorID = Null Where GUID = '") + kLoan + "'");
         return d.bothSources();
       },
       "Corvane:CLoan:recordGet:9000", stale},
      {"loan posted already",
       [](Drafted& d) {
         // A non-null strMakerID means posted or claimed elsewhere, so the loan no longer passes
         // as unposted.
         d.connection.execute(std::string("Update KX_LoanVouch Set strMakerID = 'x' Where GUID = '") + kLoan + "'");
         return d.bothSources();
       },
       "Corvane:CLoan:recordGet:9000", stale},
      {"claim pending at the bank",
       [](Drafted& d) {
         d.connection.execute("Update KX_BalanceInfo Set blnNetOK = 0 Where strPayID = 'P2'");
         return d.bothSources();
       },
       "Corvane:CLoan:recordGet:9000",
       "A receipt or payment line of the claim is at the net bank and not confirmed. No ledger voucher can be made."},
      {"bank refuses the link", both, "Corvane:CLoan:recordGet:9000", "bank says no",
       [] { return std::make_unique<RefusingBank>(); }},
  };
  // Each case arranges a fresh fixture before taking the snapshot, so the case's own setup belongs
  // to "before". The state after must equal it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drafted fresh;
    const std::string daily = c.arrange(fresh);
    const std::string before = fresh.state();
    EXPECT_FALSE(fresh.convert(daily, c.bank));
    EXPECT_EQ(fresh.replyId(), c.id);
    EXPECT_EQ(fresh.replyText(), c.text);
    EXPECT_FALSE(fresh.connection.inTransaction());
    EXPECT_EQ(fresh.state(), before);
  }
}

TEST_F(LedgerConversionTest, AcceptsTheRequestsOwnClaimsAndReleasesThemWhenItFails) {
  // The loan's ts is empty on purpose: a claimed source passes by the claim, not by the row
  // version.
  const std::string daily = source("3", kLoan, "") + source("2", kClaim, tsOf("KX_ExpenVouch", kClaim));
  // A TAB in strMakerID is the claim, and claimedGuids marks it as this request's own. The closed
  // period then forces a failure, which must release the claim to Null ("-|-").
  connection.execute(std::string("Update KX_LoanVouch Set strMakerID = '\t' Where GUID = '") + kLoan + "'");
  draft.claimedGuids = {kLoan};
  connection.execute("Insert Into gl_mend (iperiod, bflag) Values (3, 1)");
  EXPECT_FALSE(convert(daily));
  EXPECT_EQ(rows("Select strMakerID, PZGUID From KX_LoanVouch Where GUID = '" + std::string(kLoan) + "'"), "-|-;");

  // The loan is claimed again and the period reopened, so the same request now converts and writes
  // the user and batch as back-links.
  connection.execute(std::string("Update KX_LoanVouch Set strMakerID = '\t' Where GUID = '") + kLoan + "'");
  connection.execute("Delete From gl_mend");
  ASSERT_TRUE(convert(daily)) << reply.xml();
  EXPECT_EQ(rows("Select strMakerID, PZGUID From KX_LoanVouch Where GUID = '" + std::string(kLoan) + "'"),
            login->UserName() + "|" + kBatch + ";");
}

TEST_F(LedgerConversionTest, AClaimOfAnotherRequestIsNotAccepted) {
  // The TAB claim is not listed in draft.claimedGuids, so it counts as another request's claim.
  // Nothing is posted and the claim is not released.
  connection.execute(std::string("Update KX_LoanVouch Set strMakerID = '\t' Where GUID = '") + kLoan + "'");
  EXPECT_FALSE(convert(bothSources()));
  EXPECT_EQ(rows("Select Count(*) From GL_accvouch"), "0;");
  EXPECT_EQ(rows("Select Count(*) From KX_LoanVouch Where strMakerID = '\t' And GUID = '" + std::string(kLoan) + "'"),
            "1;");
}

TEST_F(LedgerConversionTest, AVoucherOutsideTheUsersDataRightsAnswersAsAMissingOne) {
  // Swapping in another login leaves the fixture's data untouched. Only the user's data rights
  // change, and the refusal must read as a missing voucher.
  login = account.logIn("clerk", "en-us");
  const std::string before = state();
  EXPECT_FALSE(convert(bothSources()));
  EXPECT_EQ(replyText(), "The voucher does not exist or was changed by another user. Refresh and try again.");
  EXPECT_EQ(state(), before);
}

TEST_F(LedgerConversionTest, ABillLineRegistersTheChequeTheClaimBilledOnceWithItsPerson) {
  // Line 5 is the bill line ZP0312 of 2300. The claim BX2026010001 is 王海涛's; the income claim
  // SR2026010002 (刘洋's) joins the batch with lines of its own where a case names it. The cheque
  // registered is the one a claim among the line's sources billed: its number, amount and person.
  // A line that books a cheque other than its claim paid (another amount, another number, another
  // voucher's) is refused, and nothing is posted.
  const std::string other = "{7C2E9B40-1D3F-4E6A-8B02-000000000002}";
  struct Case {
    const char* name;
    std::string vouchGuid;  // the sources of line 5, as a merge leaves them
    std::string coutid;     // its last source
    bool otherClaim;        // SR2026010002 is in the batch
    const char* billed;     // the cheque BX2026010001's payment row names, and its amount
    const char* cheques;    // the cheques registered; null when the conversion is refused
  };
  const Case cases[] = {
      {"a line of the claim", kClaim, kClaim, false, "'ZP0312', 2300", "ZP0312|1002|2300|王海涛;"},
      {"merged, the loan last", std::string(kClaim) + "," + kLoan, kLoan, false, "'ZP0312', 2300",
       "ZP0312|1002|2300|王海涛;"},
      {"a line of the loan only", kLoan, kLoan, false, "'ZP0312', 2300", nullptr},
      {"two claims, the later pays the bill", other + "," + kClaim, kClaim, true, "'ZP0312', 2300",
       "ZP0312|1002|2300|王海涛;"},
      {"two claims, no row names the bill", other + "," + kClaim, kClaim, true, "Null, 2300", ""},
      {"the line books another amount than the bill", kClaim, kClaim, false, "'ZP0312', 1800", nullptr},
      {"the line names another cheque than the bill", kClaim, kClaim, false, "'ZP0313', 2300", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drafted d;
    d.connection.execute("Update " + d.draft.draftTable + " Set VouchGUID = '" + c.vouchGuid + "', coutid = '" +
                         c.coutid + "' Where inid = 5");
    const std::string billed = c.billed;
    const std::size_t comma = billed.find(", ");
    // Splits `billed` at ", ". For example, "'ZP0312', 1800" sets strBillID 'ZP0312' and dblMoney
    // 1800, and "Null, 2300" leaves the payment row naming no cheque.
    d.connection.execute("Update KX_BalanceInfo Set strBillID = " + billed.substr(0, comma) +
                         ", dblMoney = " + billed.substr(comma + 2));
    std::string daily = d.bothSources();
    if (c.otherClaim) {
      d.connection.execute("Update KX_ExpenVouch Set strAuditorID = 'demo', strVerifier = 'demo' Where GUID = '" +
                           other + "'");
      // The second claim gets approved and settled, then two balanced lines of 100, and is named
      // in //daily with kind "1".
      d.line(6, other, "660201", "100", "0");
      d.line(7, other, "2241", "0", "100");
      daily += d.source("1", other, d.tsOf("KX_ExpenVouch", other));
    }
    // A null `cheques` marks a refused case: neither a ledger voucher nor a queued cheque may
    // remain.
    if (!c.cheques) {
      EXPECT_FALSE(d.convert(daily));
      EXPECT_EQ(d.rows("Select Count(*) From GL_accvouch"), "0;");
      EXPECT_EQ(d.rows("Select Count(*) From KX_ChequeQueue"), "0;");
      continue;
    }
    ASSERT_TRUE(d.convert(daily)) << d.reply.xml();
    EXPECT_EQ(d.reply.xml(), "");
    // An empty expectation ("") means the conversion succeeded but queued no cheque.
    EXPECT_EQ(d.rows("Select cn_id, cCode, mc, cperson From ChequeBook"), c.cheques);
  }
}

TEST_F(LedgerConversionTest, ARefusedChequeIsAWarningAndTheVoucherStays) {
  // Closing the cheque book past the draft's date makes the registration refuse the cheque after
  // the commit.
  connection.execute("Update ChequeBookClosing Set dClosedThrough = '2026-12-31'");
  // The refusal surfaces only as a warning reply. ConvertPZ still answers true and all five lines
  // stay posted.
  ASSERT_TRUE(convert(bothSources()));
  EXPECT_EQ(replyId(), "Corvane:CExpend:SaveVouch:ExpenStandard");
  EXPECT_NE(replyText().find("The cheque book is closed."), std::string::npos);
  EXPECT_EQ(rows("Select Count(*) From GL_accvouch Where coutno_id = '" + std::string(kBatch) + "'"), "5;");
}

}  // namespace
}  // namespace corvane

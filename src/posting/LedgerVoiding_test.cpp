/*
 * Tests CancelPZ and CancelPZList, which void a posted ledger voucher, against a case account that
 * PostedBatches seeds with voucher 8 of kBatch, made from a loan, and voucher 9 of kOtherBatch,
 * made from a claim. Each test voids voucher 8 through a list row and compares the text of state()
 * before and after. A refusal must return its exact message, leave no transaction open and leave
 * state() unchanged. A void flags both lines of voucher 8, clears the loan's maker and batch and
 * the bank bill's source, and leaves voucher 9 and its claim alone. The list form names refused
 * rows by their position in a 9000 error reply.
 */
#include "posting/LedgerVoiding.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/xml/XmlDocument.h"
#include "request/Messages.h"
#include "support/CaseAccount.h"
#include "support/QueryText.h"
#include "support/ScopedLocale.h"
#include "support/TestHost.h"

namespace corvane {
namespace {

// cancel() always sends kBatch, so a row numbered 9 names voucher 9 under a batch that is not its
// own, and it is refused as already voided.
constexpr const char* kBatch = "3ABCDEF0123456789ABCDEF012345";
constexpr const char* kOtherBatch = "2FEDCBA9876543210FEDCBA987654";
constexpr const char* kLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";
constexpr const char* kClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";

// A net bank that refuses to forget any link.
class RefusingBank final : public BankPay {
 public:
  // Only DeletePZID fills an error text. The "bank refuses" case expects the void to return that
  // text as it is and to change nothing.
  bool ImportBill(int, db::Connection&, const XmlDocument&, std::string&) override { return false; }
  bool DeleteBill(int, db::Connection&, const std::string&, std::string&) override { return false; }
  bool WritePZID(int, db::Connection&, const std::string&, const std::string&, std::string&) override { return false; }
  bool DeletePZID(int, db::Connection&, const std::string&, std::string& errorText) override {
    errorText = "bank says no";
    return false;
  }
};

// The demo account with the loan JK2026010001 posted as ledger voucher 记-3-8 (batch kBatch, its
// bank-paid line linked in the net bank) and the claim BX2026010001 posted as 记-3-9 of another
// batch.
class PostedBatches {
 public:
  // Seeds two ledger vouchers, each with a debit line and a credit line of equal amounts (5000 and
  // 2300). On each line, coutno_id carries the batch and coutid carries the source voucher's GUID.
  PostedBatches() {
    account.execute(std::string("Update KX_LoanVouch Set strMakerID = 'demo', PZGUID = '") + kBatch +
                    "' Where GUID = '" + kLoan + "'");
    account.execute(std::string("Update KX_ExpenVouch Set strMakerID = 'demo', PZGUID = '") + kOtherBatch +
                    "' Where GUID = '" + kClaim + "'");
    // Marks the loan's line of settle style 3 as paid through the net bank. The next statement
    // adds a NetBankBills row for the same line with cPZSource 'KX', and a successful void leaves
    // that column null.
    account.execute(std::string("Update KX_LoanVouch_Sub Set strPayID = 'P1', blnNetOK = 1 Where MGuid = '") + kLoan +
                    "' And strBalanceID = '3'");
    account.execute(
        std::string(
            "Insert Into NetBankBills (cPayRowGUID, iSource, cBill, iState, cPZSource) Select GUID, 4, '<bill/>', 1, 'KX' From KX_LoanVouch_Sub Where MGuid = '") +
        kLoan + "' And strBalanceID = '3'");
    account.execute(
        std::string(
            "Insert Into GL_accvouch (iperiod, csign, isignseq, ino_id, inid, ccode, md, mc, coutsysname, coutno_id, coutid, iyear) Values (3, N'记', 1, 8, 1, '1221', 5000, 0, 'KX', '") +
        kBatch + "', '" + kLoan + "', 2026), " + "(3, N'记', 1, 8, 2, '1001', 0, 5000, 'KX', '" + kBatch + "', '" +
        kLoan + "', 2026), " + "(3, N'记', 1, 9, 1, '660201', 2300, 0, 'KX', '" + kOtherBatch + "', '" + kClaim +
        "', 2026), " + "(3, N'记', 1, 9, 2, '1001', 0, 2300, 'KX', '" + kOtherBatch + "', '" + kClaim + "', 2026)");
    // The connection that cancel() and rows() use opens only after every seed statement has run.
    connection.open(account.connectString());
  }

  // Rows come back as fields joined by '|', each row ended by ';' and each null shown as '-'. A
  // count of zero reads "0;".
  std::string rows(const std::string& query) { return queryRowsText(connection, query); }

  // Everything a void writes.
  std::string state() {
    // The five queries are joined in a fixed order, so a refused void must reproduce the string
    // exactly. After the void of voucher 8, both of its lines read iflag 1, the loan's maker and
    // batch are null, the claim keeps 'demo' and kOtherBatch, cPZSource is null and no lock row
    // remains.
    return rows("Select ino_id, inid, iflag, ibg_overflag From GL_accvouch Order By ino_id, inid") +
           rows("Select strMakerID, PZGUID From KX_LoanVouch Where GUID = '" + std::string(kLoan) + "'") +
           rows("Select strMakerID, PZGUID From KX_ExpenVouch Where GUID = '" + std::string(kClaim) + "'") +
           rows("Select cPZSource From NetBankBills") + rows("Select Count(*) From gl_mvocontrol");
  }

  // The list row of voucher 记-3-<number> of `batch`, with `extra` attributes.
  XmlDocument listRow(const std::string& number, const std::string& batch, const std::string& extra = "") {
    XmlDocument document;
    // The number is placed as given into both strpzcode and ino_id, and `extra` is pasted as raw
    // attributes. This is how cases send a number such as "8 or 1=1", a list flag or an isignseq.
    document.loadXML("<row pzguid='" + batch + "' strpzcode='记-3-" + number + "' ino_id='" + number +
                     "' strpztypeid='1' " + extra + "/>");
    return document;
  }

  std::string cancel(const std::string& number = "8", const std::string& extra = "",
                     std::function<std::unique_ptr<BankPay>()> bank = {}) {
    // Set on every call, so a bank from an earlier call does not carry over. The default leaves
    // the factory empty.
    host.bankPays = std::move(bank);
    const XmlDocument row = listRow(number, kBatch, extra);
    // Only the row's root element is passed, and `row` keeps its document alive for the whole
    // call.
    return CancelPZ(*login, connection, row.documentElement());
  }

  CaseAccount account;
  TestHost host;
  // Declared after account and host because its initializer reads both, and members are
  // initialized in declaration order.
  std::unique_ptr<EmbeddedLoginContext> login = account.logIn("demo", "en-us", std::nullopt, &host);
  db::Connection connection;
  // Last, so that the fixture's body runs in English and it is restored before the rest goes.
  ScopedLocale english{"en-us"};
};

// Each TEST_F gets a newly constructed PostedBatches, so every test starts from its own seeded
// account.
class LedgerVoidingTest : public ::testing::Test, public PostedBatches {};

TEST_F(LedgerVoidingTest, VoidsTheVoucherUnlinksItsSourcesAndForgetsTheBankLinks) {
  EXPECT_EQ(cancel(), "");
  // The void must end its own transaction, committed or rolled back, rather than leave one open on
  // the connection.
  EXPECT_FALSE(connection.inTransaction());
  EXPECT_EQ(state(),
            "8|1|1|-;8|2|1|-;9|1|-|-;9|2|-|-;"
            "-|-;"
            "demo|" +
                std::string(kOtherBatch) +
                ";"
                "-;0;");
  // The second void of the same voucher is refused, which shows that the first one left the
  // voucher flagged.
  EXPECT_EQ(cancel(), "The ledger voucher is already voided or no voucher refers to it.");
}

TEST_F(LedgerVoidingTest, ARefusedVoidChangesNothing) {
  // `arrange` runs on the case's own fixture before the snapshot, so each refusal is compared
  // against the state that case set up.
  struct Case {
    const char* name;
    std::function<void(PostedBatches&)> arrange;
    std::string number;
    std::string extra;
    std::string refusal;
    std::function<std::unique_ptr<BankPay>()> bank = {};
  };
  const auto sql = [](const std::string& statement) {
    return [statement](PostedBatches& t) { t.connection.execute(statement); };
  };
  const auto nothing = [](PostedBatches&) {};
  const std::string voided = "The ledger voucher is already voided or no voucher refers to it.";
  const std::string notWhole = "The ledger voucher number, its period and its type sequence must be whole numbers.";
  const std::string booked = "The ledger voucher is booked. It cannot be voided.";
  // Covers the list flag in both languages, numbers and sequences that are not whole, a number
  // outside kBatch, a number that matches nothing, each ledger guard, an existing lock, an already
  // unlinked loan and a refusing bank.
  const Case cases[] = {
      {"voided in the list, Chinese", nothing, "8", "iflag='作废'", voided},
      {"voided in the list, English", nothing, "8", "iflag='Voided'", voided},
      {"number with a condition", nothing, "8 or 1=1", "", notWhole},
      {"number 1 or 1=1", nothing, "1 or 1=1", "", notWhole},
      {"no number", nothing, "", "", notWhole},
      {"sequence not whole", nothing, "8", "isignseq='1;delete from code'", notWhole},
      {"another voucher's number", nothing, "9", "", voided},
      {"no such number", nothing, "77", "", voided},
      {"checked", sql("Update GL_accvouch Set ccheck = 'zhang' Where ino_id = 8"), "8", "",
       "The ledger voucher is checked or signed by the cashier. It cannot be voided."},
      {"cashier signed", sql("Update GL_accvouch Set ccashier = 'li' Where ino_id = 8"), "8", "",
       "The ledger voucher is checked or signed by the cashier. It cannot be voided."},
      {"booked", sql("Update GL_accvouch Set cbook = 'wang', ibook = 1 Where ino_id = 8"), "8", "", booked},
      {"booked without a name", sql("Update GL_accvouch Set ibook = 1 Where ino_id = 8"), "8", "", booked},
      {"over budget", sql("Update GL_accvouch Set ibg_overflag = 2 Where ino_id = 8 And inid = 2"), "8", "",
       "The ledger voucher is over budget. It cannot be voided."},
      {"ledger task running",
       sql("Insert Into VqSystem..UA_Task (cAuth_ID, cAcc_ID, iYear, cUser_ID, dTakenAt) Values ('GL0203', '001', 2026, 'demo', '2026-3-1')"),
       "8", "", "The ledger is running task GL0203. No ledger voucher can be voided."},
      {"referred to", sql("Update GL_accvouch Set ssxznum = 'X1' Where ino_id = 8 And inid = 1"), "8", "",
       "Another process refers to the ledger voucher. It cannot be voided."},
      {"marked in the ledger",
       [](PostedBatches& t) {
         // Adds a mark row (8, period 3, sequence 1) that matches voucher 记-3-8 by number, period
         // and sequence.
         t.connection.execute("Create Table GL_LTDATA1 (ino_id int, iperiod int, isignseq int)");
         t.connection.execute("Insert Into GL_LTDATA1 Values (8, 3, 1)");
       },
       "8", "", "The ledger voucher is marked. It cannot be voided."},
      {"locked", sql("Insert Into gl_mvocontrol (coutsysname, coutsign, coutno_id) Values ('KX', N'记', '8')"), "8", "",
       "You have no right to this function, or another user is using it."},
      {"no source voucher left",
       sql("Update KX_LoanVouch Set strMakerID = Null, PZGUID = Null Where GUID = '" + std::string(kLoan) + "'"), "8",
       "", voided},
      {"bank refuses", nothing, "8", "", "bank says no", [] { return std::make_unique<RefusingBank>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case arranges and voids on its own PostedBatches instance, not on the test's.
    PostedBatches fresh;
    c.arrange(fresh);
    // The snapshot is taken after `arrange`, so changes made by the arrangement itself are not
    // counted as changes made by the void.
    const std::string before = fresh.state();
    EXPECT_EQ(fresh.cancel(c.number, c.extra, c.bank), c.refusal);
    EXPECT_FALSE(fresh.connection.inTransaction());
    EXPECT_EQ(fresh.state(), before);
  }
}

// Row 1 has a number that is not whole, and row 2 names voucher 9 of kOtherBatch. The reply names
// only row 1, and voucher 9 is voided, so a refused row does not stop the rows after it.
TEST_F(LedgerVoidingTest, ListVoidsEveryRowItCanAndNamesTheRefusedOnes) {
  XmlDocument request;
  request.loadXML(std::string("<request><func name='cancelpz'><in><rows>") + "<row pzguid='" + kBatch +
                  "' strpzcode='记-3-8' ino_id='1 or 1=1'/>" + "<row pzguid='" + kOtherBatch +
                  "' strpzcode='记-3-9' ino_id='9'/>" + "</rows></in></func></request>");
  XmlDocument reply;
  EXPECT_FALSE(CancelPZList(*login, connection, request.selectSingleNode("//func"), reply));
  // The id names the loan class, the way posting members answer whatever class serves the func.
  EXPECT_EQ(reply.documentElement().selectSingleNode("id").text(), "Corvane:CLoan:recordGet:9000");
  EXPECT_EQ(reply.documentElement().selectSingleNode("text").text(),
            "Row 1: The ledger voucher number, its period and its type sequence must be whole numbers.\n");
  // Voucher 8 keeps a null flag because its row was refused, while voucher 9 reads 1.
  EXPECT_EQ(rows("Select Distinct ino_id, iflag From GL_accvouch Order By ino_id"), "8|-;9|1;");
  EXPECT_EQ(rows("Select strMakerID, PZGUID From KX_ExpenVouch Where GUID = '" + std::string(kClaim) + "'"), "-|-;");
}

// A row that meets the account busy (another connection holds its write lock past the command
// timeout) is refused in the words every error reply gives a busy database, and nothing changes.
TEST_F(LedgerVoidingTest, ListNamesARowRefusedOnABusyAccountInTheBusyMessage) {
  const std::string before = state();
  db::Connection writer;
  writer.open(account.connectString());
  writer.beginTrans();
  // A one-second command timeout makes the void stop instead of waiting for the writer's lock.
  connection.setCommandTimeout(1);
  XmlDocument request;
  request.loadXML(std::string("<request><func name='cancelpz'><in><rows><row pzguid='") + kBatch +
                  "' strpzcode='记-3-8' ino_id='8' isignseq='1'/></rows></in></func></request>");
  XmlDocument reply;
  EXPECT_FALSE(CancelPZList(*login, connection, request.selectSingleNode("//func"), reply));
  // Rolled back only after the call, so the writer held its lock for the whole void.
  writer.rollbackTrans();
  EXPECT_EQ(reply.documentElement().selectSingleNode("text").text(),
            "Row 1: " + GetResString("Z7.Corvane.0400") + "\n");
  EXPECT_FALSE(connection.inTransaction());
  EXPECT_EQ(state(), before);
}

// When every row is voided, the reply's root element is named Return instead of carrying an error.
TEST_F(LedgerVoidingTest, ListAnswersReturnWhenEveryRowWasVoided) {
  XmlDocument request;
  request.loadXML(std::string("<request><func name='cancelpz'><in><rows><row pzguid='") + kBatch +
                  "' strpzcode='记-3-8' ino_id='8' isignseq='1'/></rows></in></func></request>");
  XmlDocument reply;
  EXPECT_TRUE(CancelPZList(*login, connection, request.selectSingleNode("//func"), reply));
  EXPECT_EQ(reply.documentElement().name(), "Return");
}

}  // namespace
}  // namespace corvane

/*
 * Exercises GetExpenInfo and SaveExpenInfo against the database of a VoucherTestAccount fixture,
 * which supplies the connection, the request and reply documents, the logged-in user and a scalar
 * query helper. Most cases open a transaction and roll it back, so each starts from the lines the
 * test itself added with addLine. The save helper builds a one-func SaveExpenInfo request carrying
 * the claim's current row version, and the tests then check stored columns, the claim's settled
 * flag and verifier, and refusals by comparing the reply's error text with the resource message in
 * zh-CN.
 */
#include "claims/BalanceLines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "request/Messages.h"
#include "support/VoucherTestAccount.h"

namespace corvane {
namespace {

constexpr const char* kIncome = "{7C2E9B40-1D3F-4E6A-8B02-000000000001}";   // 300, saved
constexpr const char* kExpense = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";  // 2300, approved

// Expected texts come from the message table in the same language as the replies, so a changed
// message text leaves the tests passing.
std::string msg(const char* id) { return GetResString(id, "zh-CN"); }
// lineKind stores 1 only for this exact text; payment() and any other text are stored as 2.
std::string receipt() { return msg("Z7.Corvane.0185"); }
std::string payment() { return msg("Z7.Corvane.0186"); }

class BalanceLinesTest : public VoucherTestAccount {
 protected:
  // The version is read as Cast(ts As Money), the form requireClaimVersion compares and listSql
  // answers, so this text can be sent back as a request's ts.
  std::string claimTs(const std::string& claim) {
    return scalar("select Cast(ts As Money) from KX_ExpenVouch where GUID='" + claim + "'");
  }
  std::string claim(const std::string& column, const std::string& guid) {
    return scalar("Select " + column + " From KX_ExpenVouch Where GUID = '" + guid + "'");
  }
  // A new line of the claim, stored directly; answers its GUID.
  std::string addLine(const std::string& guid, int kind, const std::string& amount, const std::string& payId = "") {
    // Inserts straight into the table, so none of the save's checks run; a non-empty payId marks
    // the line as sent to the net bank, which keepSentLine and deleteStatement detect with
    // isnull(strPayID,'')<>''.
    connection_.execute("Insert Into KX_BalanceInfo (ExpenGUID,intIOType,strBalanceID,dblMoney,strPayID) Values ('" +
                        guid + "'," + std::to_string(kind) + ",'1'," + amount + "," +
                        (payId.empty() ? "Null" : "'" + payId + "'") + ")");
    // The line just inserted is the one of the highest AutoID, since each call inserts exactly one
    // row.
    return scalar("Select GUID From KX_BalanceInfo Where AutoID = (Select Max(AutoID) From KX_BalanceInfo)");
  }
  std::string lineTs(const std::string& line) {
    return scalar("select Cast(ts As Money) from KX_BalanceInfo where GUID='" + line + "'");
  }
  // Saves `rows` on the claim with its current row version unless `ts` is given.
  bool save(const std::string& guid, const std::string& rows, const std::string& after = "",
            const std::string& ts = "") {
    FuncCall c = call("<req><func name='SaveExpenInfo'><in GUID='" + guid + "' ts='" +
                      (ts.empty() ? claimTs(guid) : ts) + "'><rows>" + rows + "</rows></in></func>" + after + "</req>");
    return SaveExpenInfo(c);
  }
  std::string errorText() { return reply_.selectSingleNode("/error/text").text(); }
};

// An inserted row (P='1') with settle style 1; the amount text goes in verbatim, so cases can send
// texts the save must refuse.
std::string newRow(const std::string& kind, const std::string& amount, const std::string& extra = "") {
  return "<row P='1' intIOType='" + kind + "' strBalanceID='1' dblMoney='" + amount + "'" + extra + "/>";
}

TEST_F(BalanceLinesTest, ListsTheClaimsLinesInEntryOrderNamedByTheFuncOrItsIn) {
  addLine(kExpense, 2, "2000");
  connection_.execute(
      "Insert Into KX_BalanceInfo (ExpenGUID,intIOType,strBalanceID,dblMoney,strPayBankID,strRecBank,strRecAcc,strPayment) Values ('" +
      std::string(kExpense) + "',1,'1',300.5,'01','O''Brien <Bank>','622','退回')");
  struct Case {
    const char* name;
    std::string func;
    size_t rows;
  };
  const Case cases[] = {
      {"the func names the claim", "<func name='GetExpenInfo' GUID='" + std::string(kExpense) + "'><in/></func>", 2},
      {"its in names it", "<func name='GetExpenInfo'><in GUID='" + std::string(kExpense) + "'/></func>", 2},
      {"the func's GUID wins",
       "<func name='GetExpenInfo' GUID='" + std::string(kIncome) + "'><in GUID='" + std::string(kExpense) +
           "'/></func>",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FuncCall fc = call("<req>" + c.func + "</req>");
    ASSERT_TRUE(GetExpenInfo(fc)) << reply_.xml();
    EXPECT_EQ(reply_.selectNodes("/Rows/row").size(), c.rows);
  }
  // A func with no in at all, named only by its own GUID.
  FuncCall fc = call("<req><func name='GetExpenInfo' GUID='" + std::string(kExpense) + "'/></req>");
  ASSERT_TRUE(GetExpenInfo(fc));
  const std::vector<XmlNode> rows = reply_.selectNodes("/Rows/row");
  ASSERT_EQ(rows.size(), 2u);
  // Rows come in AutoID order: the payment added first precedes the receipt, and each kind is
  // answered as its message text, not as 1 or 2.
  EXPECT_EQ(rows[0].attribute("intIOType"), payment());
  EXPECT_EQ(rows[1].attribute("intIOType"), receipt());
  EXPECT_EQ(rows[1].attribute("dblMoney"), "300.5");
  // The quote and angle brackets survive both the SQL literal and the XML reply.
  EXPECT_EQ(rows[1].attribute("strBankName"), "O'Brien <Bank>");
  EXPECT_EQ(rows[1].attribute("strBankAcc"), "622");
  // The Bank join on strPayBankID '01' supplies this name from the account's bank table.
  EXPECT_FALSE(rows[1].attribute("strPayBankName").empty());
  // A row's ts is the Cast(ts As money) text, the same form an update must send back.
  EXPECT_EQ(rows[1].attribute("ts"), lineTs(rows[1].attribute("GUID")));
  std::vector<std::string> names;
  for (const auto& [name, value] : rows[1].attributes()) names.emplace_back(name);
  // The attribute order follows the select list of listSql.
  EXPECT_EQ(names, (std::vector<std::string>{"GUID", "intIOType", "strBalanceID", "strPayBankName", "strPayBankAcc",
                                             "dblMoney", "strBillID", "strPayBankID", "strPayment", "strBankName",
                                             "strBankAcc", "ts", "strPayID", "strBalance"}));
}

TEST_F(BalanceLinesTest, AnEmptyListAndAMissingClaim) {
  FuncCall fc = call("<req><func name='GetExpenInfo'><in GUID='" + std::string(kIncome) + "'/></func></req>");
  ASSERT_TRUE(GetExpenInfo(fc));
  // An empty claim answers an empty Rows element rather than an error.
  EXPECT_EQ(reply_.xml(), "<Rows/>");
  FuncCall missing = call("<req><func name='GetExpenInfo'><in GUID=''/></func></req>");
  EXPECT_FALSE(GetExpenInfo(missing));
  // A message refusal is answered under the id ending in 9000, naming the class and func.
  EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CExpense:GetExpenInfo:9000");
  EXPECT_EQ(errorText(), msg("Z7.Corvane.0289"));
}

// For an income claim receipts less payments must equal the amount (160 - 60 = 100), for an
// expense claim payments less receipts (150 - 50 = 100); 40, or 100 - 50 = 50, falls short.
TEST_F(BalanceLinesTest, LinesThatMatchTheAmountSettleTheClaimAndVerifyItWhileApproved) {
  struct Case {
    const char* name;
    const char* guid;
    const char* amount;                                      // the claim's amount before the save
    const char* approver;                                    // "" not approved
    std::vector<std::pair<std::string, std::string>> lines;  // kind text, amount
    const char* settled;
    const char* verifier;  // "" none, else the saving user
  };
  // clang-format off
  const Case cases[] = {
      {"income: receipts less payments make up the amount", kIncome, "100", "demo",
       {{"receipt", "160"}, {"payment", "60"}}, "True", "demo"},
      {"income claim not approved keeps no verifier", kIncome, "100", "", {{"receipt", "160"}, {"payment", "60"}},
       "True", ""},
      {"income: lines short of the amount", kIncome, "100", "demo", {{"receipt", "40"}}, "False", ""},
      {"expense: payments less receipts", kExpense, "100", "demo", {{"payment", "150"}, {"receipt", "50"}}, "True",
       "demo"},
      {"expense: payments less receipts short", kExpense, "100", "demo", {{"payment", "100"}, {"receipt", "50"}},
       "False", ""},
      {"expense: cents count exactly", kExpense, "0.3", "demo", {{"payment", "0.1"}, {"payment", "0.2"}}, "True",
       "demo"},
      {"a kind text of neither message is a payment", kExpense, "100", "demo", {{"其他", "100"}}, "True", "demo"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    // strAuditorID non-null makes the claim approved, which settleClaim's Case needs before it
    // writes a verifier.
    connection_.execute(std::string("Update KX_ExpenVouch Set dblMoney = ") + c.amount +
                        ", strAuditorID = " + (*c.approver ? "'demo'" : "Null") + " Where GUID = '" + c.guid + "'");
    std::string rows;
    for (const auto& [kind, amount] : c.lines) {
      rows += newRow(kind == "receipt" ? receipt() : kind == "payment" ? payment() : kind, amount);
    }
    ASSERT_TRUE(save(c.guid, rows)) << reply_.xml();
    EXPECT_EQ(claim("blnSettle", c.guid), c.settled);
    // When lines fall short the Case keeps the existing strVerifier, which is none here, so an
    // approved but unsettled claim also shows "".
    EXPECT_EQ(claim("strVerifier", c.guid), *c.verifier ? login_->UserName() : "");
    EXPECT_EQ(reply_.selectNodes("/Rows/row").size(), c.lines.size());
    connection_.rollbackTrans();
  }
}

// One save carries all four actions: an unchanged row, two updates, a delete and an insert.
TEST_F(BalanceLinesTest, UpdatesAndDeletesFollowTheRowVersionAndKeepTheBankMarks) {
  const std::string kept = addLine(kExpense, 2, "2000");
  const std::string sent = addLine(kExpense, 2, "300", "demo");
  const std::string gone = addLine(kExpense, 1, "10");
  const std::string rows =
      "<row P='0' intIOType='x'/>"
      "<row P='2' GUID='" +
      kept + "' ts='" + lineTs(kept) + "' intIOType='" + payment() +
      "' strBalanceID='2' dblMoney='2300' strPayment=\"O'Brien\" strBankName='招商银行' strBankAcc='6225'/>"
      "<row P='2' GUID='" +
      sent + "' ts='" + lineTs(sent) + "' intIOType='" + payment() +
      "' strBalanceID='1' dblMoney='300' strPayment='退回差旅费'/>"
      "<row P='3' GUID='" +
      gone + "' ts='" + lineTs(gone) + "' intIOType='" + receipt() + "'/>" +
      newRow(receipt(), "300", " strBillID='ZP01'");
  // Payments 2300 + 300 less the new 300 receipt make 2300, the expense claim's amount, so the
  // claim settles.
  ASSERT_TRUE(save(kExpense, rows)) << reply_.xml();
  // Three remain: the two updated lines and the new receipt; the deleted one is gone.
  EXPECT_EQ(scalar("Select Count(*) From KX_BalanceInfo"), "3");
  EXPECT_EQ(
      scalar(
          "Select strBalanceID + '|' + Cast(dblMoney As varchar(20)) + '|' + strPayment + '|' + strRecBank + '|' + strRecAcc + '|' + IsNull(strPayID, '-') + '|' + IsNull(strBillID, '-') From KX_BalanceInfo Where GUID = '" +
          kept + "'"),
      "2|2300.00|O'Brien|招商银行|6225|-|-");
  // The line at the bank takes its new free text and keeps its mark.
  EXPECT_EQ(scalar("Select strPayment + '|' + strPayID From KX_BalanceInfo Where GUID = '" + sent + "'"),
            "退回差旅费|demo");
  EXPECT_EQ(scalar("Select Cast(dblMoney As varchar(20)) + '|' + strBillID From KX_BalanceInfo Where intIOType = 1"),
            "300.00|ZP01");
  EXPECT_EQ(claim("blnSettle", kExpense), "True");
  EXPECT_EQ(claim("strVerifier", kExpense), login_->UserName());
}

TEST_F(BalanceLinesTest, AClaimIsSettledOnlyWhileItsLinesMatch) {
  // Lowered, the claim's line no longer settles it: it keeps the verifier that the net bank and
  // ledger-voucher making read, and they refuse it as not settled. Raised again, it is settled.
  const std::string line = addLine(kExpense, 2, "2300");
  // With no rows the save still settles: the single 2300 payment equals the claim's 2300.
  ASSERT_TRUE(save(kExpense, ""));
  ASSERT_EQ(claim("blnSettle", kExpense), "True");
  ASSERT_EQ(claim("strVerifier", kExpense), login_->UserName());
  const auto change = [&](const char* amount) {
    return "<row P='2' GUID='" + line + "' ts='" + lineTs(line) + "' intIOType='" + payment() +
           "' strBalanceID='1' dblMoney='" + amount + "'/>";
  };
  ASSERT_TRUE(save(kExpense, change("2299.99"))) << reply_.xml();
  // One cent short takes the settled flag back while the verifier stays for the net bank and
  // ledger-voucher making to read.
  EXPECT_EQ(claim("blnSettle", kExpense), "False");
  EXPECT_EQ(claim("strVerifier", kExpense), login_->UserName());
  ASSERT_TRUE(save(kExpense, change("2300"))) << reply_.xml();
  EXPECT_EQ(claim("blnSettle", kExpense), "True");
  // A claim that is not approved keeps no verifier, settled or not.
  connection_.execute("Update KX_ExpenVouch Set strAuditorID = Null Where GUID = '" + std::string(kExpense) + "'");
  // Without an approver the Case yields Null, so the verifier is cleared whether or not the lines
  // settle.
  ASSERT_TRUE(save(kExpense, change("10"))) << reply_.xml();
  EXPECT_EQ(claim("blnSettle", kExpense), "False");
  EXPECT_EQ(claim("strVerifier", kExpense), "");
}

TEST_F(BalanceLinesTest, RefusalsLeaveTheRequestToRollBack) {
  const std::string line = addLine(kExpense, 2, "2000");
  const std::string sent = addLine(kExpense, 2, "100", "demo");
  struct Case {
    const char* name;
    std::string rows;
    std::string ts;  // the claim's row version sent; empty for the current one
    const char* message;
  };
  const Case cases[] = {
      {"a row without a kind", "<row P='1' strBalanceID='1' intIOType=''/>", "", "Z7.Corvane.0291"},
      {"an unknown save action", "<row P='5' intIOType='x'/>", "", "Z7.Corvane.0292"},
      {"an update of a changed line",
       "<row P='2' GUID='" + line +
           "' ts='1' intIOType='x' strBalanceID='1' "
           "dblMoney='5'/>",
       "", "Z7.Corvane.0112"},
      {"a row version that is no number",
       "<row P='2' GUID='" + line +
           "' ts='0 or 1=1' intIOType='x' "
           "strBalanceID='1' dblMoney='5'/>",
       "", "Z7.Corvane.0112"},
      {"a delete of a line that is gone", "<row P='3' GUID='{X}' ts='1' intIOType='x'/>", "", "Z7.Corvane.0112"},
      {"a delete of a line at the bank", "<row P='3' GUID='" + sent + "' ts='" + lineTs(sent) + "' intIOType='x'/>", "",
       "Z7.Corvane.0380"},
      {"a changed claim", newRow(payment(), "5"), "1", "Z7.Corvane.0293"},
      {"a claim version that is no number", newRow(payment(), "5"), "1 or 1=1", "Z7.Corvane.0293"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    EXPECT_FALSE(save(kExpense, c.rows, "", c.ts));
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CExpense:SaveExpenInfo:9000") << reply_.xml();
    EXPECT_EQ(errorText(), msg(c.message));
    connection_.rollbackTrans();
  }
  FuncCall fc = call("<req><func name='SaveExpenInfo'><in GUID='' ts='1'/></func></req>");
  EXPECT_FALSE(SaveExpenInfo(fc));
  EXPECT_EQ(errorText(), msg("Z7.Corvane.0290"));
  // A tab alone is a non-empty strMakerID, so refusePostedClaim treats the claim as posted.
  connection_.execute("Update KX_ExpenVouch Set strMakerID = '\t' Where GUID = '" + std::string(kExpense) + "'");
  EXPECT_FALSE(save(kExpense, ""));
  EXPECT_EQ(errorText(), msg("Z7.Corvane.0376"));
  // Only the two lines added at the start remain; the refused saves stored nothing.
  EXPECT_EQ(scalar("Select Count(*) From KX_BalanceInfo"), "2");
}

TEST_F(BalanceLinesTest, LinesThatWouldMoveMoreThanTheClaimSettlesAreRefused) {
  struct Case {
    const char* name;
    const char* guid;
    const char* amount;                                      // the claim's amount
    const char* writeOff;                                    // its loan write-off, "" none
    const char* existing;                                    // a payment line it holds already, "" none
    std::vector<std::pair<std::string, std::string>> lines;  // kind text, amount
    const char* moved;  // "" saved; else the amounts of the refusal: what would move,
    const char* limit;  // and what the claim settles
  };
  // clang-format off
  const Case cases[] = {
      {"a second payment of the whole amount", kExpense, "300", "", "300", {{"payment", "300"}}, "600.00", "300.00"},
      {"payments of the amount less the write-off", kExpense, "2300", "800", "", {{"payment", "1500"}}, "", ""},
      {"a cent beyond it", kExpense, "2300", "800", "1000", {{"payment", "500.01"}}, "1,500.01", "1,500.00"},
      {"receipts add to what it pays out", kExpense, "2300", "800", "", {{"payment", "1700"}, {"receipt", "200"}},
       "", ""},
      {"write-offs beyond the amount wait for receipts", kExpense, "300", "800", "", {{"receipt", "200"}}, "", ""},
      {"nothing to pay out once receipts make them up", kExpense, "300", "800", "",
       {{"receipt", "500"}, {"payment", "1"}}, "1.00", "0.00"},
      {"cents count exactly", kExpense, "0.3", "", "", {{"payment", "0.1"}, {"payment", "0.2"}}, "", ""},
      {"an income claim pays out what its receipts take in beyond its amount", kIncome, "300", "", "",
       {{"receipt", "400"}, {"payment", "100"}}, "", ""},
      {"an income claim's payments beyond that", kIncome, "300", "", "", {{"receipt", "300"}, {"payment", "1"}},
       "1.00", "0.00"},
      {"an income claim's payment of its amount, nothing received", kIncome, "300", "", "", {{"payment", "300"}},
       "300.00", "-300.00"},
      {"an income claim's receipts are never too much", kIncome, "300", "", "", {{"receipt", "5000"}}, "", ""},
      {"an income claim takes in its write-offs on top of its amount", kIncome, "300", "100", "",
       {{"receipt", "400"}}, "", ""},
      {"an income claim's payments beyond its amount and write-offs", kIncome, "300", "100", "",
       {{"receipt", "400"}, {"payment", "0.01"}}, "0.01", "0.00"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    connection_.execute(std::string("Update KX_ExpenVouch Set dblMoney = ") + c.amount +
                        ", strAuditorID = 'demo' Where GUID = '" + c.guid + "'");
    if (*c.writeOff) {
      // Links the claim to fixture loan sub-lines of 3000 as write-offs of the given amount, not
      // yet used.
      connection_.execute(std::string("Insert Into KX_ExpenLoanInfo (Expenguid,LoanSubguid,dblJE,blnUsed) Select '") +
                          c.guid + "',GUID," + c.writeOff + ",0 From KX_LoanVouch_Sub Where dblMoney = 3000");
    }
    if (*c.existing) addLine(c.guid, 2, c.existing);
    std::string rows;
    for (const auto& [kind, amount] : c.lines) rows += newRow(kind == "receipt" ? receipt() : payment(), amount);
    EXPECT_EQ(save(c.guid, rows), !*c.moved) << reply_.xml();
    if (*c.moved) {
      EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CExpense:SaveExpenInfo:9000");
      // Income claims are refused with 0761 and expense claims with 0653, each taking what would
      // move and the limit as arguments.
      const char* refusal = c.guid == kIncome ? "Z7.Corvane.0761" : "Z7.Corvane.0653";
      EXPECT_EQ(errorText(), GetResString(refusal, "zh-CN", c.moved, c.limit));
    }
    connection_.rollbackTrans();
  }
}

// Each amount text is tried as the second row of a save, both as a new line and as an update of an
// existing one.
TEST_F(BalanceLinesTest, AReceiptOrPaymentAmountIsAPlainAmountNotBelowZeroOrNone) {
  const std::string line = addLine(kExpense, 2, "100");
  struct Case {
    const char* amount;
    const char* message;  // "" stored
    const char* stored;   // the line's dblMoney then
  };
  const Case cases[] = {
      {"NaN", "Z7.Corvane.0730", ""},
      {"inf", "Z7.Corvane.0730", ""},
      {"0x12C", "Z7.Corvane.0730", ""},
      {"300,00", "Z7.Corvane.0730", ""},
      {"３００", "Z7.Corvane.0730", ""},
      {"0.005", "Z7.Corvane.0730", ""},
      {"-1000", "Z7.Corvane.0751", ""},
      {"-0.01", "Z7.Corvane.0751", ""},
      {"", "", "Null"},
      {"0", "", "0.00"},
      {"0.5", "", "0.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // The amount is the second row's, after a sound one: a new line, or the line updated.
    const std::string rows[] = {
        newRow(payment(), "100") + newRow(receipt(), c.amount),
        newRow(payment(), "100") + "<row P='2' GUID='" + line + "' ts='" + lineTs(line) + "' intIOType='" + payment() +
            "' strBalanceID='1' dblMoney='" + c.amount + "'/>",
    };
    for (const std::string& row : rows) {
      connection_.beginTrans();
      EXPECT_EQ(save(kExpense, row), !*c.message) << reply_.xml();
      if (*c.message) {
        // The refusal names the attribute, the row by its place (第2行, the second row) and the text
        // sent.
        EXPECT_EQ(errorText(), GetResString(c.message, "zh-CN", "dblMoney", "第2行", c.amount));
      } else {
        // The first row's 100 and the updated line's old 100 are excluded, so the newest remaining
        // line is the one the second row wrote, or the updated line.
        EXPECT_EQ(
            scalar(
                "Select IsNull(Cast(dblMoney As varchar(20)), 'Null') From KX_BalanceInfo Where AutoID = (Select Max(AutoID) From KX_BalanceInfo Where dblMoney Is Null Or dblMoney <> 100)"),
            c.stored);
      }
      connection_.rollbackTrans();
    }
  }
  // A new line may go without an amount; an updated one names its amount, if only as empty.
  connection_.beginTrans();
  ASSERT_TRUE(save(kExpense, "<row P='1' intIOType='" + payment() + "' strBalanceID='1'/>")) << reply_.xml();
  EXPECT_EQ(scalar("Select Count(*) From KX_BalanceInfo Where dblMoney Is Null"), "1");
  connection_.rollbackTrans();
  // Run outside a transaction: the refused save writes nothing to roll back.
  EXPECT_FALSE(save(kExpense, "<row P='2' GUID='" + line + "' ts='" + lineTs(line) + "' intIOType='" + payment() +
                                  "' strBalanceID='1'/>"));
  // A required attribute that is missing is answered under the id ending in 91, apart from message
  // refusals under 9000.
  EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CExpense:SaveExpenInfo:91");
}

TEST_F(BalanceLinesTest, ALineAtTheBankKeepsWhatItsBillWasMadeFromUntilItsPaymentIsWithdrawn) {
  // A payment of 300 sent to the bank and confirmed by it.
  connection_.execute(
      "Insert Into KX_BalanceInfo (ExpenGUID,intIOType,strBalanceID,dblMoney,strBillID,strPayBankID,strPayment,strRecBank,strRecAcc,strPayID,blnNetOK) Values ('" +
      std::string(kExpense) + "',2,'3',300,'ZZ01','01','差旅','招商银行','6225','demo',1)");
  const std::string sent =
      scalar("Select GUID From KX_BalanceInfo Where AutoID = (Select Max(AutoID) From KX_BalanceInfo)");
  // The stored values under the request's attribute names; strBankName and strBankAcc set the
  // columns strRecBank and strRecAcc.
  const std::map<std::string, std::string> asSent = {
      {"intIOType", payment()}, {"strBalanceID", "3"},  {"dblMoney", "300"},         {"strBillID", "ZZ01"},
      {"strPayBankID", "01"},   {"strPayment", "差旅"}, {"strBankName", "招商银行"}, {"strBankAcc", "6225"}};
  // The sent line's row with `field` set to `value`.
  const auto update = [&](const std::string& field, const std::string& value) {
    std::map<std::string, std::string> attributes = asSent;
    if (!field.empty()) attributes[field] = value;
    std::string row = "<row P='2' GUID='" + sent + "' ts='" + lineTs(sent) + "'";
    // std::map writes the attributes in name order; the save reads them by name, so order does not
    // matter.
    for (const auto& [name, text] : attributes) row += " " + name + "='" + text + "'";
    return row + "/>";
  };
  struct Case {
    const char* name;
    const char* field;
    std::string value;
    bool saved;
  };
  const Case cases[] = {
      {"nothing changed", "", "", true},
      {"its free text", "strPayment", "差旅费", true},
      {"the same amount written otherwise", "dblMoney", "300.00", true},
      {"its kind", "intIOType", receipt(), false},
      {"its settle style", "strBalanceID", "1", false},
      {"its amount down", "dblMoney", "100", false},
      {"its amount up by a cent", "dblMoney", "300.01", false},
      {"its bill number", "strBillID", "ZZ02", false},
      {"its bill number dropped", "strBillID", "", false},
      {"its paying bank", "strPayBankID", "02", false},
      {"its receiving bank", "strBankName", "中国银行", false},
      {"its receiving account", "strBankAcc", "6226", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    EXPECT_EQ(save(kExpense, update(c.field, c.value)), c.saved) << reply_.xml();
    if (!c.saved) {
      // keepSentLine names the first changed field and the row's place, here the only row.
      EXPECT_EQ(errorText(), GetResString("Z7.Corvane.0740", "zh-CN", c.field, "第1行"));
    }
    connection_.rollbackTrans();
  }
  // Withdrawn from the bank, the line may be changed again.
  connection_.execute("Update KX_BalanceInfo Set strPayID = Null, blnNetOK = 0 Where GUID = '" + sent + "'");
  ASSERT_TRUE(save(kExpense, update("dblMoney", "100"))) << reply_.xml();
  EXPECT_EQ(scalar("Select dblMoney From KX_BalanceInfo Where GUID = '" + sent + "'"), "100");
}

TEST_F(BalanceLinesTest, AClaimsSaveReachesOnlyItsOwnLines) {
  const std::string sent = addLine(kExpense, 2, "300", "demo");
  const std::string open = addLine(kExpense, 2, "100");
  // Each row names an expense claim line with its true current version, so only the claim
  // condition can refuse it.
  const auto row = [&](const char* action, const std::string& line, const char* amount) {
    return std::string("<row P='") + action + "' GUID='" + line + "' ts='" + lineTs(line) + "' intIOType='" +
           payment() + "' strBalanceID='1' dblMoney='" + amount + "'/>";
  };
  struct Case {
    const char* name;
    std::string row;
    const char* refusal;
  };
  const Case cases[] = {
      {"a line at the bank moved", row("2", sent, "300"), "Z7.Corvane.0112"},
      {"a line not sent moved", row("2", open, "100"), "Z7.Corvane.0112"},
      {"a line not sent deleted", row("3", open, ""), "Z7.Corvane.0112"},
      // Whichever claim holds it, a line at the bank stays.
      {"a line at the bank deleted", row("3", sent, ""), "Z7.Corvane.0380"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The income claim names the expense claim's lines as its own.
    EXPECT_FALSE(save(kIncome, c.row));
    EXPECT_EQ(errorText(), msg(c.refusal));
    // Every refused save leaves both expense claim lines in place.
    EXPECT_EQ(scalar("Select Count(*) From KX_BalanceInfo Where ExpenGUID = '" + std::string(kExpense) + "'"), "2");
  }
}

TEST_F(BalanceLinesTest, HandsTheClaimsNewVersionToALoanWriteOffSaveOfTheRequest) {
  // The partner's placeholder ts '0' is replaced by the claim's version after the save.
  const std::string after = "<func name='SaveLoanInfo'><in GUID='" + std::string(kExpense) + "' ts='0'/></func>";
  ASSERT_TRUE(save(kExpense, newRow(payment(), "2300"), after)) << reply_.xml();
  // handClaimVersionTo writes into the request document itself, where the partner func would later
  // read it.
  EXPECT_EQ(request_.selectSingleNode("//func[@name='SaveLoanInfo']/in").attribute("ts"), claimTs(kExpense));
  EXPECT_NE(claimTs(kExpense), "0");

  // The partner's in must carry a row version already.
  EXPECT_FALSE(save(kExpense, "", "<func name='SaveLoanInfo'><in GUID='" + std::string(kExpense) + "'/></func>"));
  EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CExpense:SaveExpenInfo:91");
}

}  // namespace
}  // namespace corvane

/*
 * Exercises the loan form's checks on a VoucherTestAccount holding borrowers 0005 and 0009, loans
 * 1 and 2 and claim 3. LoanChecksTest turns request text into a FuncCall, runs one check and reads
 * reply_. Cases that change data wrap the change in beginTrans and rollbackTrans on connection_,
 * so the next case sees the fixture again. The tests trace the limit warnings' numbers, the rows
 * of GetHXInfo, the guard of CheckModify and the foreign keys that tie a write-off to its claim
 * and loan line.
 */
#include "loans/LoanChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com/RuntimeError.h"
#include "support/VoucherTestAccount.h"

namespace corvane {
namespace {

constexpr const char* kLoan1 = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";   // 0005, 5000, two lines
constexpr const char* kLoan2 = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";   // 0009, 800 USD, saved
constexpr const char* kClaim3 = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";  // BX2026010001 of 0005

// Brackets each warning row's text and joins them, so an expected "" means no row at all, and a
// swapped order fails.
std::string rowsOf(const XmlDocument& reply) {
  std::string rows;
  for (const XmlNode& row : reply.selectNodes("/Rows/row")) rows += "[" + row.text() + "]";
  return rows;
}

class LoanChecksTest : public VoucherTestAccount {
 protected:
  // Sends one head row carrying only borrower, date, declared amount and GUID. The default empty
  // GUID excludes no open loan from the borrower's totals.
  bool checkLimits(const std::string& person, const std::string& date, const std::string& amount,
                   const std::string& guid = "") {
    FuncCall c = call("<req><func name='CheckLoanXY'><in><z:row GUID='" + guid + "' strPersonCode='" + person +
                      "' dtDate='" + date + "' dblOldMoney='" + amount + "'/></in></func></req>");
    return CheckLoanXY(c);
  }
  // Loan 1 written off by claim 3: its cash line in full (applied), its bank line in part.
  void writeOffLoan1(const char* bankLineUsed) {
    // Gives the cash line (strBalanceID 1) a write-off of 3000 with blnUsed 0. The next statement
    // gives the bank line (3) 500 with the blnUsed passed in, where "NULL" stands for a pending
    // write-off.
    connection_.execute(std::string("INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE, blnUsed) SELECT '") +
                        kClaim3 + "', GUID, 3000, 0 FROM KX_LoanVouch_Sub WHERE MGuid = '" + kLoan1 +
                        "' AND strBalanceID = '1'");
    connection_.execute(std::string("INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE, blnUsed) SELECT '") +
                        kClaim3 + "', GUID, 500, " + bankLineUsed + " FROM KX_LoanVouch_Sub WHERE MGuid = '" + kLoan1 +
                        "' AND strBalanceID = '3'");
  }
};

// Every case answers true; only the Rows element differs. Days: with loan 1 excluded by its own
// GUID nothing is open, so the voucher's own 41 days alone are held against 30. With loan 1 moved
// back, its 50 days win. Count: the voucher counts itself, so one open loan against a limit of 1
// gives 2, and none against 0 gives 1.
TEST_F(LoanChecksTest, LimitWarningsNameEachBrokenLimit) {
  // 0005: 30 days, 2 loans, 8000, all hard; one open loan of 5000 dated 2026-01-06.
  // 0009: only a prompting amount limit of 5000; one open loan of 800 USD at 7.1779.
  struct Case {
    const char* name;
    const char* setup;
    const char* person;
    const char* date;
    const char* amount;
    const char* guid;
    const char* ctrlType;
    std::string rows;
  };
  // Amounts for 0005: 5000 open plus 3000 makes 8000, and the comparison is strict, so there is no
  // row. 3000.01 makes 8000.01, over the hard limit, so CtrlType is 1. For 0009, 800 at 7.1779 is
  // 5742.32 open, and 100 more makes 5842.32, over 5000; the limit only prompts, so CtrlType stays
  // 0.
  const Case cases[] = {
      {"within every limit", "", "0005", "2026-01-20", "3000", "", "0", ""},
      {"amount at the limit is no breach", "", "0005", "2026-01-20T00:00:00", "3000", "", "0", ""},
      {"amount over a hard limit", "", "0005", "2026-01-20", "3000.01", "", "1",
       "[" + msg("Z7.Corvane.0267", "8000.00", "8000.01") + "]"},
      {"amount in a foreign currency over a prompting limit", "", "0009", "2026-01-20", "100", "", "0",
       "[" + msg("Z7.Corvane.0267", "5000.00", "5842.32") + "]"},
      {"an edited voucher is not counted twice; its own date counts", "", "0005", "2025-12-10", "100", kLoan1, "1",
       "[" + msg("Z7.Corvane.0264", "30", "41") + "]"},
      {"the oldest open loan is older than the voucher",
       "UPDATE KX_LoanVouch SET dtLoanDate = '2025-12-01' WHERE AutoID = 1", "0005", "2026-01-20", "100", "", "1",
       "[" + msg("Z7.Corvane.0264", "30", "50") + "]"},
      {"two broken limits, one of them hard",
       "UPDATE KX_PersonCtrl SET intNumber = 1, strMonCtrType = '0' WHERE strPersonCode = '0005'", "0005", "2026-01-20",
       "5000", "", "1",
       "[" + msg("Z7.Corvane.0265", "1", "2") + "][" + msg("Z7.Corvane.0267", "8000.00", "10000.00") + "]"},
      {"count limit 0 without open loans",
       "UPDATE KX_PersonCtrl SET blnNumber = 1, intNumber = 0 WHERE strPersonCode = '0009'", "0009", "2026-01-20", "0",
       kLoan2, "0", "[" + msg("Z7.Corvane.0265", "0", "1") + "]"},
      {"settled loans never count", "UPDATE KX_LoanVouch SET blnSettle = 1 WHERE AutoID = 1", "0005", "2026-01-20",
       "8000", "", "0", ""},
      // Paid by cheque, the bank line stores no amount of its own: it owes the cheque's.
      {"a line paid by cheque owes what it lent",
       "UPDATE KX_LoanVouch SET dblMoney = 3000 WHERE AutoID = 1;UPDATE KX_LoanVouch_Sub SET dblMoney = NULL, dblPreMoney = 2000, strBalanceID = '2' WHERE strBalanceID = '3' AND MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}'",
       "0005", "2026-01-20", "3000.01", "", "1", "[" + msg("Z7.Corvane.0267", "8000.00", "8000.01") + "]"},
      {"every limit switched off",
       "UPDATE KX_PersonCtrl SET blnDay = 0, blnNumber = NULL, blnMoney = 0 WHERE strPersonCode = '0005'", "0005",
       "2025-01-01", "99999", "", "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();  // undone after the case
    if (*c.setup) connection_.execute(c.setup);
    EXPECT_TRUE(checkLimits(c.person, c.date, c.amount, c.guid)) << reply_.xml();
    // Rolled back before the checks, so a failing expectation cannot leave this case's setup
    // behind; reply_ keeps the answer regardless.
    connection_.rollbackTrans();
    ASSERT_TRUE(reply_.selectSingleNode("/Rows")) << reply_.xml();
    // CtrlType is "1" as soon as any broken limit is hard, even beside prompting ones, as the
    // two-limit case shows.
    EXPECT_EQ(GetAttrValue(reply_, "CtrlType"), c.ctrlType);
    EXPECT_EQ(rowsOf(reply_), c.rows);
  }
}

TEST_F(LoanChecksTest, LimitWarningsReadTheHomeAmountTheSaveWouldDerive) {
  // 0005: a hard limit of 8000 with 5000 open; 0009: a prompting 5000 with 5742.32 open.
  struct Case {
    const char* name;
    const char* person;
    const char* row;  // attributes of the row besides its person and date
    std::string rows;
  };
  // The larger of dblOldMoney and dblMoney at its rate counts. 50000 against a declared 1 gives
  // 55000 with the 5000 open. A declared 3000.01 beats 100 dollars at 7.18, which is 718. For
  // 0009, 100 at 7.1779 is 717.79, and with 5742.32 open that gives 6460.11. NaN and an amount
  // finer than a cent fall back to the declared amount.
  const Case cases[] = {
      {"a loan of 50000 declared as 1", "0005", "strBill='人民币' fltRate='1' dblMoney='50000' dblOldMoney='1'",
       "[" + msg("Z7.Corvane.0267", "8000.00", "55000.00") + "]"},
      {"the home currency at a rate other than 1", "0005",
       "strBill='人民币' fltRate='1000' dblMoney='3000' dblOldMoney='1'", ""},
      // The head's dblMoney leaves out the cheques that the declared amount counts.
      {"a loan of cheques declaring their amount", "0005",
       "strBill='人民币' fltRate='1' dblMoney='0' dblOldMoney='3000.01'",
       "[" + msg("Z7.Corvane.0267", "8000.00", "8000.01") + "]"},
      {"cash beside a cheque", "0005", "strBill='美元' fltRate='7.18' dblMoney='100' dblOldMoney='3000.01'",
       "[" + msg("Z7.Corvane.0267", "8000.00", "8000.01") + "]"},
      {"dollars at their rate", "0009", "strBill='美元' fltRate='7.1779' dblMoney='100' dblOldMoney='1'",
       "[" + msg("Z7.Corvane.0267", "5000.00", "6460.11") + "]"},
      {"without a currency the declared amount", "0005", "dblMoney='50000' dblOldMoney='1'", ""},
      // Advice only: an amount the save would refuse leaves the declared one.
      {"an amount that is no plain amount", "0005", "strBill='人民币' fltRate='1' dblMoney='NaN' dblOldMoney='3000.01'",
       "[" + msg("Z7.Corvane.0267", "8000.00", "8000.01") + "]"},
      {"an amount of a tenth of a cent", "0005", "strBill='人民币' fltRate='1' dblMoney='50000.001' dblOldMoney='1'",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GUID is empty, so no open loan is excluded: 0005 always carries its 5000 open.
    FuncCall fc = call(std::string("<req><func name='CheckLoanXY'><in><z:row GUID='' strPersonCode='") + c.person +
                       "' dtDate='2026-01-20' " + c.row + "/></in></func></req>");
    EXPECT_TRUE(CheckLoanXY(fc)) << reply_.xml();
    EXPECT_EQ(rowsOf(reply_), c.rows);
  }
}

TEST_F(LoanChecksTest, LimitsOfAPersonWithoutSettingsOrOfABrokenRequest) {
  // Borrower 0001 has no KX_PersonCtrl row, so the check answers true and loads nothing, whatever
  // the amount.
  EXPECT_TRUE(checkLimits("0001", "2020-01-01", "1000000"));
  EXPECT_EQ(reply_.xml(), "");

  struct Case {
    const char* name;
    const char* setup;
    const char* request;
    int number;
  };
  // Each request ends the check with false and an error id carrying its number. The 13s come from
  // voucherAgeInDays on a date that does not parse and from limitValue on a Null intDay with its
  // limit switched on.
  const Case cases[] = {
      {"no row under in", "", "<req><func name='CheckLoanXY'><in/></func></req>", 91},
      {"a voucher date that is no date", "",
       "<req><func name='CheckLoanXY'><in><r strPersonCode='0005' dtDate='2026-13-40'/></in></func></req>", 13},
      {"a switched-on limit without a value", "UPDATE KX_PersonCtrl SET intDay = NULL WHERE strPersonCode = '0005'",
       "<req><func name='CheckLoanXY'><in><r strPersonCode='0005' dtDate='2026-01-20'/></in></func></req>", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    if (*c.setup) connection_.execute(c.setup);
    FuncCall fc = call(c.request);
    EXPECT_FALSE(CheckLoanXY(fc));
    connection_.rollbackTrans();
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CLoan:CheckLoanXY:" + std::to_string(c.number))
        << reply_.xml();
  }
}

TEST_F(LoanChecksTest, WriteOffViewShowsEachLineBeforeEachOfItsWriteOffs) {
  // Claim 3 applies its write-offs: 3000 of the cash line and 500 of the bank line.
  writeOffLoan1("0");
  // A second claim writes the cash line off as well; a pending write-off (Null) is not shown.
  connection_.execute(
      "INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE, blnUsed) SELECT '{7C2E9B40-1D3F-4E6A-8B02-000000000004}', GUID, 0, 1 FROM KX_LoanVouch_Sub WHERE MGuid = '" +
      std::string(kLoan1) + "' AND strBalanceID = '1'");
  // The return sits on the bank line, so only that line's row carries dblReturn; the expected
  // amount left on it is 1600.
  connection_.execute("UPDATE KX_LoanVouch_Sub SET dblReturn = 400 WHERE strBalanceID = '3' AND MGuid = '" +
                      std::string(kLoan1) + "'");
  // A cheque line with no dblMoney of its own. Its only write-off is pending (NULL) and is not
  // shown, so the line ends the list alone.
  connection_.execute("INSERT INTO KX_LoanVouch_Sub (MGuid, strBalanceID, dblMoney, dblPreMoney) VALUES ('" +
                      std::string(kLoan1) + "', '2', 0, 500)");
  connection_.execute("INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE, blnUsed) SELECT '" +
                      std::string(kClaim3) + "', GUID, 100, NULL FROM KX_LoanVouch_Sub WHERE strBalanceID = '2'");
  // The name holds markup characters and a quote, and comes back unchanged as attribute text, so
  // it is encoded and does not break the reply.
  connection_.execute("UPDATE Person SET cPersonName = '王<海>''涛' WHERE cPersonCode = '0005'");
  FuncCall c = call(std::string("<req><func name='GetHXInfo'><in><r GUID='") + kLoan1 + "'/></in></func></req>");
  ASSERT_TRUE(GetHXInfo(c)) << reply_.xml();
  // One text per row: settle style, amount left, written off, claim, claimant, claim date, approver.
  std::vector<std::string> rows;
  for (const XmlNode& row : reply_.selectNodes("/Rows/row")) {
    std::string text;
    for (const char* name :
         {"strBalance", "dblLeave", "dblJE", "strVouchID", "cPersonName", "dtLoanDate", "strAuditorID"}) {
      text += row.attribute(name) + "|";
    }
    rows.push_back(text);
  }
  // Seven rows: the cash line twice, each before one of its two write-offs, then the bank line
  // with its one, then the cheque line alone.
  ASSERT_EQ(rows.size(), 7u) << reply_.xml();
  // The two write-offs of the cash line come in either order, each after the cash line.
  if (rows[1] > rows[3]) std::swap(rows[1], rows[3]);
  const std::vector<std::string> expected = {"现金|3000||||||",     "||0|BX2026010002|郑凯|2026-1-13||",
                                             "现金|3000||||||",     "||3000|BX2026010001|王<海>'涛|2026-1-12|周建国|",
                                             "银行转账|1600||||||", "||500|BX2026010001|王<海>'涛|2026-1-12|周建国|",
                                             "支票|0||||||"};
  EXPECT_EQ(rows, expected) << reply_.xml();
  EXPECT_EQ(reply_.selectNodes("/Rows/row")[4].attribute("dblReturn"), "400");

  // Neither text names a loan the user may see, so each answers true with an empty Rows rather
  // than an error.
  for (const std::string& guid :
       {std::string(kLoan2) + "' or ''='", std::string("{00000000-0000-0000-0000-000000000000}")}) {
    FuncCall other = call("<req><func name='GetHXInfo'><in><r GUID=\"" + guid + "\"/></in></func></req>");
    ASSERT_TRUE(GetHXInfo(other));
    EXPECT_EQ(reply_.selectNodes("/Rows/row").size(), 0u) << guid << reply_.xml();
  }
  FuncCall noGuid = call("<req><func name='GetHXInfo'><in><r/></in></func></req>");
  // A head row without GUID raises 0263, which is answered under number 9000 with the message's
  // text.
  EXPECT_FALSE(GetHXInfo(noGuid));
  EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CLoan:GetHXInfo:9000");
  EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), msg("Z7.Corvane.0263"));
}

TEST_F(LoanChecksTest, ChangeGuardBySubmissionOrWriteOffs) {
  struct Case {
    const char* name;
    const char* setup;
    const char* guid;
    const char* flag;
    const char* message;  // empty: the voucher may change
  };
  // Flag "0" asks about submission; any other flag, an empty one included, asks about write-offs,
  // and a pending write-off blocks as an applied one does. An unknown GUID fails with 0180 only
  // under flag 0. A missing GUID fails with 0268 before any rights are read.
  const Case cases[] = {
      {"saved, flag 0", "", kLoan2, "0", ""},
      {"submitted, flag 0", "", kLoan1, "0", "Z7.Corvane.0269"},
      {"submitted without write-offs, flag 1", "", kLoan1, "1", ""},
      {"a pending write-off blocks flag 1", "pending", kLoan1, "1", "Z7.Corvane.0270"},
      {"written off, saved, flag 0", "applied", kLoan1, "0", "Z7.Corvane.0269"},
      {"written off, any flag but 0", "applied", kLoan1, "", "Z7.Corvane.0270"},
      {"no such voucher, flag 0", "", "{00000000-0000-0000-0000-000000000000}", "0", "Z7.Corvane.0180"},
      {"a hostile GUID names no voucher", "", "x' or ''='", "0", "Z7.Corvane.0180"},
      {"no GUID", "", "", "1", "Z7.Corvane.0268"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    if (std::string(c.setup) == "pending") writeOffLoan1("NULL");
    if (std::string(c.setup) == "applied") writeOffLoan1("0");
    FuncCall fc =
        call(std::string("<req><func name='CheckModify'><in flag='") + c.flag + "'>" + c.guid + "</in></func></req>");
    const bool ok = CheckModify(fc);
    // Rolled back before reading the reply, so the write-offs added for this case do not reach the
    // next.
    connection_.rollbackTrans();
    // An empty message means the voucher may change, answered by a Rows element.
    if (*c.message == 0) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(reply_.selectSingleNode("/Rows")) << reply_.xml();
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CLoan:CheckModify:9000");
      EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), msg(c.message)) << reply_.xml();
    }
  }
  // Without a flag attribute the check fails with number 91, not with a message.
  FuncCall noFlag = call(std::string("<req><func name='CheckModify'><in>") + kLoan2 + "</in></func></req>");
  EXPECT_FALSE(CheckModify(noFlag));
  EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CLoan:CheckModify:91");
}

// Each statement must be refused by a foreign key of KX_ExpenLoanInfo, whether it removes a claim
// or loan line that a write-off still uses or adds a write-off pointing at neither.
TEST_F(LoanChecksTest, WriteOffsKeepTheirClaimAndLoanLine) {
  writeOffLoan1("0");
  struct Case {
    std::string statement;
    const char* constraint;
  };
  const Case cases[] = {
      {std::string("DELETE FROM KX_ExpenVouch WHERE GUID = '") + kClaim3 + "'", "FK_KX_ExpenLoanInfo_KX_ExpenVouch"},
      {std::string("DELETE FROM KX_LoanVouch_Sub WHERE MGuid = '") + kLoan1 + "'",
       "FK_KX_ExpenLoanInfo_KX_LoanVouch_Sub"},
      {"INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid) VALUES ('{00000000-0000-0000-0000-000000000000}', (SELECT Min(GUID) FROM KX_LoanVouch_Sub))",
       "FK_KX_ExpenLoanInfo_KX_ExpenVouch"},
      {std::string("INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid) VALUES ('") + kClaim3 + "', 'none')",
       "FK_KX_ExpenLoanInfo_KX_LoanVouch_Sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    try {
      connection_.execute(c.statement);
      // Reached only if the database accepted a statement that should have broken a key.
      ADD_FAILURE() << "the statement passed";
    } catch (const RuntimeError& error) {
      EXPECT_NE(error.description().find(c.constraint), std::string::npos) << error.description();
      EXPECT_NE(error.description().find("KX_ExpenLoanInfo"), std::string::npos);
    }
  }
  // Both write-offs from writeOffLoan1 remain and carry a ts above 0, so the refused statements
  // left them untouched.
  EXPECT_EQ(scalar("SELECT Count(*) FROM KX_ExpenLoanInfo WHERE blnUsed = 0 AND ts > 0"), "2");
}

}  // namespace
}  // namespace corvane

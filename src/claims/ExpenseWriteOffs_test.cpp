#include "claims/ExpenseWriteOffs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "claims/BalanceLines.h"
#include "request/Messages.h"
#include "support/VoucherTestAccount.h"

namespace corvane {
namespace {

constexpr const char* kLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";        // 0005, approved: 3000 and 2000
constexpr const char* kApproved = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";    // 0005's expense claim, 2300
constexpr const char* kUnapproved = "{7C2E9B40-1D3F-4E6A-8B02-000000000004}";  // 0005's expense claim here, 450
constexpr const char* kSecond = "{7C2E9B40-1D3F-4E6A-8B02-0000000000A5}";      // a second approved claim of 0005

std::string msg(const char* id) { return GetResString(id, "zh-CN"); }

// One save row: the loan line, the write-off mode and amount, and the write-off it replaces.
struct Row {
  std::string line;
  std::string mode;
  std::string amount;
  std::string writeOff = {};
};

// The demo account with a second approved claim of the borrower, whose unapproved claim is made
// out to him too, so that his loan is offered to all three; table cases that change the loans
// each take a fresh one.
class WriteOffAccount : public VoucherTestAccount {
 public:
  WriteOffAccount() {
    connection_.execute(std::string("Update KX_ExpenVouch Set strLoanID = '0005' Where GUID = '") + kUnapproved + "'");
    connection_.execute(
        std::string(
            "Insert Into KX_ExpenVouch (GUID,strTypeCode,strVouchID,dtLoanDate,strLoanID,strBill,fltRate,dblMoney,blnAudi,strAuditorID) Values ('") +
        kSecond + "','201','BX2026019999','2026-01-15','0005','人民币',1,1000,1,'demo')");
  }
  std::string lineOf(const std::string& amount) {
    return scalar("Select GUID From KX_LoanVouch_Sub Where MGuid = '" + std::string(kLoan) +
                  "' And dblMoney = " + amount);
  }
  // The line of `amount`, lent by cheque from here on (a bill settle style with the cheque's
  // number), so that a claim may mark it used.
  std::string chequeLineOf(const std::string& amount) {
    const std::string line = lineOf(amount);
    connection_.execute("Update KX_LoanVouch_Sub Set strBalanceID = '2', strBillID = 'ZP" + amount +
                        "' Where GUID = '" + line + "'");
    return line;
  }
  std::string version(const std::string& table, const std::string& guid) {
    return scalar("select Cast(ts As Money) from " + table + " where GUID='" + guid + "'");
  }
  std::string line(const std::string& column, const std::string& guid) {
    return scalar("Select " + column + " From KX_LoanVouch_Sub Where GUID = '" + guid + "'");
  }
  std::string loan(const std::string& column) {
    return scalar("Select " + column + " From KX_LoanVouch Where GUID = '" + std::string(kLoan) + "'");
  }
  std::string claim(const std::string& column, const std::string& guid) {
    return scalar("Select " + column + " From KX_ExpenVouch Where GUID = '" + guid + "'");
  }
  std::string writeOffOf(const std::string& claimGuid, const std::string& lineGuid) {
    return scalar("Select GUID From KX_ExpenLoanInfo Where Expenguid = '" + claimGuid + "' And LoanSubguid = '" +
                  lineGuid + "'");
  }
  std::string rowXml(const Row& row) {
    const std::string ts1 = row.writeOff.empty() ? "" : version("KX_ExpenLoanInfo", row.writeOff);
    return "<row GUID='" + row.line + "' ts='" + version("KX_LoanVouch_Sub", row.line) + "' GUID1='" + row.writeOff +
           "' ts1='" + ts1 + "' blnUsed='" + row.mode + "' dblRetValue='" + row.amount + "'/>";
  }
  std::string request(const std::string& claimGuid, const std::string& rows, const std::string& del = "0",
                      const std::string& ts = "") {
    return "<func name='SaveLoanInfo'><in GUID='" + claimGuid + "' ts='" +
           (ts.empty() ? version("KX_ExpenVouch", claimGuid) : ts) + "' del='" + del +
           "' strBill='人民币' fltRate='1'><rows>" + rows + "</rows></in></func>";
  }
  bool save(const std::string& claimGuid, const std::vector<Row>& rows, const std::string& del = "0") {
    std::string xml;
    for (const Row& row : rows) xml += rowXml(row);
    FuncCall c = call("<req>" + request(claimGuid, xml, del) + "</req>");
    return SaveLoanInfo(c);
  }
  bool read(const std::string& in) {
    FuncCall c = call("<req><func name='GetLoanInfo'><in " + in + "/></func></req>");
    return GetLoanInfo(c);
  }
  // A payment line of the claim, stored directly (sent to the bank by `sentBy` unless empty);
  // answers its GUID.
  std::string addPayment(const std::string& claimGuid, const std::string& amount, const std::string& sentBy = "") {
    connection_.execute("Insert Into KX_BalanceInfo (ExpenGUID,intIOType,strBalanceID,dblMoney,strPayID) Values ('" +
                        claimGuid + "',2,'3'," + amount + "," + (sentBy.empty() ? "Null" : "'" + sentBy + "'") + ")");
    return scalar("Select GUID From KX_BalanceInfo Where AutoID = (Select Max(AutoID) From KX_BalanceInfo)");
  }
  // A "SaveExpenInfo" func that sets the amount of the claim's payment line `line`.
  std::string paymentChange(const std::string& claimGuid, const std::string& line, const std::string& amount,
                            const std::string& ts = "") {
    return "<func name='SaveExpenInfo'><in GUID='" + claimGuid + "' ts='" +
           (ts.empty() ? version("KX_ExpenVouch", claimGuid) : ts) + "'><rows><row P='2' GUID='" + line + "' ts='" +
           version("KX_BalanceInfo", line) + "' intIOType='" + msg("Z7.Corvane.0186") +
           "' strBalanceID='3' dblMoney='" + amount + "'/></rows></in></func>";
  }
  // Serves the request's funcs in order, as the claim frame does, until one fails, then the checks
  // they left for the commit; answers whether each served func succeeded. The failed func's reply
  // stays in `reply_`.
  std::vector<bool> serve(const std::string& funcs) {
    EXPECT_TRUE(request_.loadXML("<req>" + funcs + "</req>"));
    std::vector<bool> answers;
    CommitChecks checks;
    for (const XmlNode& func : request_.selectNodes("//func")) {
      reply_ = XmlDocument();
      FuncCall c{*login_, connection_, func, reply_, &checks};
      answers.push_back(func.attribute("name") == "SaveLoanInfo" ? SaveLoanInfo(c) : SaveExpenInfo(c));
      if (!answers.back()) return answers;
    }
    checks.run(*login_, connection_);
    return answers;
  }
  std::vector<XmlNode> rows() { return reply_.selectNodes("/Rows/row"); }
  std::string errorText() { return reply_.selectSingleNode("/error/text").text(); }
  std::string replyXml() const { return reply_.xml(); }
  std::string userName() const { return login_->UserName(); }
  db::Connection& connection() { return connection_; }
  void TestBody() override {}
};

class ExpenseWriteOffsTest : public WriteOffAccount {};

TEST_F(ExpenseWriteOffsTest, TheOfferHoldsTheClaimantsApprovedOpenLinesInTheClaimsCurrency) {
  connection_.execute("Update Person Set cPersonName = 'O''Brien <李>' Where cPersonCode = '0005'");
  struct Case {
    const char* name;
    std::string in;
    size_t rows;
  };
  const Case cases[] = {
      {"both lines of the approved loan", "strLoanID='0005' GUID='' strBill='人民币' fltRate='1'", 2},
      {"another rate", "strLoanID='0005' GUID='' strBill='人民币' fltRate='1.5'", 0},
      {"another currency", "strLoanID='0005' GUID='' strBill='美元' fltRate='1'", 0},
      {"a loan not yet approved", "strLoanID='0009' GUID='' strBill='美元' fltRate='7.1779'", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(read(c.in)) << reply_.xml();
    EXPECT_EQ(rows().size(), c.rows);
  }
  ASSERT_TRUE(read("strLoanID='0005' GUID='' strBill='人民币' fltRate='1'"));
  const XmlNode first = rows()[0];
  EXPECT_EQ(first.attribute("strLoan"), "O'Brien <李>");
  EXPECT_EQ(first.attribute("strVouchID"), "JK2026010001");
  EXPECT_EQ(first.attribute("dblReturn"), "0");
  EXPECT_EQ(first.attribute("dblRetLeave"), first.attribute("dblMoney"));
  EXPECT_EQ(first.attribute("dblLeave"), first.attribute("dblMoney"));
  EXPECT_EQ(first.attribute("blnSettle"), "0");
  EXPECT_EQ(first.attribute("ts"), version("KX_LoanVouch_Sub", first.attribute("GUID")));
  for (const char* empty : {"GUID1", "ts1", "dblRetValue", "Expenguid", "blnUsed"}) {
    EXPECT_EQ(first.attribute(empty), "") << empty;
  }
  std::vector<std::string> names;
  for (const auto& [name, value] : first.attributes()) names.emplace_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"strLoan",    "strLoanID", "dtLoanDate",  "strVouchID",  "strBalanceID",
                                             "strBalance", "dblMoney",  "dblPreMoney", "strBillID",   "blnUsed",
                                             "GUID",       "blnSettle", "GUID1",       "ts",          "ts1",
                                             "Expenguid",  "dblReturn", "dblLeave",    "dblRetValue", "dblRetLeave"}));
}

TEST_F(ExpenseWriteOffsTest, ALineWrittenOffByTwoClaimsIsOfferedOnceForEachAndASettledLineOnlyToItsClaim) {
  const std::string big = lineOf("3000");
  const std::string small = chequeLineOf("2000");
  ASSERT_TRUE(save(kUnapproved, {{big, "-1", "100"}})) << reply_.xml();
  ASSERT_TRUE(save(kSecond, {{big, "-1", "200"}, {small, "1", ""}})) << reply_.xml();
  ASSERT_EQ(line("blnSettle", small), "True");
  struct Case {
    const char* name;
    std::string claim;
    size_t rows;
  };
  const Case cases[] = {
      {"a new claim: the open line twice, the settled one not", "", 2},
      {"the claim that settled a line sees it", kSecond, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(read("strLoanID='0005' GUID='" + c.claim + "' strBill='人民币' fltRate='1'")) << reply_.xml();
    EXPECT_EQ(rows().size(), c.rows);
  }
}

TEST_F(ExpenseWriteOffsTest, TheClaimsListShowsTheLineBeforeAndAfterItsWriteOff) {
  const std::string big = lineOf("3000");
  const std::string small = chequeLineOf("2000");
  // Recorded on a claim not yet approved: nothing applied to the loan. Listed after another
  // claim repaid 1200, it shows what would be left after both.
  ASSERT_TRUE(save(kUnapproved, {{big, "0", "1200"}, {small, "1", "50"}})) << reply_.xml();
  EXPECT_EQ(line("dblReturn", big), "0");
  EXPECT_EQ(line("blnSettle", big), "False");
  EXPECT_EQ(scalar("Select Count(*) From KX_ExpenLoanInfo Where blnUsed Is Null"), "2");
  EXPECT_EQ(scalar("Select dblJE From KX_ExpenLoanInfo Where LoanSubguid = '" + small + "'"), "0");
  ASSERT_EQ(rows().size(), 2u) << reply_.xml();  // the save answers the claim's list
  struct Expected {
    const char* blnUsed;
    const char* dblReturn;
    const char* dblLeave;
    const char* dblRetValue;
    const char* dblRetLeave;
  };
  const Expected pending[] = {{"0", "1200", "1800", "1200", "600"}, {"1", "0", "2000", "0", "2000"}};
  // Applied on an approved claim: the line shows its repaid amount before this claim's part.
  ASSERT_TRUE(save(kApproved, {{big, "-1", "1200"}})) << reply_.xml();
  const Expected applied[] = {{"0", "0", "3000", "1200", "1800"}};
  struct Case {
    const char* claim;
    std::vector<Expected> expected;
  };
  const Case cases[] = {{kUnapproved, {std::begin(pending), std::end(pending)}},
                        {kApproved, {std::begin(applied), std::end(applied)}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claim);
    ASSERT_TRUE(read("GUID='" + std::string(c.claim) + "' strBill='人民币' fltRate='1'")) << reply_.xml();
    const std::vector<XmlNode> list = rows();
    ASSERT_EQ(list.size(), c.expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
      const Expected& e = c.expected[i];
      EXPECT_EQ(list[i].attribute("blnUsed"), e.blnUsed) << i;
      EXPECT_EQ(list[i].attribute("dblReturn"), e.dblReturn) << i;
      EXPECT_EQ(list[i].attribute("dblLeave"), e.dblLeave) << i;
      EXPECT_EQ(list[i].attribute("dblRetValue"), e.dblRetValue) << i;
      EXPECT_EQ(list[i].attribute("dblRetLeave"), e.dblRetLeave) << i;
      EXPECT_EQ(list[i].attribute("Expenguid"), c.claim);
      EXPECT_EQ(list[i].attribute("ts1"), version("KX_ExpenLoanInfo", list[i].attribute("GUID1")));
    }
  }
}

TEST_F(ExpenseWriteOffsTest, ReadRefusals) {
  struct Case {
    const char* name;
    const char* in;
    const char* id;
    std::string text;
  };
  const Case cases[] = {
      {"neither claimant nor claim", "strLoanID='' GUID='' strBill='人民币' fltRate='1'",
       "Corvane:CExpense:GetLoanInfo:9000", msg("Z7.Corvane.0284")},
      {"a rate that is no number never reaches the query", "strLoanID='0005' strBill='人民币' fltRate='1 Or 1=1'",
       "Corvane:CExpense:GetLoanInfo:13", "Type mismatch"},
      {"no currency", "strLoanID='0005' fltRate='1'", "Corvane:CExpense:GetLoanInfo:91", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read(c.in));
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), c.id);
    if (!c.text.empty()) {
      EXPECT_EQ(errorText(), c.text);
    }
  }
}

TEST_F(ExpenseWriteOffsTest, AnApprovedClaimSettlesTheLoanLinesByMode) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> modes;  // mode, amount for the 3000 line, then the 2000 line
    const char* bigReturn;
    const char* bigSettled;
    const char* smallSettled;
    const char* loanReturn;
    const char* loanSettled;
    const char* writeOffs;  // blnUsed:dblJE of the stored rows, by line
  };
  // clang-format off
  const Case cases[] = {
      {"full write-off of one line", {{"0", "3000"}}, "3000", "True", "False", "3000", "False", "0:3000.00"},
      {"an empty mode is a full write-off", {{"", "3000"}, {"1", "700"}}, "3000", "True", "True", "3000", "True",
       "0:3000.00,1:0.00"},
      {"a partial repayment", {{"-1", "1000.25"}}, "1000.25", "False", "False", "1000.25", "False", "0:1000.25"},
      {"partial repayment of the whole line", {{"-1", "3000"}, {"1", ""}}, "3000", "True", "True", "3000", "True",
       "0:3000.00,1:0.00"},
      {"a full write-off without an amount is skipped", {{"0", ""}, {"2", "0"}}, "0", "False", "False", "0", "False",
       ""},
      {"a mode is read as a number", {{"1.0", "3000"}, {"-1.00", "500"}}, "0", "True", "False", "500", "False",
       "1:0.00,0:500.00"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOffAccount a;
    const std::string lines[] = {a.chequeLineOf("3000"), a.chequeLineOf("2000")};
    std::vector<Row> rows;
    for (size_t i = 0; i < c.modes.size(); ++i) rows.push_back({lines[i], c.modes[i].first, c.modes[i].second});
    ASSERT_TRUE(a.save(kApproved, rows)) << a.replyXml();
    EXPECT_EQ(a.line("dblReturn", lines[0]), c.bigReturn);
    EXPECT_EQ(a.line("blnSettle", lines[0]), c.bigSettled);
    EXPECT_EQ(a.line("blnSettle", lines[1]), c.smallSettled);
    EXPECT_EQ(a.loan("dblReturn"), c.loanReturn);
    EXPECT_EQ(a.loan("blnSettle"), c.loanSettled);
    std::string stored;
    for (const std::string& l : lines) {
      const std::string row = a.scalar(
          "Select Cast(blnUsed As varchar(1)) + ':' + Cast(dblJE As varchar(20)) From KX_ExpenLoanInfo Where LoanSubguid = '" +
          l + "'");
      if (!row.empty()) stored += (stored.empty() ? "" : ",") + row;
    }
    EXPECT_EQ(stored, c.writeOffs);
  }
}

TEST_F(ExpenseWriteOffsTest, PartialRepaymentsOfSeveralClaimsAddUpToTheLineAmountAtMost) {
  struct Case {
    const char* name;
    const char* amount;
    bool saved;
    const char* lineReturn;
    const char* lineSettled;
    const char* loanReturn;
  };
  const Case cases[] = {
      {"beyond the line amount", "200", false, "", "", ""},
      {"up to the line amount", "100", true, "3000", "True", "3000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOffAccount a;
    const std::string big = a.lineOf("3000");
    ASSERT_TRUE(a.save(kSecond, {{big, "-1", "2900"}})) << a.replyXml();
    EXPECT_EQ(a.save(kApproved, {{big, "-1", c.amount}}), c.saved) << a.replyXml();
    if (c.saved) {
      EXPECT_EQ(a.line("dblReturn", big), c.lineReturn);
      EXPECT_EQ(a.line("blnSettle", big), c.lineSettled);
      EXPECT_EQ(a.loan("dblReturn"), c.loanReturn);
    } else {
      EXPECT_EQ(a.errorText(), msg("Z7.Corvane.0379"));
    }
  }
}

TEST_F(ExpenseWriteOffsTest, ReSavingAnApprovedClaimTakesItsWriteOffsBackFirst) {
  const std::string big = lineOf("3000");
  const std::string small = chequeLineOf("2000");
  ASSERT_TRUE(save(kApproved, {{big, "-1", "500"}, {small, "1", ""}})) << reply_.xml();
  ASSERT_EQ(loan("dblReturn"), "500");
  ASSERT_EQ(line("blnSettle", small), "True");
  // Unchanged rows: the loans stand as they were.
  ASSERT_TRUE(
      save(kApproved, {{big, "-1", "500", writeOffOf(kApproved, big)}, {small, "1", "", writeOffOf(kApproved, small)}}))
      << reply_.xml();
  EXPECT_EQ(line("dblReturn", big), "500");
  EXPECT_EQ(loan("dblReturn"), "500");
  EXPECT_EQ(line("blnSettle", small), "True");
  // Removing them all takes them back.
  ASSERT_TRUE(save(kApproved, {}, "1")) << reply_.xml();
  EXPECT_EQ(scalar("Select Count(*) From KX_ExpenLoanInfo"), "0");
  EXPECT_EQ(line("dblReturn", big), "0");
  EXPECT_EQ(loan("dblReturn"), "0");
  EXPECT_EQ(line("blnSettle", small), "False");
  EXPECT_EQ(reply_.xml(), "<Rows/>");
}

TEST_F(ExpenseWriteOffsTest, AnotherApprovedClaimsWriteOffBarsAFullOrUsedOne) {
  const std::string big = lineOf("3000");
  ASSERT_TRUE(save(kSecond, {{big, "-1", "10"}})) << reply_.xml();
  struct Case {
    const char* name;
    Row other;  // the other claim's write-off of the line (of 3000), in `line` nothing
    const char* mode;
    const char* amount;
    const char* message;  // nullptr: saved
  };
  // clang-format off
  const Case cases[] = {
      {"full write-off of a line repaid in part", {"", "-1", "10"}, "0", "2990", "Z7.Corvane.0287"},
      {"the same, beyond what is open", {"", "-1", "10"}, "0", "5000", "Z7.Corvane.0287"},
      {"used, of a line repaid in part", {"", "-1", "10"}, "1", "", "Z7.Corvane.0288"},
      {"another partial repayment", {"", "-1", "10"}, "-1", "2990", nullptr},
      {"full write-off of a line written off in full", {"", "0", "3000"}, "0", "100", "Z7.Corvane.0287"},
      {"used, of a line written off in full", {"", "0", "3000"}, "1", "", "Z7.Corvane.0288"},
      {"a repayment beyond a line written off in full", {"", "0", "3000"}, "-1", "0.01", "Z7.Corvane.0379"},
      {"full write-off of a line marked used", {"", "1", ""}, "0", "100", "Z7.Corvane.0287"},
      {"used, of a line marked used", {"", "1", ""}, "1", "", "Z7.Corvane.0288"},
      // Repaying what another claim spent would open its line again: it is not offered.
      {"a repayment on a line marked used", {"", "1", ""}, "-1", "100", "Z7.Corvane.0286"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOffAccount a;
    const std::string line = a.chequeLineOf("3000");
    ASSERT_TRUE(a.save(kSecond, {{line, c.other.mode, c.other.amount}})) << a.replyXml();
    const std::string repaid = a.line("dblReturn", line);
    const bool saved = a.save(kApproved, {{line, c.mode, c.amount}});
    EXPECT_EQ(saved, c.message == nullptr) << a.replyXml();
    if (c.message) {
      EXPECT_EQ(a.errorText(), msg(c.message));
      EXPECT_EQ(a.line("dblReturn", line), repaid);
      EXPECT_EQ(a.writeOffOf(kApproved, line), "");
    }
  }
  // A claim not yet approved only records, whatever others did.
  EXPECT_TRUE(save(kUnapproved, {{big, "0", "2990"}})) << reply_.xml();
}

TEST_F(ExpenseWriteOffsTest, OnlyALineLentByChequeIsMarkedUsed) {
  // A line lent in cash or through the bank is settled by a full or partial write-off, which the
  // claim's payout and ledger voucher count; only a cheque, which the claim's own cheque pays, is
  // marked used, on an approved claim or not.
  struct Case {
    const char* name;
    const char* claim;
    const char* line;  // the amount of the loan line marked used
    bool byCheque;
    const char* mode;
    bool saved;
  };
  // clang-format off
  const Case cases[] = {
      {"a cash line", kApproved, "3000", false, "1", false},
      {"a bank line, its mode written otherwise", kApproved, "2000", false, "1.0", false},
      {"a bank line of a claim not approved", kUnapproved, "2000", false, "1", false},
      {"a cash line repaid in part", kApproved, "3000", false, "-1", true},
      {"a cheque", kApproved, "2000", true, "1", true},
      {"a cheque, of a claim not approved", kUnapproved, "2000", true, "1", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOffAccount a;
    const std::string line = c.byCheque ? a.chequeLineOf(c.line) : a.lineOf(c.line);
    const std::string other = a.lineOf(std::string(c.line) == "3000" ? "2000" : "3000");
    EXPECT_EQ(a.save(c.claim, {{line, c.mode, "500"}, {other, "-1", "100"}}), c.saved) << a.replyXml();
    if (!c.saved) {
      EXPECT_EQ(a.errorText(), GetResString("Z7.Corvane.0800", "zh-CN", "第1行"));
      EXPECT_EQ(a.scalar("Select Count(*) From KX_ExpenLoanInfo"), "0");
      EXPECT_EQ(a.line("blnSettle", line), "False");
    }
  }
}

TEST_F(ExpenseWriteOffsTest, AnAmountThatIsNoPlainAmountOrBelowZeroChangesNothing) {
  const std::string big = lineOf("3000");
  ASSERT_TRUE(save(kApproved, {{big, "-1", "500"}})) << reply_.xml();
  const std::string held = writeOffOf(kApproved, big);
  struct Case {
    const char* mode;
    const char* amount;
    const char* message;
  };
  const Case cases[] = {
      {"0", "-1000", "Z7.Corvane.0731"},  {"-1", "-0.01", "Z7.Corvane.0731"},   {"0", "NaN", "Z7.Corvane.0730"},
      {"0", "1e3", "Z7.Corvane.0730"},    {"-1", "100.004", "Z7.Corvane.0730"}, {"-1", "300,00", "Z7.Corvane.0730"},
      {"0", "８００", "Z7.Corvane.0730"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.amount);
    // The amount is the second row's; the claim's earlier write-off stands as it was.
    EXPECT_FALSE(save(kApproved, {{big, "-1", "500", held}, {lineOf("2000"), c.mode, c.amount}}));
    EXPECT_EQ(errorText(), GetResString(c.message, "zh-CN", "dblRetValue", "第2行", c.amount));
    EXPECT_EQ(writeOffOf(kApproved, big), held);
    EXPECT_EQ(line("dblReturn", big), "500");
    EXPECT_EQ(loan("dblReturn"), "500");
  }
  // A line marked used writes nothing off: whatever its amount says, it is stored as 0.
  chequeLineOf("2000");
  for (const char* amount : {"-5", "abc", "1e3"}) {
    SCOPED_TRACE(amount);
    connection_.beginTrans();
    EXPECT_TRUE(save(kApproved, {{big, "-1", "500", held}, {lineOf("2000"), "1", amount}})) << reply_.xml();
    EXPECT_EQ(scalar("Select dblJE From KX_ExpenLoanInfo Where LoanSubguid = '" + lineOf("2000") + "'"), "0");
    EXPECT_EQ(line("blnSettle", lineOf("2000")), "True");
    connection_.rollbackTrans();
  }
}

TEST_F(ExpenseWriteOffsTest, AWriteOffOfMoreThanItsLineHasOpenIsRefusedApprovedOrNot) {
  // Another claim repaid 1000 of the line of 3000; the claim itself wrote 500 off it before, which
  // a save takes back first (applied) or never applied (not approved): 2000 are open.
  struct Case {
    const char* name;
    const char* claim;
    const char* line;  // the amount of the line written off
    const char* mode;
    const char* amount;
    const char* refusal;  // the amount and what is open, as refused (or the message); nullptr: saved
    const char* repaid;   // the line's repaid amount once saved
  };
  // clang-format off
  const Case cases[] = {
      {"approved, partly, all that is open", kApproved, "3000", "-1", "2000", nullptr, "3000"},
      {"approved, partly, a cent more", kApproved, "3000", "-1", "2000.01", "Z7.Corvane.0379", ""},
      {"approved, fully, an untouched line", kApproved, "2000", "0", "2000", nullptr, "2000"},
      {"approved, fully, more than the line", kApproved, "2000", "0", "5000", "5,000.00|2,000.00", ""},
      {"not approved, fully, more than is open", kUnapproved, "3000", "0", "2000.01", "2,000.01|2,000.00", ""},
      {"not approved, partly, all that is open", kUnapproved, "3000", "-1", "2000", nullptr, "1000"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOffAccount a;
    const std::string big = a.lineOf("3000");
    ASSERT_TRUE(a.save(kSecond, {{big, "-1", "1000"}})) << a.replyXml();
    ASSERT_TRUE(a.save(c.claim, {{big, "-1", "500"}})) << a.replyXml();
    const std::string line = a.lineOf(c.line);
    const bool saved = a.save(c.claim, {{line, c.mode, c.amount}});
    EXPECT_EQ(saved, c.refusal == nullptr) << a.replyXml();
    if (c.refusal) {
      const std::string refusal = c.refusal;
      const std::string amount = refusal.substr(0, refusal.find('|'));
      EXPECT_EQ(a.errorText(),
                refusal.find('|') == std::string::npos
                    ? msg(c.refusal)
                    : GetResString("Z7.Corvane.0741", "zh-CN", "第1行", amount, refusal.substr(refusal.find('|') + 1)));
    } else {
      EXPECT_EQ(a.line("dblReturn", line), c.repaid);
    }
  }
}

TEST_F(ExpenseWriteOffsTest, OnlyALineTheClaimsOfferListsMayBeWrittenOff) {
  const auto otherLoanLine = [](WriteOffAccount& a, const char* loan) {
    return a.scalar(std::string("Select GUID From KX_LoanVouch_Sub Where MGuid = '") + loan + "'");
  };
  struct Case {
    const char* name;
    std::function<std::string(WriteOffAccount&)> prepare;  // readies the account; answers the line
    const char* in;                                        // the attributes of `in` beside the claim's
    bool saved;
    const char* refusal = "Z7.Corvane.0286";
  };
  const char* asStored = "strBill='人民币' fltRate='1'";
  const Case cases[] = {
      {"an open line of the claimant's approved loan", [](WriteOffAccount& a) { return a.lineOf("3000"); }, asStored,
       true},
      {"another person's loan in dollars, never approved",
       [&](WriteOffAccount& a) { return otherLoanLine(a, "{3A6F0C21-5B1E-4C8A-9D01-000000000002}"); }, asStored, false},
      {"the same, the request naming its person, currency and rate",
       [&](WriteOffAccount& a) { return otherLoanLine(a, "{3A6F0C21-5B1E-4C8A-9D01-000000000002}"); },
       "strLoanID='0009' strBill='美元' fltRate='7.1779'", false},
      {"another person's approved loan",
       [&](WriteOffAccount& a) { return otherLoanLine(a, "{3A6F0C21-5B1E-4C8A-9D01-000000000003}"); }, asStored, false},
      {"the claimant's loan not approved",
       [](WriteOffAccount& a) {
         a.connection().execute(std::string("Update KX_LoanVouch Set strAuditorID = Null Where GUID = '") + kLoan +
                                "'");
         return a.lineOf("3000");
       },
       asStored, false},
      {"a claim at another rate",
       [](WriteOffAccount& a) {
         a.connection().execute(std::string("Update KX_ExpenVouch Set fltRate = 2 Where GUID = '") + kApproved + "'");
         return a.lineOf("3000");
       },
       asStored, false},
      {"a line another claim settled",
       [](WriteOffAccount& a) {
         EXPECT_TRUE(a.save(kSecond, {{a.lineOf("2000"), "0", "2000"}})) << a.replyXml();
         return a.lineOf("2000");
       },
       asStored, false, "Z7.Corvane.0287"},
      {"a line the claim settled itself",
       [](WriteOffAccount& a) {
         EXPECT_TRUE(a.save(kApproved, {{a.lineOf("2000"), "0", "2000"}})) << a.replyXml();
         return a.lineOf("2000");
       },
       asStored, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOffAccount a;
    const std::string line = c.prepare(a);
    const std::string repaid = a.line("dblReturn", line);
    const std::string settled = a.line("blnSettle", line);
    const std::string func = "<func name='SaveLoanInfo'><in GUID='" + std::string(kApproved) + "' ts='" +
                             a.version("KX_ExpenVouch", kApproved) + "' del='0' " + c.in + "><rows>" +
                             a.rowXml({line, "0", "800"}) + "</rows></in></func>";
    EXPECT_EQ(a.serve(func), std::vector<bool>{c.saved}) << a.replyXml();
    if (!c.saved) {
      EXPECT_EQ(a.errorText(), msg(c.refusal));
      EXPECT_EQ(a.line("dblReturn", line), repaid);
      EXPECT_EQ(a.line("blnSettle", line), settled);
      EXPECT_EQ(a.writeOffOf(kApproved, line), "");
    }
  }
}

TEST_F(ExpenseWriteOffsTest, AClerkWritesOffTheClaimantsLoansWhoeverEnteredThem) {
  // The clerk may save write-offs of approved claims; the claim is within his rights (claimant
  // 0005, department 0301, item P2601, made by him). The loans it may write off are the
  // claimant's, whoever entered them.
  connection_.execute(
      "Insert Into vqsystem..UA_HoldAuth (cAcc_ID, iYear, cUser_ID, iIsUser, cAuth_ID) Values ('001', 2026, 'KXCLERK', 0, 'KX020305')");
  connection_.execute(std::string("Update KX_ExpenVouch Set strPersonID = '李晓燕' Where GUID = '") + kApproved + "'");
  const std::unique_ptr<EmbeddedLoginContext> clerk = account_.logIn("clerk", "zh-CN", DateTime::parse("2026-01-20"));
  struct Case {
    const char* maker;  // of the loan
    bool saved;
  };
  const Case cases[] = {{"周建国", true}, {"李晓燕", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maker);
    connection_.execute(std::string("Update KX_LoanVouch Set strPersonID = '") + c.maker + "' Where GUID = '" + kLoan +
                        "'");
    request_.loadXML("<req>" + request(kApproved, rowXml({lineOf("3000"), "-1", "100"})) + "</req>");
    reply_ = XmlDocument();
    FuncCall fc{*clerk, connection_, request_.selectSingleNode("//func"), reply_};
    EXPECT_EQ(SaveLoanInfo(fc), c.saved) << reply_.xml();
    if (!c.saved) {
      EXPECT_EQ(errorText(), msg("Z7.Corvane.0286"));
    }
  }
  EXPECT_EQ(line("dblReturn", lineOf("3000")), "100");
  // A claim outside his rights stays out of his reach.
  connection_.execute(std::string("Update KX_ExpenVouch Set strPersonID = '周建国' Where GUID = '") + kApproved + "'");
  request_.loadXML("<req>" + request(kApproved, rowXml({lineOf("3000"), "-1", "200"})) + "</req>");
  reply_ = XmlDocument();
  FuncCall outside{*clerk, connection_, request_.selectSingleNode("//func"), reply_};
  EXPECT_FALSE(SaveLoanInfo(outside));
  EXPECT_EQ(errorText(), msg("Z7.Corvane.0286"));
  EXPECT_EQ(line("dblReturn", lineOf("3000")), "100");
}

TEST_F(ExpenseWriteOffsTest, TheLoansRepaidTotalIsItsLinesAfterEveryWriteOffReSaveAndTakeBack) {
  struct Case {
    const char* mode;
    const char* amount;
    const char* repaid;  // the line's and the loan's while the write-off is applied
  };
  const Case cases[] = {{"0", "1000", "1000"}, {"-1", "1000", "1000"}, {"1", "", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    WriteOffAccount a;
    const std::string big = a.chequeLineOf("3000");
    const auto expectRepaid = [&](const char* repaid) {
      EXPECT_EQ(a.line("dblReturn", big), repaid);
      EXPECT_EQ(a.loan("dblReturn"), repaid);
      EXPECT_EQ(a.loan("dblReturn"),
                a.scalar(std::string("Select Sum(dblReturn) From KX_LoanVouch_Sub Where MGuid = '") + kLoan + "'"));
    };
    ASSERT_TRUE(a.save(kApproved, {{big, c.mode, c.amount}})) << a.replyXml();
    expectRepaid(c.repaid);
    for (int resave = 0; resave < 2; ++resave) {
      ASSERT_TRUE(a.save(kApproved, {{big, c.mode, c.amount, a.writeOffOf(kApproved, big)}})) << a.replyXml();
      expectRepaid(c.repaid);
    }
    ASSERT_TRUE(a.save(kApproved, {}, "1")) << a.replyXml();
    expectRepaid("0");
  }
}

// The loan paid by cheque: its bank line settled by a cheque of 2000 (no dblMoney), its cash line
// carrying its 3000 only in dblPreMoney.
class ChequeLoanAccount : public WriteOffAccount {
 public:
  ChequeLoanAccount() {
    connection_.execute(
        std::string(
            "Update KX_LoanVouch_Sub Set dblMoney = Null, dblPreMoney = 2000, strBalanceID = '2' Where MGuid = '") +
        kLoan + "' And dblMoney = 2000");
    connection_.execute(std::string("Update KX_LoanVouch_Sub Set dblMoney = 0, dblPreMoney = 3000 Where MGuid = '") +
                        kLoan + "' And dblMoney = 3000");
  }
  std::string cheque() { return lineBy("2"); }
  std::string prepaid() { return lineBy("1"); }

 private:
  std::string lineBy(const char* style) {
    return scalar("Select GUID From KX_LoanVouch_Sub Where MGuid = '" + std::string(kLoan) + "' And strBalanceID = '" +
                  style + "'");
  }
};

TEST_F(ExpenseWriteOffsTest, AChequeOrPrepaidLineIsOpenForWhatItLent) {
  {
    ChequeLoanAccount a;
    ASSERT_TRUE(a.read("strLoanID='0005' GUID='' strBill='人民币' fltRate='1'")) << a.replyXml();
    std::vector<std::string> shown;
    for (const XmlNode& row : a.rows()) {
      shown.push_back(row.attribute("dblMoney") + "|" + row.attribute("dblPreMoney") + "|" + row.attribute("dblLeave") +
                      "|" + row.attribute("dblRetLeave"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0|3000|0|3000", "|2000|0|2000"}));
  }
  struct Case {
    const char* name;
    bool onCheque;  // else the prepaid line
    const char* mode;
    const char* amount;
    const char* refusal;  // nullptr: saved
    const char* repaid;   // the line's, and the loan's, once saved
    const char* settled;
  };
  // clang-format off
  const Case cases[] = {
      {"the cheque written off in full", true, "0", "2000", nullptr, "2000", "True"},
      {"the cheque written off beyond it", true, "0", "2000.01", "Z7.Corvane.0741", "", ""},
      {"the cheque repaid in part", true, "-1", "500", nullptr, "500", "False"},
      {"the prepaid line repaid to the last cent", false, "-1", "3000", nullptr, "3000", "True"},
      {"the prepaid line repaid beyond it", false, "-1", "3000.01", "Z7.Corvane.0379", "", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChequeLoanAccount a;
    const std::string line = c.onCheque ? a.cheque() : a.prepaid();
    EXPECT_EQ(a.save(kApproved, {{line, c.mode, c.amount}}), c.refusal == nullptr) << a.replyXml();
    if (c.refusal) {
      EXPECT_EQ(a.errorText(), std::string(c.refusal) == "Z7.Corvane.0741"
                                   ? GetResString(c.refusal, "zh-CN", "第1行", "2,000.01", "2,000.00")
                                   : msg(c.refusal));
      EXPECT_EQ(a.line("dblReturn", line), "0");
    } else {
      EXPECT_EQ(a.line("dblReturn", line), c.repaid);
      EXPECT_EQ(a.line("blnSettle", line), c.settled);
      EXPECT_EQ(a.loan("dblReturn"), c.repaid);
    }
  }
  // Two claims repay the prepaid line; the first one's save again takes back its own part only.
  ChequeLoanAccount a;
  const std::string line = a.prepaid();
  ASSERT_TRUE(a.save(kSecond, {{line, "-1", "1000"}})) << a.replyXml();
  ASSERT_TRUE(a.save(kApproved, {{line, "-1", "2000"}})) << a.replyXml();
  ASSERT_TRUE(a.save(kSecond, {{line, "-1", "1000", a.writeOffOf(kSecond, line)}})) << a.replyXml();
  EXPECT_EQ(a.line("dblReturn", line), "3000");
  EXPECT_EQ(a.line("blnSettle", line), "True");
  EXPECT_EQ(a.loan("dblReturn"), "3000");
  ASSERT_TRUE(a.read("GUID='" + std::string(kApproved) + "' strBill='人民币' fltRate='1'")) << a.replyXml();
  ASSERT_EQ(a.rows().size(), 1u);
  EXPECT_EQ(a.rows()[0].attribute("dblReturn"), "1000");
  EXPECT_EQ(a.rows()[0].attribute("dblRetLeave"), "0");
}

TEST_F(ExpenseWriteOffsTest, APostedClaimKeepsItsWriteOffs) {
  const std::string big = lineOf("3000");
  ASSERT_TRUE(save(kApproved, {{big, "0", "2000"}})) << reply_.xml();
  const std::string held = writeOffOf(kApproved, big);
  for (const char* maker : {"周建国", "\t"}) {  // posted, or being posted
    SCOPED_TRACE(maker);
    connection_.execute(std::string("Update KX_ExpenVouch Set strMakerID = '") + maker + "' Where GUID = '" +
                        kApproved + "'");
    EXPECT_FALSE(save(kApproved, {}, "1"));
    EXPECT_EQ(errorText(), msg("Z7.Corvane.0760"));
    EXPECT_FALSE(save(kApproved, {{big, "0", "1000", held}}));
    EXPECT_EQ(errorText(), msg("Z7.Corvane.0760"));
    EXPECT_EQ(writeOffOf(kApproved, big), held);
    EXPECT_EQ(line("dblReturn", big), "2000");
    EXPECT_EQ(line("blnSettle", big), "True");
    EXPECT_EQ(loan("dblReturn"), "2000");
  }
}

TEST_F(ExpenseWriteOffsTest, ChangedRowsRefuseTheSave) {
  const std::string big = lineOf("3000");
  const std::string small = chequeLineOf("2000");
  ASSERT_TRUE(save(kApproved, {{small, "1", ""}})) << reply_.xml();
  const std::string held = writeOffOf(kApproved, small);
  const std::string bigRow = rowXml({big, "-1", "5"});
  struct Case {
    const char* name;
    std::string rows;
    std::string ts;  // the claim's row version sent; empty for the current one
  };
  const Case cases[] = {
      {"a changed claim", bigRow, "1"},
      {"a claim version that is no number", bigRow, "1 or 1=1"},
      {"a line named twice", bigRow + bigRow, ""},
      {"a changed loan line", "<row GUID='" + big + "' ts='1' GUID1='' ts1='' blnUsed='-1' dblRetValue='5'/>", ""},
      {"a line version that is no number",
       "<row GUID='" + big + "' ts='1) or (1=1' GUID1='' ts1='' blnUsed='-1' dblRetValue='5'/>", ""},
      {"a write-off that is gone",
       "<row GUID='" + small + "' ts='" + version("KX_LoanVouch_Sub", small) +
           "' GUID1='{X}' ts1='1' blnUsed='1' dblRetValue=''/>",
       ""},
      {"a changed write-off",
       "<row GUID='" + small + "' ts='" + version("KX_LoanVouch_Sub", small) + "' GUID1='" + held +
           "' ts1='1' blnUsed='1' dblRetValue=''/>",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FuncCall fc = call("<req>" + request(kApproved, c.rows, "0", c.ts) + "</req>");
    EXPECT_FALSE(SaveLoanInfo(fc));
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CExpense:SaveLoanInfo:9000") << reply_.xml();
    EXPECT_EQ(errorText(), msg("Z7.Corvane.0286"));
  }
  EXPECT_EQ(writeOffOf(kApproved, small), held);
}

TEST_F(ExpenseWriteOffsTest, TheClaimIsSettledWhenWriteOffsAndLinesMakeUpItsAmount) {
  struct Case {
    const char* name;
    const char* typeCode;
    const char* amount;
    const char* approver;  // "" not approved
    const char* balances;  // rows of KX_BalanceInfo as "kind,amount;..."
    const char* settled;
    bool verified;
  };
  const Case cases[] = {
      {"write-offs and payments", "201", "2300", "demo", "2,300", "True", true},
      {"receipts count against", "201", "2300", "demo", "2,500;1,200", "True", true},
      {"short of the amount: not verified", "201", "2300", "demo", "2,200", "False", false},
      {"not approved: no verifier", "201", "2300", "", "2,300", "True", false},
      {"an income claim compares its negated amount", "102", "-2300", "demo", "2,300", "True", true},
      {"an income claim of a positive amount", "102", "2300", "demo", "2,300", "False", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOffAccount a;
    a.connection().execute(std::string("Update KX_ExpenVouch Set strTypeCode = '") + c.typeCode +
                           "', dblMoney = " + c.amount + ", strAuditorID = " + (*c.approver ? "'demo'" : "Null") +
                           " Where GUID = '" + kApproved + "'");
    std::string balances = c.balances;
    while (!balances.empty()) {
      const std::string item = balances.substr(0, balances.find(';'));
      balances = balances.find(';') == std::string::npos ? "" : balances.substr(balances.find(';') + 1);
      a.connection().execute("Insert Into KX_BalanceInfo (ExpenGUID,intIOType,dblMoney) Values ('" +
                             std::string(kApproved) + "'," + item + ")");
    }
    ASSERT_TRUE(a.save(kApproved, {{a.lineOf("2000"), "0", "2000"}})) << a.replyXml();
    EXPECT_EQ(a.claim("blnSettle", kApproved), c.settled);
    EXPECT_EQ(a.claim("strVerifier", kApproved), c.verified ? a.userName() : "");
  }
}

TEST_F(ExpenseWriteOffsTest, WriteOffsNeverLeaveTheClaimPayingOutLessThanWentToTheBank) {
  struct Case {
    const char* name;
    const char* payment;  // the claim's payment line of 2300
    const char* sentBy;   // "" not sent to the bank
    bool saved;
  };
  const Case cases[] = {
      {"a line not sent yet may still be corrected", "2300", "", true},
      {"a line at the bank within what is left", "1500", "demo", true},
      {"a line at the bank beyond what is left", "2300", "demo", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOffAccount a;
    a.addPayment(kApproved, c.payment, c.sentBy);
    EXPECT_EQ(a.save(kApproved, {{a.lineOf("3000"), "0", "800"}}), c.saved) << a.replyXml();
    if (!c.saved) {
      EXPECT_EQ(a.errorText(), GetResString("Z7.Corvane.0653", "zh-CN", "2,300.00", "1,500.00"));
    }
  }
}

TEST_F(ExpenseWriteOffsTest, TheLaterOfAClaimsTwoSavesInARequestCountsAllItsLines) {
  // The claim of 2300 pays 1500 and writes 800 off; each request moves 800 from the write-off to
  // the payment, or only half of that move, in either order.
  struct Case {
    const char* name;
    bool linesFirst;
    bool dropWriteOff;
    std::vector<bool> answers;
  };
  const Case cases[] = {
      {"payments raised, then the write-off dropped", true, true, {true, true}},
      {"the write-off dropped, then payments raised", false, true, {true, true}},
      {"payments raised, the write-off kept after", true, false, {true, false}},
      {"the write-off kept, payments raised after", false, false, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOffAccount a;
    const std::string big = a.lineOf("3000");
    const std::string payment = a.addPayment(kApproved, "1500");
    ASSERT_TRUE(a.save(kApproved, {{big, "0", "800"}})) << a.replyXml();
    const std::string writeOffs =
        a.request(kApproved, c.dropWriteOff ? "" : a.rowXml({big, "0", "800", a.writeOffOf(kApproved, big)}),
                  c.dropWriteOff ? "1" : "0", c.linesFirst ? "0" : "");
    const std::string lines = a.paymentChange(kApproved, payment, "2300", c.linesFirst ? "" : "0");
    EXPECT_EQ(a.serve(c.linesFirst ? lines + writeOffs : writeOffs + lines), c.answers) << a.replyXml();
    if (!c.answers.back()) {
      EXPECT_EQ(a.errorText(), GetResString("Z7.Corvane.0653", "zh-CN", "2,300.00", "1,500.00"));
    }
  }
}

TEST_F(ExpenseWriteOffsTest, HandsTheClaimsNewVersionToAReceiptSaveOfTheRequest) {
  const std::string after = "<func name='SaveExpenInfo'><in GUID='" + std::string(kApproved) + "' ts='0'/></func>";
  FuncCall c = call("<req>" + request(kApproved, rowXml({chequeLineOf("2000"), "1", ""})) + after + "</req>");
  ASSERT_TRUE(SaveLoanInfo(c)) << reply_.xml();
  EXPECT_EQ(request_.selectSingleNode("//func[@name='SaveExpenInfo']/in").attribute("ts"),
            version("KX_ExpenVouch", kApproved));
  EXPECT_NE(version("KX_ExpenVouch", kApproved), "0");
}

TEST_F(ExpenseWriteOffsTest, AUserWithoutTheSettlementRightIsRefusedAndNothingIsWritten) {
  const std::unique_ptr<EmbeddedLoginContext> clerk = account_.logIn("clerk", "zh-CN", DateTime::parse("2026-01-20"));
  // Both claims lie within the clerk's data rights: department, claimant and maker are his.
  connection_.execute(
      "Update KX_ExpenVouch Set strDepartID = '02', strLoanID = '0003', strPersonID = '李晓燕' Where GUID In ('" +
      std::string(kApproved) + "','" + kUnapproved + "')");
  for (const char* claimGuid : {kApproved, kUnapproved}) {
    SCOPED_TRACE(claimGuid);
    request_.loadXML("<req>" + request(claimGuid, rowXml({lineOf("3000"), "0", "3000"})) + "</req>");
    reply_ = XmlDocument();
    FuncCall c{*clerk, connection_, request_.selectSingleNode("//func"), reply_};
    EXPECT_FALSE(SaveLoanInfo(c));
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text().rfind("Corvane:MSG:ApplyTask:", 0), 0u) << reply_.xml();
  }
  EXPECT_EQ(scalar("Select Count(*) From KX_ExpenLoanInfo"), "0");
}

}  // namespace
}  // namespace corvane

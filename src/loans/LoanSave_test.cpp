/*
 * Exercises the loan save through `saveLoanVoucherWith` and `saveLoanVoucher` against a demo test
 * account. Each test opens a transaction, builds a savevouch request from attribute maps through
 * `save`, reads back the `KX_LoanVouch` and `KX_LoanVouch_Sub` rows or the error reply, and rolls
 * back, so the cases never see each other's writes. The fixture swaps the host's approval flow for
 * a `FakeFlow` steered by `flow_`. Submission is a callback that records what it is handed and can
 * run a statement mid-save. Most tests are tables of cases run under `SCOPED_TRACE`; the last one
 * goes through a real `CLoan` and the host's flow.
 */
#include "loans/LoanSave.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ApprovalFlow.h"
#include "loans/CLoan.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/AccountFiles.h"
#include "request/Values.h"
#include "support/ConnectionTestAccount.h"
#include "support/DemoVoucherRows.h"
#include "support/VoucherTestAccount.h"

namespace corvane {
namespace {

// GUIDs of the demo account's three stored loans. Setup statements reach them by AutoID (1, 2 and
// 3 in this order), and the trailing comments give each one's borrower code and state.
constexpr const char* kLoan1 = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";  // 0005, submitted and approved
constexpr const char* kLoan2 = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";  // 0009, saved
constexpr const char* kLoan3 = "{3A6F0C21-5B1E-4C8A-9D01-000000000003}";  // 0002, opening loan

// What the save does alike for loans and claims is tested once for both kinds in tests/VoucherSave_test.cpp.
class LoanSaveTest : public VoucherTestAccount {
 protected:
  // Every request for an approval flow gets a fresh `FakeFlow` built over `flow_`, so a case
  // steers what the flow answers by setting `flow_` before it saves.
  LoanSaveTest() {
    host_.approvalFlows = [this] { return std::make_unique<FakeFlow>(flow_); };
  }

  // Saves the voucher; `headAttributes` go on the head element, `after` follows the save's func.
  bool save(const Attributes& head, const std::vector<Attributes>& lines, const std::string& headAttributes = "",
            const std::string& after = "") {
    // The lines go into the body in the order given, which is also the order of their AutoIDs once
    // stored and of the positions the line messages count.
    std::string body;
    for (const Attributes& line : lines) body += rowXml(line);
    // `headAttributes` is spliced into the head tag, so " blnBegin='1'" yields `<head
    // blnBegin='1'>`. `after` adds funcs behind savevouch, such as getVouchListID, whose
    // in-elements the save fills after storing.
    FuncCall c = call("<req><func name='savevouch'><in><xml><head" + headAttributes + ">" + rowXml(head) +
                      "</head><body>" + body + "</body></xml></in></func>" + after + "</req>");
    // Stands in for the class's InitAudit. It records the GUID and the home amount (`dblOldMoney`)
    // of the head row it is handed, runs `duringSubmit_` inside the submission, and answers
    // `submitAnswer_`. It runs only when the module submits on save (option 105).
    const VoucherSaveServices services{[this](XmlNode row) {
      submitted_.push_back(row.attribute("GUID"));
      submittedHomeAmounts_.push_back(row.attribute("dblOldMoney"));
      if (duringSubmit_) connection_.execute(duringSubmit_);
      return submitAnswer_;
    }};
    // Calls the entry that takes services, so no `CLoan` is needed.
    return saveLoanVoucherWith(c, services);
  }
  // The save of `head` fails with the message `text` (its writes are left to the request's rollback).
  void expectRefused(const Attributes& head, const std::vector<Attributes>& lines, const std::string& text,
                     const std::string& headAttributes = "") {
    // A refused save answers the generic error id ending in 9000 and carries the resolved message
    // text, which `msg` builds the same way.
    EXPECT_FALSE(save(head, lines, headAttributes));
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CLoan:SaveVouch:9000") << reply_.xml();
    EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), text);
  }
  // Head and line counts as "heads/lines". The demo account holds "3/4", so an unchanged count
  // shows that nothing was written.
  std::string loanTables() {
    return scalar("Select Count(*) From KX_LoanVouch") + "/" + scalar("Select Count(*) From KX_LoanVouch_Sub");
  }
  // Reads one column or SQL expression of a head as text. Booleans come back as "True"/"False" and
  // dates without leading zeros, as the expectations show.
  std::string head(const std::string& column, const std::string& guid) {
    return scalar("Select " + column + " From KX_LoanVouch Where GUID = '" + guid + "'");
  }
  // The head with the highest AutoID. It names the voucher a save just inserted only when that
  // save did insert a new head.
  std::string newGuid() {
    return scalar("Select GUID From KX_LoanVouch Where AutoID = (Select Max(AutoID) From KX_LoanVouch)");
  }
  // Adds a lineless open loan in the home currency at rate 1, with `dblMoney` equal to
  // `dblOldMoney`. `number` serves both as the voucher number and, in braces, as its GUID, so each
  // call needs a fresh number.
  void addOpenLoan(const std::string& person, const std::string& date, const std::string& amount,
                   const std::string& number) {
    connection_.execute(
        "INSERT INTO KX_LoanVouch (GUID, strTypeCode, strVouchID, dtLoanDate, strLoanID, strBill, fltRate, dblMoney, dblOldMoney) VALUES ('{" +
        number + "}', '301', '" + number + "', '" + date + "', '" + person + "', '人民币', 1, " + amount + ", " +
        amount + ")");
  }

  // What the fake approval flow answers; it also records what it was asked (`asked`).
  FlowState flow_;
  // GUIDs the submission was handed, one per submission.
  std::vector<std::string> submitted_;
  // The `dblOldMoney` the submission was handed, to check the derived home amount the flow sees.
  std::vector<std::string> submittedHomeAmounts_;
  const char* duringSubmit_ = nullptr;  // a statement the submission runs
  // What the submission answers.
  bool submitAnswer_ = true;
};

// A new loan: its head keeps the sent number, its total is the lines' own `dblMoney`, and the
// getVouchListID func that follows is filled in.
TEST_F(LoanSaveTest, NewVoucherKeepsAFreeNumberAndTotalsItsLines) {
  const std::string after = "<func name='getVouchListID'><in><strAutoID/><Director>1</Director></in></func>";
  // A cash line of 500 and a bank line that sends a `dblMoney` of 0 and a second amount of 300.
  // The total counts only the 500.
  std::vector<Attributes> lines = {loanCashLine("500"),
                                   {{"strBalanceID", "3"},
                                    {"dblMoney", "0"},
                                    {"dblPreMoney", "300"},
                                    {"strPayBankID", "01"},
                                    {"strBankName", "招商银行"},
                                    {"strBankAcc", "6225'01"},
                                    {"cDefine26", "12.5"},
                                    {"cDefine22", "备注"}}};
  Attributes row = newLoanHead();
  row["dtExpDate"] = "2026-02-20T00:00:00";
  // Quotes and angle brackets are stored as sent, since the save quotes its literals.
  row["strUsed"] = "O'Brien <差旅>";
  // Sent "abc", `cDefine5` is read back as Null below.
  row["cDefine5"] = "abc";
  // Only attribute names that match a column exactly are stored.
  row["cDefine01"] = "not cDefine1";  // names no column
  row["cDefine2"] = "second";
  connection_.beginTrans();
  // On failure the assertion prints the error reply.
  ASSERT_TRUE(save(row, lines, "", after)) << reply_.xml();
  // A successful save leaves no reply of its own.
  EXPECT_EQ(reply_.xml(), "");
  const std::string guid = newGuid();
  EXPECT_EQ(head("strVouchID", guid), "JK2026010009");
  EXPECT_EQ(head("dblMoney", guid), "500");
  // `storeTotals` sets `blnAllBill` to 1 only when the total is 0. Here it is 500.
  EXPECT_EQ(head("blnAllBill", guid), "False");
  EXPECT_EQ(head("blnAudi", guid), "False");
  EXPECT_EQ(head("intOverBud", guid), "-1");
  EXPECT_EQ(head("strUsed", guid), "O'Brien <差旅>");
  // A date stored from "2026-02-20T00:00:00" reads back in this short form.
  EXPECT_EQ(head("dtExpDate", guid), "2026-2-20");
  EXPECT_EQ(head("strBudItemID", guid), "");
  EXPECT_EQ(head("cDefine5 Is Null", guid), "1");
  EXPECT_EQ(head("cDefine1 Is Null", guid), "1");
  EXPECT_EQ(head("cDefine2", guid), "second");
  EXPECT_EQ(scalar("Select Count(*) From KX_LoanVouch_Sub Where MGuid = '" + guid + "'"), "2");
  // The cash line sends no `dblPreMoney` and stores Null, which `IsNull` turns into -1.
  EXPECT_EQ(scalar("Select IsNull(dblPreMoney, -1) From KX_LoanVouch_Sub Where MGuid = '" + guid +
                   "' And strBalanceID = '1'"),
            "-1");
  // The bank line's text columns, including a quote, and its define columns 22 and 26 are stored
  // as sent.
  EXPECT_EQ(
      scalar(
          "Select strBankAcc + '|' + cDefine22 + '|' + Cast(cDefine26 As varchar(10)) From KX_LoanVouch_Sub Where MGuid = '" +
          guid + "' And strBalanceID = '3'"),
      "6225'01|备注|12.5");
  // The following func's `strAutoID` is filled with the new head's AutoID.
  EXPECT_EQ(request_.selectSingleNode("//func[@name='getVouchListID']/in/strAutoID").text(), head("AutoID", guid));
  // `Director` is overwritten: sent as 1, it reads 3.
  EXPECT_EQ(request_.selectSingleNode("//func[@name='getVouchListID']/in/Director").text(), "3");
  // Of the flow, only SetLogin was asked, because the new voucher is not yet in any flow.
  EXPECT_EQ(flow_.asked, std::vector<std::string>{"SetLogin"});  // a new voucher is in no flow
  connection_.rollbackTrans();
}

TEST_F(LoanSaveTest, LinesComeFromTheSavedVouchersOwnBody) {
  // An earlier func of the same request carries lines of its own; they are not this voucher's.
  connection_.beginTrans();
  // The earlier func's rows each carry 9. Read by mistake, they would raise the total from 250 to
  // 268.
  FuncCall c = call(
      "<req><func name='other'><in><body><z:row strBalanceID='1' dblMoney='9'/><z:row "
      "strBalanceID='1' dblMoney='9'/></body></in></func><func name='savevouch'><in><xml><head>" +
      rowXml(newLoanHead()) + "</head><body>" + rowXml(loanCashLine("250")) + "</body></xml></in></func></req>");
  // Points the call at the savevouch func so that the save reads that func's own body.
  c.func = request_.selectSingleNode("//func[@name='savevouch']");
  // A submission that always accepts.
  const VoucherSaveServices services{[](XmlNode) { return true; }};
  ASSERT_TRUE(saveLoanVoucherWith(c, services)) << reply_.xml();
  const std::string guid = newGuid();
  // The total is 250, so only the savevouch body counted.
  EXPECT_EQ(head("dblMoney", guid), "250");
  EXPECT_EQ(scalar("Select Sum(dblMoney) From KX_LoanVouch_Sub Where MGuid = '" + guid + "'"), "250");
  connection_.rollbackTrans();
}

// The head's amount totals the lines' own dblMoney as sent; its home amount converts what they lend,
// a line's dblPreMoney where it stores no dblMoney of its own (a cheque, or a line of 0). A cheque
// keeps its amount as its dblPreMoney, the dblMoney it sends where it sends no dblPreMoney.
TEST_F(LoanSaveTest, HeadTotalAndAllBillFollowTheLines) {
  // Each case gives the lines, the head's total (sent `dblMoney` summed), the home amount at rate
  // 1 (what the lines lend), `blnAllBill`, and the stored line amounts.
  struct Case {
    const char* name;
    std::vector<Attributes> lines;
    const char* total;
    const char* homeAmount;
    const char* allBill;
    const char* lineAmounts;  // dblMoney/dblPreMoney of the lines in order, Null as "-"
  };
  // clang-format off
  const Case cases[] = {
      {"an amount and a second amount", {loanCashLine("500"), {{"strBalanceID", "1"}, {"dblMoney", "0"}, {"dblPreMoney", "300"}}},
       "500", "800", "False", "500/-,0/300"},
      {"only second amounts", {{{"strBalanceID", "1"}, {"dblPreMoney", "300"}}, {{"strBalanceID", "3"}, {"dblPreMoney", "200"}}},
       "0", "500", "True", "-/300,-/200"},
      {"a cheque lends its second amount, whatever amount it sends",
       {{{"strBalanceID", "2"}, {"dblMoney", "700"}, {"dblPreMoney", "650"}, {"strBillID", "ZP001"}}, loanCashLine("100")},
       "800", "750", "False", "-/650,100/-"},
      {"a cheque sending only its dblMoney keeps it as its second amount and lends it",
       {{{"strBalanceID", "2"}, {"dblMoney", "700"}, {"strBillID", "ZP001"}}, loanCashLine("0.1"), loanCashLine("0.2")},
       "700.3", "700.3", "False", "-/700,0.1/-,0.2/-"},
      {"a cheque sending a second amount of 0 lends its dblMoney",
       {{{"strBalanceID", "2"}, {"dblMoney", "400"}, {"dblPreMoney", "0"}, {"strBillID", "ZP001"}}, loanCashLine("100.55")},
       "500.55", "500.55", "False", "-/400,100.55/-"},
      {"a line beside a cash line with an amount of its own lends that amount",
       {{{"strBalanceID", "3"}, {"dblMoney", "200"}, {"dblPreMoney", "900"}}, loanCashLine("100")},
       "300", "300", "False", "200/900,100/-"},
      {"no lines", {}, "0", "0", "True", ""},
  };
  // clang-format on
  const auto shown = [](const Variant& v) { return v.isNull() ? std::string("-") : NullToStr(v); };
  // Each case runs in its own transaction, because newGuid reads the latest head and the rows must
  // not pile up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    ASSERT_TRUE(save(newLoanHead(), c.lines)) << reply_.xml();
    const std::string guid = newGuid();
    EXPECT_EQ(head("dblMoney", guid), c.total);
    EXPECT_EQ(head("dblOldMoney", guid), c.homeAmount);
    EXPECT_EQ(head("blnAllBill", guid), c.allBill);
    std::string amounts;
    // Reads the line amounts in insert order, with Null shown as "-" so that an absent amount
    // differs from 0.
    db::Recordset rs;
    rs.open("Select dblMoney, dblPreMoney From KX_LoanVouch_Sub Where MGuid = '" + guid + "' Order By AutoID",
            connection_, db::adOpenForwardOnly, db::adLockReadOnly);
    for (; !rs.eof(); rs.moveNext()) {
      amounts += (amounts.empty() ? "" : ",") + shown(rs.field(0).value()) + "/" + shown(rs.field(1).value());
    }
    EXPECT_EQ(amounts, c.lineAmounts);
    connection_.rollbackTrans();
  }
}

// Each case breaks one attribute of an otherwise valid head. The expected message is the first
// check to fail, in the order the save checks them.
TEST_F(LoanSaveTest, HeadChecksRefuseInTheirOrder) {
  struct Case {
    const char* attribute;
    const char* value;  // "-": the attribute is left out
    const char* message;
  };
  const Case cases[] = {
      {"strTypeCode", "-", "Z7.Corvane.0011"},
      {"strVouchID", "-", "Z7.Corvane.0211"},
      {"dtLoanDate", "-", "Z7.Corvane.0212"},
      {"dtLoanDate", "2005-13-40", "Z7.Corvane.0213"},
      {"strDepartID", "-", "Z7.Corvane.0214"},
      {"strDepartID", "", "Z7.Corvane.0215"},
      {"strDepartID", "0301' or ''='", "Z7.Corvane.0215"},
      {"strDepartID", "03", "Z7.Corvane.0216"},
      {"strLoanID", "-", "Z7.Corvane.0217"},
      {"strLoanID", "9999", "Z7.Corvane.0218"},
      {"strItemClassID", "99", "Z7.Corvane.0219"},
      {"strItemID", "P2609", "Z7.Corvane.0220"},  // class 01 from the case setup
      {"strBill", "-", "Z7.Corvane.0221"},
      {"strBill", "日元", "Z7.Corvane.0222"},
      {"fltRate", "-", "Z7.Corvane.0223"},
      {"fltRate", "abc", "Z7.Corvane.0224"},
      {"fltRate", "0", "Z7.Corvane.0225"},
      {"fltRate", "-1", "Z7.Corvane.0225"},
      {"dblMoney", "-", "Z7.Corvane.0226"},
      {"dblOldMoney", "-", "Z7.Corvane.0227"},
      {"strPersonID", "-", "Z7.Corvane.0228"},
      {"strPersonID", "nobody", "Z7.Corvane.0229"},
  };
  // One transaction serves all cases because a refused head writes nothing.
  connection_.beginTrans();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
    Attributes row = newLoanHead();
    // The item case needs a valid class ("01") so that the item itself is what fails.
    if (std::string(c.attribute) == "strItemID") row["strItemClassID"] = "01";
    if (std::string(c.value) == "-") {
      row.erase(c.attribute);
    } else {
      row[c.attribute] = c.value;
    }
    expectRefused(row, {loanCashLine()}, msg(c.message));
  }
  // "3/4" is the demo account's count.
  EXPECT_EQ(loanTables(), "3/4");  // the checks come before any write
  connection_.rollbackTrans();
}

// An item is looked up in the table of its class. With no class, nothing is checked, even an item
// that exists nowhere. An empty item passes under any class.
TEST_F(LoanSaveTest, ItemsAreCheckedInTheTableOfTheirClass) {
  struct Case {
    const char* itemClass;
    const char* item;
    bool stored;
  };
  const Case cases[] = {{"", "nothing checked", true}, {"01", "P2601", true}, {"ch", "A001", true},
                        {"ch", "P2601", false},        {"01", "A001", false}, {"01", "", true}};
  // Each case rolls back, so stored cases do not add to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.itemClass) + "/" + c.item);
    connection_.beginTrans();
    Attributes row = newLoanHead();
    row["strItemClassID"] = c.itemClass;
    row["strItemID"] = c.item;
    EXPECT_EQ(save(row, {loanCashLine()}), c.stored) << reply_.xml();
    connection_.rollbackTrans();
  }
}

// Settle style 9 is inserted with `bSSEnd` 0, so `lineStatement` refuses it as not a leaf (0251).
// A style with `bSSEnd` Null would pass.
TEST_F(LoanSaveTest, LineChecksRefuseTheWholeVoucher) {
  connection_.execute("INSERT INTO SettleStyle (cSSCode, cSSName, bSSEnd) VALUES ('9', '其他', 0)");
  struct Case {
    const char* name;
    Attributes line;
    std::string message;
  };
  // Each bad line follows a valid cash line, so the refusal is shown to come from the second line
  // and to refuse the whole voucher.
  const Case cases[] = {
      {"no settle style", {{"dblMoney", "10"}}, msg("Z7.Corvane.0249")},
      {"unknown settle style", {{"strBalanceID", "1' or ''='"}, {"dblMoney", "10"}}, msg("Z7.Corvane.0250")},
      {"settle style that is no leaf", {{"strBalanceID", "9"}, {"dblMoney", "10"}}, msg("Z7.Corvane.0251")},
      {"no amount at all", {{"strBalanceID", "1"}, {"dblMoney", "0"}}, msg("Z7.Corvane.0252")},
      {"an empty second amount", {{"strBalanceID", "1"}, {"dblPreMoney", ""}}, msg("Z7.Corvane.0252")},
      {"a bill settlement without its bill", {{"strBalanceID", "2"}, {"dblMoney", "10"}}, msg("Z7.Corvane.0253")},
      {"an unknown paying bank",
       {{"strBalanceID", "3"}, {"dblMoney", "10"}, {"strPayBankID", "99"}},
       msg("Z7.Corvane.0254")},
  };
  connection_.beginTrans();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused(newLoanHead(), {loanCashLine(), c.line}, c.message);
  }
  connection_.rollbackTrans();
}

TEST_F(LoanSaveTest, LineThatStoresNoRowNamesItsPositionCountedFromZero) {
  // A SQLite trigger that drops, without an error, any insert for a voucher that already holds two
  // lines. The third line's insert stores no row, and the save names its position counted from 0,
  // which is 2.
  db::ConnectionTestAccount::run(
      db::AccountFiles{account_.folder()}.company(),
      "CREATE TRIGGER dropThirdLine BEFORE INSERT ON KX_LoanVouch_Sub WHEN (SELECT Count(*) FROM KX_LoanVouch_Sub WHERE MGuid = NEW.MGuid) = 2 BEGIN SELECT RAISE(IGNORE); END");
  connection_.beginTrans();
  expectRefused(newLoanHead(), {loanCashLine("400"), loanCashLine("300"), loanCashLine("300")},
                msg("Z7.Corvane.0255", "2"));
  connection_.rollbackTrans();
}

// The amount checks apply to the second line. The first line is `loanCashLine()`, which stores
// 1000.
TEST_F(LoanSaveTest, AmountsArePlainWholeCentsAndLinesNeverNegative) {
  struct Case {
    const char* name;
    const char* headMoney;  // the head's dblMoney
    Attributes line;        // the second line; the first is cash of 1000
    std::string message;
  };
  // The message naming the second line counts from 1, unlike the insert failure above.
  const std::string row2 = msg("Z7.Corvane.0732", "2");
  // The place name the total's messages use instead of a line.
  const std::string theHead = msg("Z7.Corvane.0750");
  // clang-format off
  const Case cases[] = {
      {"NaN", "1000", {{"strBalanceID", "1"}, {"dblMoney", "NaN"}}, msg("Z7.Corvane.0730", "dblMoney", row2, "NaN")},
      {"inf", "1000", {{"strBalanceID", "1"}, {"dblMoney", "inf"}}, msg("Z7.Corvane.0730", "dblMoney", row2, "inf")},
      {"hexadecimal", "1000", {{"strBalanceID", "1"}, {"dblMoney", "0x12C"}}, msg("Z7.Corvane.0730", "dblMoney", row2, "0x12C")},
      {"a decimal comma", "1000", {{"strBalanceID", "1"}, {"dblMoney", "300,00"}}, msg("Z7.Corvane.0730", "dblMoney", row2, "300,00")},
      {"full-width digits", "1000", {{"strBalanceID", "1"}, {"dblMoney", "３００"}}, msg("Z7.Corvane.0730", "dblMoney", row2, "３００")},
      {"half a cent", "1000", {{"strBalanceID", "1"}, {"dblMoney", "0.005"}}, msg("Z7.Corvane.0730", "dblMoney", row2, "0.005")},
      {"a negative line", "1000", {{"strBalanceID", "1"}, {"dblMoney", "-4000"}}, msg("Z7.Corvane.0751", "dblMoney", row2, "-4000")},
      {"a negative second amount", "1000", {{"strBalanceID", "1"}, {"dblMoney", "0"}, {"dblPreMoney", "-1"}},
       msg("Z7.Corvane.0751", "dblPreMoney", row2, "-1")},
      {"a second amount that is no number", "1000", {{"strBalanceID", "1"}, {"dblPreMoney", "1e3"}},
       msg("Z7.Corvane.0730", "dblPreMoney", row2, "1e3")},
      {"beyond what the columns keep", "1000", {{"strBalanceID", "1"}, {"dblMoney", "922337203685477.58"}},
       msg("Z7.Corvane.0772", "dblMoney", row2, "922337203685477.58")},
      {"a total beyond what the columns keep", "1000", {{"strBalanceID", "1"}, {"dblMoney", "9999999999999"}},
       msg("Z7.Corvane.0772", "dblMoney", theHead, "10000000000999")},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own transaction because every refusal is followed by a rollback.
    connection_.beginTrans();
    Attributes row = newLoanHead();
    row["dblMoney"] = c.headMoney;
    expectRefused(row, {loanCashLine(), c.line}, c.message);
    connection_.rollbackTrans();
  }

  // A line of 0 that carries a second amount, and amounts written with a sign or a point, stay;
  // the head's amount, which the lines' total replaces, is not read. The home amount counts what
  // the lines lend, the second line's dblPreMoney too.
  connection_.beginTrans();
  Attributes row = newLoanHead();
  // The head's `dblMoney` is not read, because the lines' total replaces it, so NaN here does no
  // harm.
  row["dblMoney"] = "NaN";
  // "+5." and ".50" are plain amounts. The second line sends 0 and carries a second amount, so it
  // passes the check that refuses lines with no amount (0252).
  ASSERT_TRUE(save(row, {{{"strBalanceID", "1"}, {"dblMoney", "+5."}},
                         {{"strBalanceID", "1"}, {"dblMoney", "0"}, {"dblPreMoney", ".50"}}}))
      << reply_.xml();
  const std::string guid = newGuid();
  // The total is 5 (5 + 0). The home amount is 5.5, because the line of 0 lends its `dblPreMoney`
  // of 0.5.
  EXPECT_EQ(head("dblMoney", guid) + "/" + head("dblOldMoney", guid), "5/5.5");
  EXPECT_EQ(scalar("Select Sum(dblPreMoney) From KX_LoanVouch_Sub Where MGuid = '" + guid + "'"), "0.5");
  connection_.rollbackTrans();
}

// The home amount is derived from the lines' total by the currency's rule and rate, whatever
// `dblOldMoney` the client sends. Absurd rates for the home currency are refused (0752).
TEST_F(LoanSaveTest, HomeAmountIsDerivedFromTheLinesByTheCurrencysRule) {
  // A second foreign currency that converts by dividing (its rate 20 is entered for period 1),
  // rounded to 2 decimals.
  connection_.execute(
      "INSERT INTO foreigncurrency (cexch_name, cexch_code, bcal, idec, iotherused) VALUES ('日元', 'JPY', 0, 2, 0)");
  connection_.execute("INSERT INTO exch (cexch_name, itype, iperiod, cdate, nflat) VALUES ('日元', 2, 1, '1', 20)");
  struct Case {
    const char* currency;
    const char* rate;
    std::vector<std::string> lines;
    std::string homeAmount;  // or the refusal
  };
  const Case cases[] = {
      {"人民币", "1", {"300", "200.5"}, "500.5"},
      {"人民币", "1.00", {"300"}, "300"},
      {"美元", "7.1779", {"800", "0.01"}, "5742.39"},  // 800.01 at the rate is 5742.391779
      {"日元", "20", {"1500", "0.1"}, "75.01"},        // 1500.1 divided by the rate is 75.005
      {"人民币", "1000", {"1000"}, msg("Z7.Corvane.0752", "人民币", "1000")},
      {"人民币", "0.5", {"1000"}, msg("Z7.Corvane.0752", "人民币", "0.5")},
  };
  // Option 105 makes the save submit, so the submission records the home amount handed to the
  // flow.
  connection_.execute("UPDATE AccInformation SET cValue = 'true' WHERE cSysID = 'KX' AND cID = '105'");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + " " + c.rate);
    connection_.beginTrans();
    Attributes row = newLoanHead();
    row["strBill"] = c.currency;
    row["fltRate"] = c.rate;
    row["dblOldMoney"] = "1";  // what the client declares is not read
    std::vector<Attributes> lines;
    for (const std::string& amount : c.lines) lines.push_back(loanCashLine(amount));
    submittedHomeAmounts_.clear();
    // An expectation that is not a plain number is the refusal's message text.
    if (c.homeAmount.find_first_not_of("0123456789.") != std::string::npos) {
      expectRefused(row, lines, c.homeAmount);
    } else {
      ASSERT_TRUE(save(row, lines)) << reply_.xml();
      EXPECT_EQ(head("dblOldMoney", newGuid()), c.homeAmount);
      // The flow is handed the derived amount, not the 1 the client declared.
      EXPECT_EQ(submittedHomeAmounts_, std::vector<std::string>{c.homeAmount});  // the approval flow's amount
    }
    connection_.rollbackTrans();
  }
}

// Another currency's rate is the one the account holds for the voucher's date (the day's, else
// its period's), within the currency's tolerance (0.01 for dollars); the message names the
// currency, the date and both rates.
TEST_F(LoanSaveTest, RateIsTheAccountsForTheVouchersDate) {
  // For a foreign currency, the rate sent must lie within the currency's tolerance of the
  // account's rate for the voucher's date: the day's rate first, else the period's. With period
  // rates switched on, only the period's rate counts. Rates of 0, Null or below 0 hold no rate,
  // and a negative or Null tolerance allows no difference.
  struct Case {
    const char* name;
    const char* setup;  // empty for none
    const char* currency;
    const char* date;
    const char* rate;
    std::string refusal;  // empty: stored
  };
  // Switches the account to period rates, under which the day's rate is ignored.
  const std::string periodRates = "UPDATE AccInformation SET cValue='true' WHERE cSysID='AA' AND cName='iXchgRateStl'";
  // clang-format off
  const Case cases[] = {
      {"the day's rate", "", "美元", "2026-01-06T00:00:00", "7.1805", ""},
      {"within the tolerance of the day's rate", "", "美元", "2026-01-06", "7.1905", ""},
      {"beyond it", "", "美元", "2026-01-06", "7.1906", msg("Z7.Corvane.0771", "美元", "2026-1-6", "7.1906", "7.1805")},
      {"a rate far below", "", "美元", "2026-01-06", "0.000001", msg("Z7.Corvane.0771", "美元", "2026-1-6", "0.000001", "7.1805")},
      {"a rate written otherwise", "", "美元", "2026-01-06", "71.805e-1", ""},
      {"no day's rate: the period's, at the edge of the tolerance", "", "美元", "2026-03-15", "7.18", ""},
      {"beyond the period's", "", "美元", "2026-03-15", "7.1799", msg("Z7.Corvane.0771", "美元", "2026-3-15", "7.1799", "7.19")},
      {"period rates: the day's rate is not the account's", periodRates.c_str(), "美元", "2026-01-06", "7.1905",
       msg("Z7.Corvane.0771", "美元", "2026-1-6", "7.1905", "7.18")},
      {"a date in no period of the login year", "", "美元", "2025-12-31", "7.18", msg("Z7.Corvane.0770", "美元", "2025-12-31")},
      {"no rate for the period", "DELETE FROM exch WHERE iperiod = 3", "美元", "2026-03-15", "7.19",
       msg("Z7.Corvane.0770", "美元", "2026-3-15")},
      {"a tolerance of none", "UPDATE foreigncurrency SET nerror = NULL WHERE cexch_name = '美元'", "美元", "2026-01-06", "7.1806",
       msg("Z7.Corvane.0771", "美元", "2026-1-6", "7.1806", "7.1805")},
      {"a currency without rates", "INSERT INTO foreigncurrency (cexch_name, bcal, iotherused) VALUES ('欧元', 1, 0)", "欧元",
       "2026-01-06", "7.9", msg("Z7.Corvane.0770", "欧元", "2026-1-6")},
      {"the home currency takes 1 and no rate of the account", "", "人民币", "2025-12-31", "1", ""},
      {"a day's rate of 0 holds none: the period's", "UPDATE exch SET nflat = 0 WHERE cdate = '2026.01.06'", "美元",
       "2026-01-06", "0.005", msg("Z7.Corvane.0771", "美元", "2026-1-6", "0.005", "7.18")},
      {"a day's rate of Null holds none: the period's", "UPDATE exch SET nflat = NULL WHERE cdate = '2026.01.06'",
       "美元", "2026-01-06", "7.18", ""},
      {"a day's rate below 0 holds none: the period's", "UPDATE exch SET nflat = -7.18 WHERE cdate = '2026.01.06'",
       "美元", "2026-01-06", "7.18", ""},
      {"a period's rate of 0 without a day's: no rate", "UPDATE exch SET nflat = 0 WHERE iperiod = 3", "美元",
       "2026-03-15", "0.005", msg("Z7.Corvane.0770", "美元", "2026-3-15")},
      {"a day's rate of 0 and a period's of Null: no rate",
       "UPDATE exch SET nflat = CASE itype WHEN 1 THEN 0 ELSE NULL END WHERE iperiod = 1", "美元", "2026-01-06",
       "0.005", msg("Z7.Corvane.0770", "美元", "2026-1-6")},
      {"period rates: a period's rate of 0 is none",
       "UPDATE AccInformation SET cValue='true' WHERE cSysID='AA' AND cName='iXchgRateStl'; UPDATE exch SET nflat = 0 WHERE itype = 2 AND iperiod = 1", "美元", "2026-01-06", "0.005",
       msg("Z7.Corvane.0770", "美元", "2026-1-6")},
      {"a tolerance below 0 is none", "UPDATE foreigncurrency SET nerror = -0.5 WHERE cexch_name = '美元'", "美元",
       "2026-01-06", "7.1806", msg("Z7.Corvane.0771", "美元", "2026-1-6", "7.1806", "7.1805")},
      {"a tolerance below 0 takes the account's rate", "UPDATE foreigncurrency SET nerror = -0.5 WHERE cexch_name = '美元'",
       "美元", "2026-01-06", "7.1805", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    // An empty setup runs nothing.
    if (*c.setup != '\0') connection_.execute(c.setup);
    Attributes row = newLoanHead();
    row["strBill"] = c.currency;
    row["dtLoanDate"] = c.date;
    row["fltRate"] = c.rate;
    if (c.refusal.empty()) {
      EXPECT_TRUE(save(row, {loanCashLine("100")})) << reply_.xml();
    } else {
      expectRefused(row, {loanCashLine("100")}, c.refusal);
    }
    connection_.rollbackTrans();
  }
}

// A budget item needs its ports paired with values.
TEST_F(LoanSaveTest, BudgetItemNeedsItsPortsInPairs) {
  struct Case {
    Attributes budget;
    const char* message;  // empty: stored
    const char* stored;   // strBudItemID|strPort1|strPort1Value|strPort3Value as stored
  };
  // With no budget item nothing is checked, and the ports sent are not stored either ("|||").
  const Case cases[] = {
      {{{"strBudItemID", ""}, {"strPort1", "部门"}}, "", "|||"},
      {{{"strBudItemID", "B01"}, {"strPort1", "部门"}}, "Z7.Corvane.0240", ""},
      {{{"strBudItemID", "B01"}, {"strPort1", "部门"}, {"strPort1Value", "0301"}, {"strPort2Value", "P2601"}},
       "Z7.Corvane.0241",
       ""},
      {{{"strBudItemID", "B01"}, {"strPort3", "项目"}}, "Z7.Corvane.0331", ""},
      {{{"strBudItemID", "B01"}, {"strPort1", ""}, {"strPort1Value", ""}}, "Z7.Corvane.0242", ""},
      {{{"strBudItemID", "B01"},
        {"strPort1", "部门"},
        {"strPort1Value", "0301"},
        {"strPort3", "项目"},
        {"strPort3Value", "P2601"}},
       "",
       "B01|部门|0301|P2601"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget.at("strBudItemID") + "/" + std::to_string(c.budget.size()));
    connection_.beginTrans();
    Attributes row = newLoanHead();
    // `insert` adds only keys the head lacks. It does not overwrite keys the head already holds.
    row.insert(c.budget.begin(), c.budget.end());
    // An empty message means the case is stored.
    if (*c.message) {
      expectRefused(row, {loanCashLine()}, msg(c.message));
    } else {
      ASSERT_TRUE(save(row, {loanCashLine()})) << reply_.xml();
      EXPECT_EQ(
          head(
              "IsNull(strBudItemID,'') + '|' + IsNull(strPort1,'') + '|' + IsNull(strPort1Value,'') + '|' + IsNull(strPort3Value,'')",
              newGuid()),
          c.stored);
    }
    connection_.rollbackTrans();
  }
}

// The borrower 0005 has hard limits of 30 days, 2 loans and 8000. The voucher's own lines count
// what they lend, in the home currency.
TEST_F(LoanSaveTest, HardLoanLimitsOfTheBorrower) {
  // 0005: 30 days, 2 loans, 8000, all hard; his loan 1 of 5000 is open since 2026-01-06.
  struct Case {
    const char* name;
    const char* setup;
    std::string date;
    std::string amount;
    const char* guid;       // the voucher edited; empty: a new one
    std::string message;    // empty: stored
    std::string headExtra;  // attributes of the head element
  };
  const Case cases[] = {
      {"an open loan 40 days old", "UPDATE KX_LoanVouch SET dtLoanDate = '2025-12-11' WHERE AutoID = 1", "2026-01-20",
       "100", "", msg("Z7.Corvane.0231", "30", "40"), ""},
      {"no other open loan, the voucher itself 31 days old", "UPDATE KX_LoanVouch SET blnSettle = 1 WHERE AutoID = 1",
       "2025-12-20T00:00:00", "100", "", msg("Z7.Corvane.0231", "30", ""), ""},
      {"a third open loan", "count", "2026-01-20", "100", "", msg("Z7.Corvane.0232", "2", "2"), ""},
      {"amount up to the limit",
       "UPDATE KX_PersonCtrl SET intMoney = 1000 WHERE strPersonCode = '0005';UPDATE KX_LoanVouch SET dblReturn = 4100 WHERE AutoID = 1",
       "2026-01-20", "100", "", "", ""},
      {"amount over the limit",
       "UPDATE KX_PersonCtrl SET intMoney = 1000 WHERE strPersonCode = '0005';UPDATE KX_LoanVouch SET dblReturn = 4100 WHERE AutoID = 1",
       "2026-01-20", "100.01", "", msg("Z7.Corvane.0234", "1000", "900.00"), ""},
      // Sums a double gets wrong: 0.1 + 0.2 is 0.3 and 999999999.99 + 0.07 is 1000000000.06, within the limit.
      {"owed 0.1, the voucher 0.2, the limit 0.3",
       "UPDATE KX_PersonCtrl SET intMoney = 0.3 WHERE strPersonCode = '0005';UPDATE KX_LoanVouch SET dblMoney = 0.1, dblReturn = 0, fltRate = 1 WHERE AutoID = 1;UPDATE KX_LoanVouch_Sub SET dblMoney = CASE strBalanceID WHEN '1' THEN 0.1 ELSE 0 END WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}'",
       "2026-01-20", "0.2", "", "", ""},
      {"owed 999999999.99, the voucher 0.07, the limit 1000000000.06",
       "UPDATE KX_PersonCtrl SET intMoney = 1000000000.06 WHERE strPersonCode = '0005';UPDATE KX_LoanVouch SET dblMoney = 999999999.99, dblReturn = 0, fltRate = 1 WHERE AutoID = 1;UPDATE KX_LoanVouch_Sub SET dblMoney = CASE strBalanceID WHEN '1' THEN 999999999.99 ELSE 0 END WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}'",
       "2026-01-20", "0.07", "", "", ""},
      {"owed 999999999.99, the voucher 0.08, the limit 1000000000.06",
       "UPDATE KX_PersonCtrl SET intMoney = 1000000000.06 WHERE strPersonCode = '0005';UPDATE KX_LoanVouch SET dblMoney = 999999999.99, dblReturn = 0, fltRate = 1 WHERE AutoID = 1;UPDATE KX_LoanVouch_Sub SET dblMoney = CASE strBalanceID WHEN '1' THEN 999999999.99 ELSE 0 END WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}'",
       "2026-01-20", "0.08", "", msg("Z7.Corvane.0234", "1000000000.06", "999999999.99"), ""},
      // Paid by cheque, the bank line stores no amount of its own: it owes the cheque's.
      {"a line paid by cheque owes what it lent",
       "UPDATE KX_PersonCtrl SET intMoney = 8000 WHERE strPersonCode = '0005';UPDATE KX_LoanVouch SET dblMoney = 3000 WHERE AutoID = 1;UPDATE KX_LoanVouch_Sub SET dblMoney = NULL, dblPreMoney = 2000, strBalanceID = '2' WHERE strBalanceID = '3' AND MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}'",
       "2026-01-20", "3000.01", "", msg("Z7.Corvane.0234", "8000", "5000.00"), ""},
      {"a loan of 50000 declared as 1 in the home currency", "", "2026-01-20", "50000", "",
       msg("Z7.Corvane.0234", "8000", "5000.00"), ""},
      {"prompting limits never refuse",
       "UPDATE KX_PersonCtrl SET strDayCtrType = '0', strNumCtrType = '2', strMonCtrType = '0' WHERE strPersonCode = '0005'",
       "2025-01-01", "99999", "", "", ""},
      {"an opening-balance loan is never limited", "", "2025-01-01", "99999", "", "", " blnBegin='1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    // The sentinel "count" calls `addOpenLoan` instead of running SQL.
    if (std::string(c.setup) == "count") {
      addOpenLoan("0005", "2026-01-15", "100", "JK-OPEN-1");
    } else if (*c.setup) {
      connection_.execute(c.setup);
    }
    Attributes row = newLoanHead();
    row["strLoanID"] = "0005";
    row["dtLoanDate"] = c.date;
    if (c.message.empty()) {
      EXPECT_TRUE(save(row, {loanCashLine(c.amount)}, c.headExtra)) << reply_.xml();
      connection_.rollbackTrans();
    } else {
      expectRefused(row, {loanCashLine(c.amount)}, c.message, c.headExtra);
      connection_.rollbackTrans();
    }
  }
  // The limit reads the loan in the home currency: 400 dollars at 7.18 are 2872.
  for (const auto& [amount, refused] : {std::pair{"400", true}, std::pair{"399.99", false}}) {
    SCOPED_TRACE(amount);
    connection_.beginTrans();
    connection_.execute("UPDATE KX_PersonCtrl SET intMoney = 7871.99 WHERE strPersonCode = '0005'");
    Attributes row = newLoanHead();
    row["strLoanID"] = "0005";
    row["strBill"] = "美元";
    row["fltRate"] = "7.18";
    if (refused) {
      expectRefused(row, {loanCashLine(amount)}, msg("Z7.Corvane.0234", "7871.99", "5000.00"));
    } else {
      EXPECT_TRUE(save(row, {loanCashLine(amount)})) << reply_.xml();
    }
    connection_.rollbackTrans();
  }
  // The voucher's own lines count what they lend: a cheque its dblPreMoney, whatever dblMoney it
  // sends, or its dblMoney when it sends no dblPreMoney, and a line of 0 its dblPreMoney.
  const auto cheque = [](const char* money, const char* preMoney) {
    return Attributes{{"strBalanceID", "2"}, {"dblMoney", money}, {"dblPreMoney", preMoney}, {"strBillID", "ZP001"}};
  };
  // Against the limit of 8000 with 5000 owed, each voucher may lend up to 3000.
  struct OwnLines {
    const char* name;
    std::vector<Attributes> lines;
    bool refused;
  };
  // clang-format off
  const OwnLines ownLines[] = {
      {"a cheque beyond the limit", {cheque("", "3000.01")}, true},
      {"a cheque up to the limit", {cheque("", "3000")}, false},
      {"a cheque sending a small dblMoney", {cheque("1", "3000.01")}, true},
      {"a cheque sending a large dblMoney", {cheque("3000.01", "3000")}, false},
      {"a cheque sending only its dblMoney beyond the limit", {cheque("3000.01", "")}, true},
      {"a cheque sending only its dblMoney up to the limit", {cheque("3000", "")}, false},
      {"a line of 0 beside cash", {loanCashLine("0.01"), {{"strBalanceID", "1"}, {"dblMoney", "0"}, {"dblPreMoney", "3000"}}}, true},
  };
  // clang-format on
  for (const OwnLines& c : ownLines) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    connection_.execute("UPDATE KX_PersonCtrl SET blnNumber = 0 WHERE strPersonCode = '0005'");
    Attributes row = newLoanHead();
    row["strLoanID"] = "0005";
    if (c.refused) {
      expectRefused(row, c.lines, msg("Z7.Corvane.0234", "8000", "5000.00"));
    } else {
      EXPECT_TRUE(save(row, c.lines)) << reply_.xml();
    }
    connection_.rollbackTrans();
  }
  // Editing one of two open loans does not count it twice.
  connection_.beginTrans();
  // A second open loan makes loan 1 one of two. Counted again while it is edited, it would break
  // the limit of 2.
  addOpenLoan("0005", "2026-01-15", "100", "JK-OPEN-1");
  // Takes back loan 1's approval so that `guardStored` lets it be saved again.
  connection_.execute(
      "UPDATE KX_LoanVouch SET strAuditorID = NULL, blnAudi = 0, strDepartID = '0301' WHERE AutoID = 1");
  Attributes row = newLoanHead();
  row["GUID"] = kLoan1;
  // The row version is read as money, the form the save compares to the stored one.
  row["ts"] = head("Cast(ts As money)", kLoan1);
  row["strLoanID"] = "0005";
  row["strVouchID"] = "JK2026010001";
  // The open loans are read without the GUID being saved, so loan 1 is not counted twice.
  EXPECT_TRUE(save(row, {loanCashLine()})) << reply_.xml();
  connection_.rollbackTrans();
}

// The head row of a stored demo loan as its form would send it back.
Attributes storedHead(VoucherTestAccount& account, const std::string& guid, const std::string& number,
                      const std::string& person, const std::string& department) {
  Attributes row = newLoanHead();
  row["GUID"] = guid;
  // The current row version, so a save made at once is not stale.
  row["ts"] = account.scalar("Select Cast(ts As money) From KX_LoanVouch Where GUID = '" + guid + "'");
  row["strVouchID"] = number;
  row["strLoanID"] = person;
  row["strDepartID"] = department;
  return row;
}

// A stored loan is saved again only in the states `guardStored` lets through. A save that succeeds
// replaces the lines, totals them, clears the budget pass, and submits when the module submits on
// save.
TEST_F(LoanSaveTest, StoredVoucherChangesOnlyInTheStatesItsGuardsAllow) {
  struct Case {
    const char* name;
    const char* setup;
    bool submitOnSave;
    const char* guid;
    const char* message;  // empty: stored
    const char* blnAudi;  // after a successful save
    bool submits;
  };
  const Case cases[] = {
      {"saved", "", false, kLoan2, "", "False", false},
      {"saved, submit on save", "", true, kLoan2, "", "True", true},
      {"submitted", "UPDATE KX_LoanVouch SET blnAudi = 1 WHERE AutoID = 2", false, kLoan2, "Z7.Corvane.0246", "",
       false},
      {"submitted, submit on save", "UPDATE KX_LoanVouch SET blnAudi = 1 WHERE AutoID = 2", true, kLoan2, "", "True",
       true},
      {"approved", "", false, kLoan1, "Z7.Corvane.0246", "", false},
      {"approved, submit on save", "", true, kLoan1, "Z7.Corvane.0245", "", false},
      {"budget passed", "UPDATE KX_LoanVouch SET intBudPass = 1 WHERE AutoID = 2", true, kLoan2, "Z7.Corvane.0244", "",
       false},
      {"approved opening loan", "", false, kLoan3, "", "True", false},
      {"opening loan with a written-off line",
       "INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE) SELECT '{7C2E9B40-1D3F-4E6A-8B02-000000000004}', GUID, 10 FROM KX_LoanVouch_Sub WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000003}'",
       false, kLoan3, "Z7.Corvane.0247", "", false},
      {"opening loan with a line sent to the bank",
       "UPDATE KX_LoanVouch_Sub SET strPayID = '周建国' WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000003}'", false,
       kLoan3, "Z7.Corvane.0753", "", false},
      {"opening loan with a line the bank confirmed",
       "UPDATE KX_LoanVouch_Sub SET blnNetOK = 1 WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000003}'", false, kLoan3,
       "Z7.Corvane.0753", "", false},
      {"opening loan whose payment was taken back",
       "UPDATE KX_LoanVouch_Sub SET strPayID = '', blnNetOK = 0 WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000003}'",
       false, kLoan3, "", "True", false},
      {"submitted loan with a line at the bank, submit on save",
       "UPDATE KX_LoanVouch SET blnAudi = 1 WHERE AutoID = 2;UPDATE KX_LoanVouch_Sub SET strPayID = '周建国' WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000002}'",
       true, kLoan2, "Z7.Corvane.0753", "", false},
      {"saved loan with a written-off line",
       "INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE) SELECT '{7C2E9B40-1D3F-4E6A-8B02-000000000004}', GUID, 10 FROM KX_LoanVouch_Sub WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000002}'",
       false, kLoan2, "Z7.Corvane.0256", "", false},
      {"changed since it was read", "stale", false, kLoan2, "Z7.Corvane.0248", "", false},
      {"gone",
       "DELETE FROM KX_LoanVouch_Sub WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000002}';DELETE FROM KX_LoanVouch WHERE AutoID = 2",
       false, kLoan2, "Z7.Corvane.0243", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only loan 3 is an opening loan, and its head is sent with `blnBegin='1'`.
    const bool opening = std::string(c.guid) == kLoan3;
    const std::string number = opening                         ? "JK2026010003"
                               : std::string(c.guid) == kLoan1 ? "JK2026010001"
                                                               : "JK2026010002";
    connection_.beginTrans();
    // Option 105 decides whether the save submits, which is `request.submitOnSave` in the guards.
    connection_.execute(std::string("UPDATE AccInformation SET cValue = '") + (c.submitOnSave ? "TRUE" : "False") +
                        "' WHERE cSysID = 'KX' AND cID = '105'");
    // A stale case changes the head only after `storedHead` has read its row version, so the row
    // version sent no longer matches (0248).
    const bool stale = std::string(c.setup) == "stale";
    if (*c.setup && !stale) connection_.execute(c.setup);
    const Attributes row = storedHead(*this, c.guid, number, opening ? "0002" : "0009", opening ? "01" : "04");
    if (stale) connection_.execute("UPDATE KX_LoanVouch SET strUsed = 'x' WHERE AutoID = 2");
    submitted_.clear();
    const std::string headAttributes = opening ? " blnBegin='1'" : "";
    if (*c.message) {
      EXPECT_FALSE(save(row, {loanCashLine("300"), loanCashLine("200")}, headAttributes));
      EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), msg(c.message)) << reply_.xml();
    } else {
      ASSERT_TRUE(save(row, {loanCashLine("300"), loanCashLine("200")}, headAttributes)) << reply_.xml();
      EXPECT_EQ(head("blnAudi", c.guid), c.blnAudi);
      EXPECT_EQ(head("dblMoney", c.guid), "500");
      // A successful save clears the budget pass.
      EXPECT_EQ(head("intBudPass", c.guid), "0");
      // The stored head takes the purpose sent by `newLoanHead` in place of its own.
      EXPECT_EQ(head("strUsed", c.guid), "客户拜访借款");
      EXPECT_EQ(scalar(std::string("Select Count(*) From KX_LoanVouch_Sub Where MGuid = '") + c.guid + "'"), "2");
      EXPECT_EQ(submitted_, c.submits ? std::vector<std::string>{c.guid} : std::vector<std::string>{});
      if (opening) {
        // An opening loan is approved by the saving user, who is also recorded as its maker.
        EXPECT_EQ(head("strAuditorID + '/' + strMakerID", c.guid), login_->UserName() + "/" + login_->UserName());
      }
    }
    connection_.rollbackTrans();
  }
}

// A row version that is not a number matches no stored version. It answers the stale message and
// leaves the head untouched, with its purpose unchanged.
TEST_F(LoanSaveTest, RowVersionThatIsNoNumberNamesNoVoucher) {
  for (const char* ts : {"0 Or 1=1", "", "1e3"}) {
    SCOPED_TRACE(ts);
    connection_.beginTrans();
    Attributes row = storedHead(*this, kLoan2, "JK2026010002", "0009", "04");
    row["ts"] = ts;
    EXPECT_FALSE(save(row, {loanCashLine()}));
    EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), msg("Z7.Corvane.0248")) << reply_.xml();
    EXPECT_EQ(head("strUsed", kLoan2), "样机采购备用金");
    connection_.rollbackTrans();
  }
}

// Even with submit on save switched on, an opening loan is not submitted. `storeTotals` marks it
// approved, with the saving user as auditor and maker.
TEST_F(LoanSaveTest, OpeningLoanIsApprovedByItsMakerAtOnceAndNeverSubmitted) {
  connection_.beginTrans();
  connection_.execute("UPDATE AccInformation SET cValue = 'true' WHERE cSysID = 'KX' AND cID = '105'");
  Attributes opening = newLoanHead();
  opening["strVouchID"] = "JK2026010010";
  ASSERT_TRUE(save(opening, {loanCashLine()}, " blnBegin='1'")) << reply_.xml();
  EXPECT_EQ(submitted_, std::vector<std::string>{});
  EXPECT_EQ(head("Cast(blnAudi As varchar(1)) + '/' + strAuditorID + '/' + strMakerID", newGuid()),
            "1/" + login_->UserName() + "/" + login_->UserName());
  connection_.rollbackTrans();
}

TEST_F(LoanSaveTest, VoucherGoneAfterTheSaveIsAFailure) {
  connection_.beginTrans();
  connection_.execute("UPDATE AccInformation SET cValue = 'true' WHERE cSysID = 'KX' AND cID = '105'");
  // The submission deletes the just-saved voucher, so the save cannot find it afterwards.
  duringSubmit_ =
      "DELETE FROM KX_LoanVouch_Sub WHERE MGuid IN (SELECT GUID FROM KX_LoanVouch WHERE strVouchID = 'JK2026010009');DELETE FROM KX_LoanVouch WHERE strVouchID = 'JK2026010009'";
  EXPECT_FALSE(
      save(newLoanHead(), {loanCashLine()}, "", "<func name='getVouchListID'><in><strAutoID/><Director/></in></func>"));
  // A voucher gone after the save answers the stale message, and the list func's Director is left
  // as sent (empty).
  EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), msg("Z7.Corvane.0248")) << reply_.xml();
  EXPECT_EQ(request_.selectSingleNode("//func[@name='getVouchListID']/in/Director").text(), "");
  connection_.rollbackTrans();
}

// Only an overflow raised by the database answers the overflow id and message 0377. A flow refusal
// whose words mention an overflow stays an ordinary refusal (9000, 0196) quoting those words.
TEST_F(LoanSaveTest, OnlyADatabaseOverflowAnswersTheOverflowMessage) {
  struct Case {
    const char* name;
    const char* duringSubmit;  // a statement the submission on save runs; null: no submission
    const char* flowReason;    // the approval flow refuses the change in these words; empty: it allows it
    std::string id;
    std::string text;
  };
  // The overflow id joins the save's error prefix with the database overflow number.
  const std::string overflowId = "Corvane:CLoan:SaveVouch:" + std::to_string(errnum::kDbOverflow);
  const Case cases[] = {
      {"an amount beyond the money column", "UPDATE KX_LoanVouch SET dblOldMoney = 9999999999999999 WHERE AutoID = 2",
       "", overflowId, msg("Z7.Corvane.0377")},
      {"a refusal whose words name an overflow", nullptr, "Arithmetic overflow error", "Corvane:CLoan:SaveVouch:9000",
       msg("Z7.Corvane.0196", "Arithmetic overflow error")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-empty reason makes the fake flow refuse the change, with that reason as its words.
    flow_ = FlowState{*c.flowReason != '\0', false, c.flowReason, {}};
    connection_.beginTrans();
    // Submission, and so the statement that overflows the column, runs only with option 105
    // switched on.
    if (c.duringSubmit) {
      connection_.execute("UPDATE AccInformation SET cValue = 'true' WHERE cSysID = 'KX' AND cID = '105'");
    }
    duringSubmit_ = c.duringSubmit;
    const Attributes row = storedHead(*this, kLoan2, "JK2026010002", "0009", "04");
    EXPECT_FALSE(save(row, {loanCashLine()}));
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), c.id) << reply_.xml();
    EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), c.text);
    connection_.rollbackTrans();
  }
}

// Broken requests end in an error reply, whose id tells the cause: 9000 for a message, 13 for a
// type mismatch, 91 for a missing attribute or element.
TEST_F(LoanSaveTest, BrokenRequestsEndInTheErrorReply) {
  struct Case {
    const char* name;
    const char* setup;
    const char* headAttributes;
    const char* removed;  // head attribute left out
    const char* after;
    std::string id;
    std::string text;
  };
  const Case cases[] = {
      {"no option 105", "DELETE FROM AccInformation WHERE cSysID = 'KX' AND cID = '105'", "", "", "",
       "Corvane:CLoan:SaveVouch:9000", msg("Z7.Corvane.0210")},
      {"an opening flag that is no number", "", " blnBegin='x'", "", "", "Corvane:CLoan:SaveVouch:13", ""},
      {"an opening flag that is no whole number", "", " blnBegin='1.0'", "", "", "Corvane:CLoan:SaveVouch:13", ""},
      {"no purpose", "", "", "strUsed", "", "Corvane:CLoan:SaveVouch:91", ""},
      {"a list func without Director", "", "", "", "<func name='getVouchListID'><in><strAutoID/></in></func>",
       "Corvane:CLoan:SaveVouch:91", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    if (*c.setup) connection_.execute(c.setup);
    Attributes row = newLoanHead();
    // An empty name erases nothing, since no attribute is named "".
    row.erase(c.removed);
    EXPECT_FALSE(save(row, {loanCashLine()}, c.headAttributes, c.after));
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), c.id) << reply_.xml();
    if (!c.text.empty()) {
      EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), c.text);
    }
    connection_.rollbackTrans();
  }
}

// The save as the class serves it: with the host's approval flow.
using LoanSaveEntryTest = VoucherTestAccount;

// Through the class entry, the host's approval flow and InitAudit submit the new loan when option
// 105 is on: the head becomes `blnAudi` 1 and a flow instance records bill type 45 with the
// voucher number.
TEST_F(LoanSaveEntryTest, SaveSubmitsThroughTheApprovalFlowWhenTheModuleSubmitsOnSave) {
  connection_.beginTrans();
  connection_.execute("UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'KX' AND cID = '105'");
  FuncCall c = call(
      "<req><func name='savevouch'><in><xml><head><z:row GUID='' strTypeCode='301' strVouchID='JK2026010009' "
      "dtLoanDate='2026-01-20T00:00:00' strDepartID='0301' strLoanID='0006' strBill='人民币' fltRate='1' "
      "dblMoney='800' dblOldMoney='800' strUsed='参展借款' strPersonID='周建国'/></head><body><z:row "
      "strBalanceID='1' dblMoney='800'/></body></xml></in></func></req>");
  // A default `CLoan` is enough, since the entry only calls its InitAudit.
  CLoan loan;
  ASSERT_TRUE(saveLoanVoucher(loan, c)) << reply_.xml();
  const std::string guid = scalar("Select GUID From KX_LoanVouch Where strVouchID = 'JK2026010009'");
  EXPECT_EQ(scalar("Select Cast(blnAudi As int) From KX_LoanVouch Where GUID = '" + guid + "'"), "1");
  EXPECT_EQ(scalar("Select cBillType + '/' + cBillCode From ApprovalFlowInstances Where cBillGUID = '" + guid + "'"),
            "45/JK2026010009");
  connection_.rollbackTrans();
}

}  // namespace
}  // namespace corvane

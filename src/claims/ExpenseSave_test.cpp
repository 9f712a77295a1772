/*
 * Tests the expense-claim save by calling saveExpenseVoucherWith on a fixture claim and checking
 * the reply, the stored KX_ExpenVouch head and KX_ExpenVouch_Sub lines, the approval-flow calls
 * and the submissions. The save helper builds the savevouch request from attribute maps and passes
 * a submit service that records each submitted row and answers with submitAnswer_. Tests that
 * write more than one claim use Rollback for each case, or give each claim its own number, so
 * cases do not see each other's rows. Refusals are checked through the error id and text that the
 * save leaves in reply_.
 */
#include "claims/ExpenseSave.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "claims/CExpense.h"
#include "host/ApprovalFlow.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/AccountFiles.h"
#include "request/Messages.h"
#include "request/Values.h"
#include "support/ConnectionTestAccount.h"
#include "support/DemoVoucherRows.h"
#include "support/VoucherTestAccount.h"

namespace corvane {
namespace {

// The GUID of the demo claim that is saved but not submitted; storedHead and the state-guard cases
// edit this row in place.
constexpr const char* kSavedClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000004}";  // demo: expense, saved, 04/0009

// The head of the demo claim that is saved and not submitted, as its form read it.
Attributes storedHead(const std::string& ts) {
  // The head starts from the new-claim template and takes the stored claim's GUID, number,
  // claimant and operator, so the save treats it as a change to a stored claim. The row version
  // comes from the caller, which lets a case send a stale or non-numeric one.
  Attributes row = newClaimHead();
  row["GUID"] = kSavedClaim;
  row["ts"] = ts;
  row["strVouchID"] = "BX2026010002";
  row["strLoanID"] = "0009";
  row["strPersonID"] = "李晓燕";
  return row;
}

// What the save does alike for claims and loans is tested once for both kinds in tests/VoucherSave_test.cpp.
class ExpenseSaveTest : public VoucherTestAccount {
 protected:
  ExpenseSaveTest() {
    // Each flow the host creates shares flow_, so a test can read flow_.asked to see which
    // questions the save put to the approval flow.
    host_.approvalFlows = [this] { return std::make_unique<FakeFlow>(flow_); };
  }

  // Undoes a test's or a case's writes, as the request's rollback would.
  struct Rollback {
    // Opens a transaction on construction and rolls it back on destruction. A Rollback declared
    // inside a loop body therefore undoes that case's setup and save before the next case runs.
    explicit Rollback(db::Connection& connection) : connection_(connection) { connection_.beginTrans(); }
    ~Rollback() { connection_.rollbackTrans(); }
    Rollback(const Rollback&) = delete;
    Rollback& operator=(const Rollback&) = delete;
    db::Connection& connection_;
  };

  // Saves the claim; `after` follows the save's func.
  bool save(const Attributes& head, const std::vector<Attributes>& lines, const std::string& after = "") {
    // Each line becomes a row inside <body>, and the head row goes inside <head>. The optional
    // `after` text is added as a further func in the same request, so the save can fill in that
    // func's inputs.
    std::string body;
    for (const Attributes& line : lines) body += rowXml(line);
    FuncCall c = call("<req><func name='savevouch'><in><xml><head>" + rowXml(head) + "</head><body>" + body +
                      "</body></xml></in></func>" + after + "</req>");
    // The submit service records the submitted row's GUID, number and home amount, and answers
    // with submitAnswer_. A test can therefore make the submission fail without a real flow.
    const VoucherSaveServices services{[this](XmlNode row) {
      submitted_.push_back(row.attribute("GUID") + " " + row.attribute("strVouchID"));
      submittedHomeAmounts_.push_back(row.attribute("dblOldMoney"));
      return submitAnswer_;
    }};
    return saveExpenseVoucherWith(claim_, c, services);
  }
  // The save fails with the message `text`.
  void expectRefused(const Attributes& head, const std::vector<Attributes>& lines, const std::string& text) {
    EXPECT_FALSE(save(head, lines));
    // Check refusals use the fixed id suffix 9000. The text must equal the resolved message
    // exactly, so the case also shows which check fired first.
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CExpense:SaveVouch:9000") << reply_.xml();
    EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), text);
  }
  std::string head(const std::string& column, const std::string& guid) {
    // The column is an SQL expression, so callers can join several columns with '|' or wrap them
    // in IsNull and Cast to get one comparable string.
    return scalar("Select " + column + " From KX_ExpenVouch Where GUID = '" + guid + "'");
  }
  std::string newGuid() {
    // The row with the highest AutoID counts as the most recently inserted claim, which is how the
    // tests find a new claim's GUID.
    return scalar("Select GUID From KX_ExpenVouch Where AutoID = (Select Max(AutoID) From KX_ExpenVouch)");
  }
  // Casting ts as money turns the row version into numeric text that can be sent back as the
  // head's ts.
  std::string storedTs() { return head("Cast(ts As money)", kSavedClaim); }
  std::string claimRows() {
    // Gives head and line counts as "heads/lines"; a refused save must leave both unchanged.
    return scalar("Select Count(*) From KX_ExpenVouch") + "/" + scalar("Select Count(*) From KX_ExpenVouch_Sub");
  }

  CExpense claim_;
  FlowState flow_;
  std::vector<std::string> submitted_;
  std::vector<std::string> submittedHomeAmounts_;
  // Set to false to make the recorded submission refuse, for the refused-submission test.
  bool submitAnswer_ = true;
};

// The `after` func asks getVouchListID to list with Director 1 and an empty strAutoID; the save
// must fill both.
TEST_F(ExpenseSaveTest, NewClaimIsStoredWithItsLinesAndBecomesCurrent) {
  const std::string after = "<func name='getVouchListID'><in><strAutoID/><Director>1</Director></in></func>";
  Attributes row = newClaimHead();
  // The apostrophe and angle brackets must come back unchanged from the database, so quoting in
  // the head's insert is exercised.
  row["strUsed"] = "O'Brien <办公>";
  row["cDefine1"] = "12";
  row["cDefine5"] = "12";
  // cDefine7 gets non-numeric text, and the later check expects Null for it.
  row["cDefine7"] = "abc";
  Attributes second = claimOfficeLine("250.25");
  second["dtBDate"] = "2026-01-19";
  second["strEZero"] = "101";
  second["cDefine26"] = "3.5";
  second["cDefine22"] = "it's";
  // Only the second line carries a voucher amount. The first line's dblVouch is then expected to
  // be Null, while this one is stored as 260.00.
  second["dblVouch"] = "260";
  ASSERT_TRUE(save(row, {claimOfficeLine("100.1"), second}, after)) << reply_.xml();
  // A plain save with no finding and no numbering text leaves the reply empty.
  EXPECT_EQ(reply_.xml(), "");
  const std::string guid = newGuid();
  EXPECT_EQ(head("strVouchID + '|' + strUsed + '|' + cDefine1", guid), "BX2026010009|O'Brien <办公>|12");
  // The two lines sum to 100.1 + 250.25 = 350.35, which replaces the template head's 999.
  EXPECT_EQ(head("dblMoney", guid), "350.35");     // the lines' total, not the head's 999
  EXPECT_EQ(head("dblOldMoney", guid), "350.35");  // derived from the total, not the head's 999
  EXPECT_EQ(head("cDefine5", guid), "12");
  // IsNull(..., -1) yields -1 only when cDefine7 is Null, so the non-numeric text was not stored.
  EXPECT_EQ(head("IsNull(cDefine7, -1)", guid), "-1");
  EXPECT_EQ(head("IsNull(cDefine3, 'none')", guid), "none");
  // A new claim is stored unsubmitted (blnAudi 0), with intOverBud -1 and intBudPass 0.
  EXPECT_EQ(head("Cast(blnAudi As int)", guid) + "/" + head("intOverBud", guid) + "/" + head("intBudPass", guid),
            "0/-1/0");
  EXPECT_EQ(
      scalar(
          "Select cDefine22 + '|' + Cast(cDefine26 As varchar(10)) + '|' + strEZero + '|' + Cast(dblVouch As varchar(10)) From KX_ExpenVouch_Sub Where MGuid = '" +
          guid + "' And dblMoney = 250.25"),
      "it's|3.5|101|260.00");
  EXPECT_EQ(scalar("Select Count(*) From KX_ExpenVouch_Sub Where MGuid = '" + guid + "' And dblVouch Is Null"), "1");
  // The saved claim becomes the current claim: its AutoID is the stored row's, and strCardNum
  // follows the head's type.
  EXPECT_EQ(claim_.AutoID, head("AutoID", guid));
  EXPECT_EQ(claim_.strCardNum, "KX03");
  // The save rewrites the following getVouchListID func: strAutoID gets the new AutoID and
  // Director changes from 1 to 3.
  EXPECT_EQ(request_.selectSingleNode("//func[@name='getVouchListID']/in/strAutoID").text(), claim_.AutoID);
  EXPECT_EQ(request_.selectSingleNode("//func[@name='getVouchListID']/in/Director").text(), "3");
  // The only question put to the flow is SetLogin. No IsInFlow query is made, and nothing is
  // submitted.
  EXPECT_EQ(flow_.asked, std::vector<std::string>{"SetLogin"});  // a new claim is in no flow
  EXPECT_EQ(submitted_, std::vector<std::string>{});
}

// With no lines there is nothing to total, so the head's own dblMoney of 999 is stored.
TEST_F(ExpenseSaveTest, HeadWithoutLinesKeepsItsAmountAndKindGivesTheCard) {
  Attributes row = newClaimHead();
  row["strTypeCode"] = "101";
  // This number is taken by a demo expense claim. The save succeeds because numbers are checked
  // within the claim's type, here 101.
  row["strVouchID"] = "BX2026010001";  // an expense claim's number is free for an income claim
  ASSERT_TRUE(save(row, {})) << reply_.xml();
  EXPECT_EQ(head("strVouchID", newGuid()) + "/" + head("dblMoney", newGuid()), "BX2026010001/999");
  // Type 101 gives card KX02, while the default type of the first test gives KX03.
  EXPECT_EQ(claim_.strCardNum, "KX02");
}

// Most cases remove two fields or add a bad value together with a missing one. The expected
// message is then the one from the earlier check, which fixes the order of the head checks.
TEST_F(ExpenseSaveTest, HeadChecksRefuseInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<const char*> removed;
    Attributes changed;
    const char* message;
  };
  const Case cases[] = {
      {"no type", {"strTypeCode", "strVouchID"}, {}, "Z7.Corvane.0011"},
      {"no number", {"strVouchID", "dtLoanDate"}, {}, "Z7.Corvane.0211"},
      {"no date", {"dtLoanDate", "strUsed"}, {}, "Z7.Corvane.0212"},
      {"no purpose comes before a bad date", {"strUsed"}, {{"dtLoanDate", "soon"}}, "Z7.Corvane.0275"},
      {"no date text", {}, {{"dtLoanDate", "soon"}}, "Z7.Corvane.0213"},
      {"no department", {"strDepartID"}, {}, "Z7.Corvane.0214"},
      {"unknown department", {}, {{"strDepartID", "09'"}}, "Z7.Corvane.0215"},
      {"department with sub-departments", {}, {{"strDepartID", "03"}}, "Z7.Corvane.0216"},
      {"no claimant", {"strLoanID"}, {}, "Z7.Corvane.0276"},
      {"unknown claimant", {}, {{"strLoanID", "9999"}}, "Z7.Corvane.0277"},
      {"unknown item class", {}, {{"strItemClassID", "99"}}, "Z7.Corvane.0219"},
      {"unknown item of its class", {}, {{"strItemClassID", "01"}, {"strItemID", "P9999"}}, "Z7.Corvane.0220"},
      {"unknown inventory", {}, {{"strItemClassID", "ch"}, {"strItemID", "P2601"}}, "Z7.Corvane.0220"},
      {"no currency", {"strBill"}, {}, "Z7.Corvane.0221"},
      {"unknown currency", {}, {{"strBill", "欧元"}}, "Z7.Corvane.0222"},
      {"no rate", {"fltRate"}, {}, "Z7.Corvane.0223"},
      {"rate no number", {}, {{"fltRate", "abc"}}, "Z7.Corvane.0224"},
      {"rate 0", {}, {{"fltRate", "0"}}, "Z7.Corvane.0225"},
      {"rate -1", {}, {{"fltRate", "-1"}}, "Z7.Corvane.0225"},
      {"no amount", {"dblMoney"}, {}, "Z7.Corvane.0226"},
      {"no home amount", {"dblOldMoney"}, {}, "Z7.Corvane.0227"},
      {"no operator", {"strPersonID"}, {}, "Z7.Corvane.0228"},
      {"unknown operator", {}, {{"strPersonID", "nobody"}}, "Z7.Corvane.0229"},
  };
  // Taken once before the loop. Every refusal must leave the head and line counts where they were,
  // even though these cases use no Rollback.
  const std::string before = claimRows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attributes row = newClaimHead();
    for (const char* name : c.removed) row.erase(name);
    for (const auto& [name, value] : c.changed) row[name] = value;
    // Each case saves one office line, so any refusal comes from the head checks alone.
    expectRefused(row, {claimOfficeLine()}, msg(c.message));
    EXPECT_EQ(claimRows(), before);
  }
}

// Each case is stored, so each takes its own number counting up from 20 to avoid the unique
// number.
TEST_F(ExpenseSaveTest, ItemsAndBudgetPortsAreAccepted) {
  struct Case {
    const char* name;
    Attributes changed;
    const char* stored;  // item class, item and budget columns, '-' for Null
  };
  // The expected columns are item class, item, budget item, port 1 and port 1 value, with '-'
  // standing for Null.
  const Case cases[] = {
      {"an empty class is not looked up", {{"strItemClassID", ""}, {"strItemID", "X"}}, "-|X|-|-|-"},
      {"an item of its class", {{"strItemClassID", "01"}, {"strItemID", "P2602"}}, "01|P2602|-|-|-"},
      {"an inventory", {{"strItemClassID", "ch"}, {"strItemID", "A001"}}, "ch|A001|-|-|-"},
      {"a budget item with its first port",
       {{"strBudItemID", "B01"}, {"strPort1", "部门"}, {"strPort1Value", "04"}, {"strPort2", ""}},
       "-|-|B01|部门|04"},
      {"no budget item: no ports", {{"strBudItemID", ""}, {"strPort1", "部门"}}, "-|-|-|-|-"},
  };
  int number = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attributes row = newClaimHead();
    row["strVouchID"] = "BX20260100" + std::to_string(number++);
    for (const auto& [name, value] : c.changed) row[name] = value;
    ASSERT_TRUE(save(row, {claimOfficeLine()})) << reply_.xml();
    EXPECT_EQ(
        head(
            "IsNull(strItemClassID,'-') + '|' + IsNull(strItemID,'-') + '|' + IsNull(strBudItemID,'-') + '|' + IsNull(strPort1,'-') + '|' + IsNull(strPort1Value,'-')",
            newGuid()),
        c.stored);
  }
}

// strBudItemID is set to B01 in every case, so the port checks apply. An empty name-and-value pair
// counts as no port and gives the same refusal as sending none.
TEST_F(ExpenseSaveTest, BudgetPortsComeInPairs) {
  struct Case {
    Attributes ports;
    const char* message;
  };
  const Case cases[] = {
      {{{"strPort1", "部门"}}, "Z7.Corvane.0240"},
      {{{"strPort2Value", "04"}}, "Z7.Corvane.0241"},
      {{{"strPort1", "部门"}, {"strPort1Value", "04"}, {"strPort3", "项目"}}, "Z7.Corvane.0331"},
      {{}, "Z7.Corvane.0242"},
      {{{"strPort1", ""}, {"strPort1Value", ""}}, "Z7.Corvane.0242"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Attributes row = newClaimHead();
    row["strBudItemID"] = "B01";
    for (const auto& [name, value] : c.ports) row[name] = value;
    expectRefused(row, {claimOfficeLine()}, msg(c.message));
  }
}

// A stored claim is edited in several states. The setup SQL and the option-105 switch run inside a
// Rollback per case, so each state is undone before the next case.
TEST_F(ExpenseSaveTest, StoredClaimChangesOnlyInTheStatesItsGuardsAllow) {
  struct Case {
    const char* name;
    const char* setup;
    bool submitOnSave;
    const char* ts;       // empty: the stored one
    const char* message;  // empty: saved
  };
  // clang-format off
  const Case cases[] = {
      {"saved claim", "", false, "", ""},
      {"saved claim, submit on save", "", true, "", ""},
      {"changed since it was read", "", false, "1", "Z7.Corvane.0243"},
      {"a row version that is no number", "", false, "1 Or 1=1", "Z7.Corvane.0243"},
      {"budget passed", "UPDATE KX_ExpenVouch SET intBudPass = 1 WHERE GUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}'", false, "", "Z7.Corvane.0244"},
      {"submitted", "UPDATE KX_ExpenVouch SET blnAudi = 1 WHERE GUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}'", false, "", "Z7.Corvane.0246"},
      {"submitted, submit on save", "UPDATE KX_ExpenVouch SET blnAudi = 1 WHERE GUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}'", true, "", "Z7.Corvane.0246"},
      {"approver, submit on save", "UPDATE KX_ExpenVouch SET strAuditorID = 'demo' WHERE GUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}'", true, "", "Z7.Corvane.0245"},
      {"approver without submit on save", "UPDATE KX_ExpenVouch SET strAuditorID = 'demo' WHERE GUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}'", false, "", ""},
      {"receipt and payment lines",
       "INSERT INTO KX_BalanceInfo (GUID, ExpenGUID, intIOType) VALUES ('{B1}', '{7C2E9B40-1D3F-4E6A-8B02-000000000004}', 1)",
       false, "", "Z7.Corvane.0332"},
      {"loan write-offs",
       "INSERT INTO KX_ExpenLoanInfo (GUID, Expenguid, LoanSubguid, dblJE) SELECT TOP 1 '{W1}', '{7C2E9B40-1D3F-4E6A-8B02-000000000004}', GUID, 1 FROM KX_LoanVouch_Sub",
       false, "", "Z7.Corvane.0332"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rollback undo(connection_);
    // An empty setup string means the claim stays as the demo data left it.
    if (*c.setup) connection_.execute(c.setup);
    if (c.submitOnSave)
      connection_.execute("UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'KX' AND cID = '105'");
    const std::string oldLine =
        scalar(std::string("Select GUID From KX_ExpenVouch_Sub Where MGuid = '") + kSavedClaim + "'");
    // Cases with an empty ts send the stored row version, so only the other guards can refuse
    // them.
    Attributes row = storedHead(*c.ts ? c.ts : storedTs());
    // The purpose is changed, which lets a successful save be seen in strUsed.
    row["strUsed"] = "改过的用途";
    flow_.asked.clear();
    if (!*c.message) {
      // Two lines of 120 and 30 must replace the stored ones and give a head amount of 150.00.
      ASSERT_TRUE(save(row, {claimOfficeLine("120"), claimOfficeLine("30")})) << reply_.xml();
      EXPECT_EQ(head("strUsed + '/' + Cast(dblMoney As varchar(20)) + '/' + Cast(Cast(blnAudi As int) As varchar(1))",
                     kSavedClaim),
                std::string("改过的用途/150.00/") + (c.submitOnSave ? "1" : "0"));
      // Two lines have GUIDs other than the old one's, so the save wrote the lines anew rather
      // than keeping the old row.
      EXPECT_EQ(scalar(std::string("Select Count(*) From KX_ExpenVouch_Sub Where MGuid = '") + kSavedClaim +
                       "' And GUID <> '" + oldLine + "'"),
                "2");
      // For a stored claim the save asks IsInFlow after SetLogin, with the claim's GUID among the
      // arguments.
      EXPECT_EQ(flow_.asked, (std::vector<std::string>{"SetLogin", std::string("IsInFlow 47 ") + kSavedClaim + " 11"}));
      // Exactly one submission is recorded when option 105 is on, and none otherwise. The vector
      // is cleared for the next case.
      EXPECT_EQ(submitted_.size(), c.submitOnSave ? 1u : 0u);
      submitted_.clear();
    } else {
      // A refused case also saves with one line, so the refusal comes from the state guard alone.
      expectRefused(row, {claimOfficeLine()}, msg(c.message));
    }
  }
}

// The unique index on the number refuses the update. The error id carries the database's error
// number instead of 9000, while the text is the duplicate-number message.
TEST_F(ExpenseSaveTest, ANumberTakenByTheUniqueIndexAnswersItsMessage) {
  // Another expense claim holds the number the stored claim is changed to.
  Attributes row = storedHead(storedTs());
  row["strVouchID"] = "BX2026010001";
  EXPECT_FALSE(save(row, {claimOfficeLine()}));
  EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CExpense:SaveVouch:-2147217873") << reply_.xml();
  EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), msg("Z7.Corvane.0236"));
}

TEST_F(ExpenseSaveTest, AnAmountBeyondTheMoneyColumnAnswersTheOverflowMessage) {
  const Rollback undo(connection_);
  Attributes line = claimOfficeLine();
  // dblStand is stored as sent and is not parsed, so this value reaches the money column and the
  // database overflows.
  line["dblStand"] = "9999999999999999";  // a value of the form, stored as sent
  EXPECT_FALSE(save(newClaimHead(), {line}));
  // The id carries errnum::kDbOverflow, and the text is the overflow message.
  EXPECT_EQ(reply_.selectSingleNode("/error/id").text(),
            "Corvane:CExpense:SaveVouch:" + std::to_string(errnum::kDbOverflow))
      << reply_.xml();
  EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), msg("Z7.Corvane.0377"));
}

TEST_F(ExpenseSaveTest, AmountsArePlainWholeCents) {
  struct Case {
    const char* name;
    const char* headMoney;  // the head's dblMoney
    Attributes line;        // the second line; the first is an office line of 100
    std::string message;
  };
  const std::string row2 = msg("Z7.Corvane.0732", "2");
  // clang-format off
  const Case cases[] = {
      {"NaN", "999", {{"strIOItem", "202"}, {"dblMoney", "NaN"}}, msg("Z7.Corvane.0730", "dblMoney", row2, "NaN")},
      {"a decimal comma", "999", {{"strIOItem", "202"}, {"dblMoney", "300,00"}}, msg("Z7.Corvane.0730", "dblMoney", row2, "300,00")},
      {"half a cent", "999", {{"strIOItem", "202"}, {"dblMoney", "0.005"}}, msg("Z7.Corvane.0730", "dblMoney", row2, "0.005")},
      {"an empty amount", "999", {{"strIOItem", "202"}, {"dblMoney", ""}}, msg("Z7.Corvane.0730", "dblMoney", row2, "")},
      {"a voucher amount that is no number", "999", {{"strIOItem", "202"}, {"dblMoney", "1"}, {"dblVouch", "0x12C"}},
       msg("Z7.Corvane.0730", "dblVouch", row2, "0x12C")},
      {"beyond what the columns keep", "999", {{"strIOItem", "202"}, {"dblMoney", "-922337203685477.58"}},
       msg("Z7.Corvane.0772", "dblMoney", row2, "-922337203685477.58")},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs in its own Rollback, but all of them are refused anyway.
    const Rollback undo(connection_);
    Attributes row = newClaimHead();
    row["dblMoney"] = c.headMoney;
    expectRefused(row, {claimOfficeLine(), c.line}, c.message);
  }

  // The head's amount is the claim's only without lines: with lines it is not read.
  const Rollback undo(connection_);
  Attributes row = newClaimHead();
  // inf is not a plain amount. With a line it is ignored, and the claim takes the line's 120.5.
  row["dblMoney"] = "inf";
  ASSERT_TRUE(save(row, {claimOfficeLine("120.5")})) << reply_.xml();
  EXPECT_EQ(head("dblMoney", newGuid()) + "/" + head("dblOldMoney", newGuid()), "120.5/120.5");
  // A new number is needed, because the accepted claim above still holds the template number
  // inside this Rollback.
  row["strVouchID"] = "BX2026010010";
  // Without lines the head's amount is parsed, so inf is refused and the message names the head's
  // place.
  expectRefused(row, {}, msg("Z7.Corvane.0730", "dblMoney", msg("Z7.Corvane.0750"), "inf"));
  // A parseable amount that is beyond what the columns keep gets the out-of-range message instead.
  row["dblMoney"] = "10000000000000";
  expectRefused(row, {}, msg("Z7.Corvane.0772", "dblMoney", msg("Z7.Corvane.0750"), "10000000000000"));
}

TEST_F(ExpenseSaveTest, HomeAmountsAreDerivedFromTheAmountsByTheCurrencysRule) {
  const Rollback undo(connection_);
  // Option 105 is on, so the save submits the claim and the home amount sent to the flow is
  // recorded.
  connection_.execute("UPDATE AccInformation SET cValue = 'TRUE' WHERE cSysID = 'KX' AND cID = '105'");
  // Dollars are multiplied by the rate; each line and the head's total are rounded to the cent.
  Attributes dollars = newClaimHead();
  dollars["strBill"] = "美元";
  dollars["fltRate"] = "7.18";
  dollars["dblOldMoney"] = "1";  // what the client declares is not read
  Attributes first = claimOfficeLine("100.01");
  first["dblOldMoney"] = "1";
  // At rate 7.18 the lines convert to 100.01×7.18 = 718.0718 → 718.07, 50×7.18 = 359 and
  // −0.01×7.18 = −0.0718 → −0.07. The head converts its total: 150×7.18 = 1077.
  ASSERT_TRUE(save(dollars, {first, claimOfficeLine("50"), claimOfficeLine("-0.01")})) << reply_.xml();
  std::string guid = newGuid();
  EXPECT_EQ(head("dblMoney", guid) + "/" + head("dblOldMoney", guid), "150/1077");
  for (const auto& [money, home] :
       {std::pair{"100.01", "718.07"}, std::pair{"50", "359"}, std::pair{"-0.01", "-0.07"}}) {
    // Lines are matched by their claimed amount, which differs on each line.
    EXPECT_EQ(scalar("Select dblOldMoney From KX_ExpenVouch_Sub Where MGuid = '" + guid + "' And dblMoney = " + money),
              home);
  }
  // The submitted row carries the derived head home amount, not the client's 1.
  EXPECT_EQ(submittedHomeAmounts_, std::vector<std::string>{"1077"});  // the approval flow's amount

  // Without lines the head's own amount is converted.
  Attributes noLines = newClaimHead();
  noLines["strVouchID"] = "BX2026010020";
  noLines["strBill"] = "美元";
  noLines["fltRate"] = "7.18";
  noLines["dblMoney"] = "10.01";
  // With no lines the head's 10.01 is converted: 10.01×7.18 = 71.8718 → 71.87.
  ASSERT_TRUE(save(noLines, {})) << reply_.xml();
  guid = newGuid();
  EXPECT_EQ(head("dblMoney", guid) + "/" + head("dblOldMoney", guid), "10.01/71.87");

  // The home currency takes the rate 1 alone.
  Attributes home = newClaimHead();
  home["strVouchID"] = "BX2026010021";
  // The head keeps the template's home currency but declares rate 1000. The refusal names the
  // currency and the rate sent.
  home["fltRate"] = "1000";
  expectRefused(home, {claimOfficeLine()}, msg("Z7.Corvane.0752", "人民币", "1000"));
}

// A claim in dollars dated in May, when the account holds 7.21, may carry 7.18, the rate of an
// approved loan of its claimant in dollars that it can write off: one with a line the write-off
// offer lists with something open on it. Any other rate beyond the tolerance is refused, naming
// the account's rate alone.
TEST_F(ExpenseSaveTest, ClaimTakesTheRateOfALoanItCanWriteOff) {
  struct Case {
    const char* name;
    std::string setup;  // empty for none
    const char* date;
    const char* rate;
    std::string refusal;  // empty: stored
  };
  // The refusal names the currency, the claim's date, the rate sent and the account's rate. It
  // does not name the loan's rate.
  const std::string refused = msg("Z7.Corvane.0771", "美元", "2026-5-10", "7.18", "7.21");
  // These pieces build setup SQL that edits the one loan inserted below or its single line.
  // ofTheLoan and theLoan pick them by GUID.
  const std::string line = "UPDATE KX_LoanVouch_Sub SET ";
  const std::string ofTheLoan = " WHERE GUID = '{0E1F2A3B-0000-4000-8000-0000000005A1}'";
  const std::string loan = "UPDATE KX_LoanVouch SET ";
  const std::string theLoan = " WHERE GUID = '{3A6F0C21-5B1E-4C8A-9D01-0000000005A1}'";
  // clang-format off
  const Case cases[] = {
      {"the loan's rate", "", "2026-05-10", "7.18", ""},
      {"the loan's rate written otherwise", "", "2026-05-10", "7.1800", ""},
      {"the account's rate", "", "2026-05-10", "7.21", ""},
      {"a rate beside the loan's", "", "2026-05-10", "7.181", msg("Z7.Corvane.0771", "美元", "2026-5-10", "7.181", "7.21")},
      {"a date the account holds no rate for", "", "2025-12-31", "7.18", ""},
      {"partly repaid", (line + "dblReturn = 40" + ofTheLoan), "2026-05-10", "7.18", ""},
      {"an opening-balance loan", (loan + "blnBegin = 1" + theLoan), "2026-05-10", "7.18", ""},
      {"a loan not approved", (loan + "strAuditorID = NULL" + theLoan), "2026-05-10", "7.18", refused},
      {"another claimant's loan", (loan + "strLoanID = '0009'" + theLoan), "2026-05-10", "7.18", refused},
      {"a loan in the home currency", (loan + "strBill = '人民币'" + theLoan), "2026-05-10", "7.18", refused},
      {"written off and settled", (line + "blnSettle = 1, dblReturn = 100" + ofTheLoan), "2026-05-10", "7.18", refused},
      {"spent on a claim: settled with nothing repaid", (line + "blnSettle = 1" + ofTheLoan), "2026-05-10", "7.18", refused},
      {"repaid in full, not yet marked settled", (line + "dblReturn = 100" + ofTheLoan), "2026-05-10", "7.18", refused},
      {"a line that lent nothing", (line + "dblMoney = 0" + ofTheLoan), "2026-05-10", "7.18", refused},
      {"no rate held and no loan", (loan + "strAuditorID = NULL" + theLoan), "2025-12-31", "7.18",
       msg("Z7.Corvane.0770", "美元", "2025-12-31")},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rollback undo(connection_);
    // Each case inserts an approved dollar loan at 7.18 for the head's claimant, with one line of
    // 100. The Rollback removes them after the case.
    connection_.execute(
        "INSERT INTO KX_LoanVouch (GUID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, strAuditorID, blnBegin, blnAllBill) VALUES ('{3A6F0C21-5B1E-4C8A-9D01-0000000005A1}', '301', 'JK2026010501', '2026-01-10', '04', '0010', '美元', 7.18, 100, 718, '样机采购备用金', '周建国', 1, '周建国', 0, 1)");
    connection_.execute(
        "INSERT INTO KX_LoanVouch_Sub (GUID, MGuid, strBalanceID, dblMoney) VALUES ('{0E1F2A3B-0000-4000-8000-0000000005A1}', '{3A6F0C21-5B1E-4C8A-9D01-0000000005A1}', '1', 100)");
    if (!c.setup.empty()) connection_.execute(c.setup);
    Attributes row = newClaimHead();
    row["strBill"] = "美元";
    row["dtLoanDate"] = c.date;
    row["fltRate"] = c.rate;
    if (c.refusal.empty()) {
      // The one line of 50 is stored when the rate is accepted.
      EXPECT_TRUE(save(row, {claimOfficeLine("50")})) << reply_.xml();
    } else {
      expectRefused(row, {claimOfficeLine("50")}, c.refusal);
    }
  }
}

TEST_F(ExpenseSaveTest, LineChecksStopTheSave) {
  struct Case {
    const char* name;
    std::vector<Attributes> lines;
    std::string message;
  };
  // The bad line comes after valid ones, and the message names its position in parentheses,
  // counting from 1.
  const Case cases[] = {
      {"a group item on line 3",
       {claimOfficeLine(), claimOfficeLine(), {{"strIOItem", "201"}, {"dblMoney", "1"}}},
       msg("Z7.Corvane.0280", "(3)")},
      {"an unknown item on line 2",
       {claimOfficeLine(), {{"strIOItem", "999'"}, {"dblMoney", "1"}}},
       msg("Z7.Corvane.0281", "(2)")},
      {"no item on line 2", {claimOfficeLine(), {{"dblMoney", "1"}}}, msg("Z7.Corvane.0281", "(2)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused(newClaimHead(), c.lines, c.message);
  }
}

TEST_F(ExpenseSaveTest, LineThatStoresNoRowNamesItsNumber) {
  // The trigger is created on the company file through its own connection, outside the Rollback,
  // so it stays for the rest of the test. RAISE(IGNORE) skips any insert for a claim that already
  // holds two lines.
  db::ConnectionTestAccount::run(
      db::AccountFiles{account_.folder()}.company(),
      "CREATE TRIGGER dropThirdLine BEFORE INSERT ON KX_ExpenVouch_Sub WHEN (SELECT Count(*) FROM KX_ExpenVouch_Sub WHERE MGuid = NEW.MGuid) = 2 BEGIN SELECT RAISE(IGNORE); END");
  const Rollback undo(connection_);
  // The third line's insert writes no row, and the save names that line's number in its refusal.
  expectRefused(newClaimHead(), {claimOfficeLine(), claimOfficeLine(), claimOfficeLine()},
                msg("Z7.Corvane.0255", "(3)"));
}

TEST_F(ExpenseSaveTest, StandardsOfTheLines) {
  // Allowance of the sales groups: prompting, 1000 up to a voucher of 1000; lodging of the head
  // office: strict, by the claimant's grade, which the demo persons have not.
  Attributes sales = newClaimHead();
  sales["strDepartID"] = "0301";
  sales["strLoanID"] = "0005";
  const Attributes over = {{"strIOItem", "20103"}, {"dblVouch", "800"}, {"dblMoney", "1200"}};
  const std::string finding =
      msg("Z7.Corvane.0279", "(1)", GetResString("Z7.Corvane.0038", "zh-CN", "1,200.00", "出差补助标准", "200.00")) +
      msg("Z7.Corvane.0279", "(3)", GetResString("Z7.Corvane.0038", "zh-CN", "1,200.00", "出差补助标准", "200.00"));
  ASSERT_TRUE(save(sales, {over, {{"strIOItem", "20103"}, {"dblVouch", "900"}, {"dblMoney", "900"}}, over}))
      << reply_.xml();
  // A warning reply uses the message element and its own id, and it is returned alongside a
  // successful save.
  EXPECT_EQ(reply_.selectSingleNode("/message/id").text(), "Corvane:CExpend:SaveVouch:ExpenStandard");
  EXPECT_EQ(reply_.selectSingleNode("/message/text").text(), finding);
  // 1200 + 900 + 1200 = 3300: lines with findings are still counted in the total.
  EXPECT_EQ(head("dblMoney", newGuid()), "3300");

  Attributes office = newClaimHead();
  office["strVouchID"] = "BX2026010030";
  office["strDepartID"] = "01";
  office["strLoanID"] = "0001";
  expectRefused(office, {claimOfficeLine(), {{"strIOItem", "20102"}, {"strEZero", "101"}, {"dblMoney", "1"}}},
                msg("Z7.Corvane.0279", "(2)", GetResString("Z7.Corvane.0030", "zh-CN", "住宿费标准")));

  // An empty voucher amount under amount bands; an absent one is stored as Null unchecked.
  sales["strVouchID"] = "BX2026010031";
  // An empty dblVouch on an item with amount bands is refused.
  expectRefused(sales, {{{"strIOItem", "20103"}, {"dblVouch", ""}, {"dblMoney", "-1"}}}, msg("Z7.Corvane.0282"));
  // Leaving dblVouch out altogether stores the line, and the voucher amount stays Null.
  ASSERT_TRUE(save(sales, {{{"strIOItem", "20103"}, {"dblMoney", "-1"}}})) << reply_.xml();
  EXPECT_EQ(scalar("Select IsNull(Cast(dblVouch As varchar(20)), 'null') From KX_ExpenVouch_Sub Where MGuid = '" +
                   newGuid() + "'"),
            "null");
}

TEST_F(ExpenseSaveTest, ARefusedSubmissionLeavesTheCurrentClaimAsItWas) {
  // Turns option 105 on so that the save submits. There is no Rollback, so both saves stay in the
  // test's account.
  connection_.execute("UPDATE AccInformation SET cValue = 'TRUE' WHERE cSysID = 'KX' AND cID = '105'");
  ASSERT_TRUE(save(newClaimHead(), {claimOfficeLine()})) << reply_.xml();
  // The second claim is stored but its submission fails. The save returns false with an empty
  // reply.
  submitAnswer_ = false;
  const std::string current = claim_.AutoID;
  Attributes refused = newClaimHead();
  refused["strVouchID"] = "BX2026010010";
  EXPECT_FALSE(save(refused, {claimOfficeLine()}));
  EXPECT_EQ(reply_.xml(), "");
  // A refused submission does not make the new claim current; AutoID stays that of the first
  // claim.
  EXPECT_EQ(claim_.AutoID, current);
}

TEST_F(ExpenseSaveTest, BrokenRequestsEndInTheErrorReply) {
  struct Case {
    const char* name;
    const char* setup;
    // An empty request means the save helper builds a new claim with one office line.
    const char* request;  // empty: a new claim with one line
    const char* after;
    bool stored;  // save the demo claim, without its row version
    std::string id;
    std::string text;
  };
  const Case cases[] = {
      {"no option 105", "DELETE FROM AccInformation WHERE cSysID = 'KX' AND cID = '105'", "", "", false,
       "Corvane:CExpense:SaveVouch:9000", msg("Z7.Corvane.0210")},
      {"no head row", "", "<req><func name='savevouch'><in><xml><head/><body/></xml></in></func></req>", "", false,
       "Corvane:CExpense:SaveVouch:91", ""},
      {"no body", "", "<req><func name='savevouch'><in><xml><head><z:row GUID=''/></head></xml></in></func></req>", "",
       false, "Corvane:CExpense:SaveVouch:91", ""},
      {"a stored claim without row version", "", "", "", true, "Corvane:CExpense:SaveVouch:91", ""},
      {"a list func without Director", "", "", "<func name='getVouchListID'><in><strAutoID/></in></func>", false,
       "Corvane:CExpense:SaveVouch:91", ""},
      {"a number format without its flags", "UPDATE BillNumberFormat SET FormatXml = '<单据编号/>'", "", "", false,
       "Corvane:CExpense:SaveVouch:91", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rollback undo(connection_);
    if (*c.setup) connection_.execute(c.setup);
    bool ok = false;
    if (*c.request) {
      FuncCall call_ = call(c.request);
      // A hand-written request goes straight to the save, with a submit service that always
      // agrees.
      ok = saveExpenseVoucherWith(claim_, call_, {[](XmlNode) { return true; }});
    } else {
      Attributes row = c.stored ? storedHead("") : newClaimHead();
      // The stored head loses its ts, so the save has no row version to compare.
      if (c.stored) row.erase("ts");
      // The case named for the number format also sends a number of its own.
      if (std::string(c.name).starts_with("a number")) row["strVouchID"] = "BX2026010001";
      ok = save(row, {claimOfficeLine()}, c.after);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), c.id) << reply_.xml();
    if (!c.text.empty()) {
      EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), c.text);
    }
    // Every broken request leaves the fixture's claim with no current AutoID.
    EXPECT_EQ(claim_.AutoID, "");
  }
  // A line without a claimed amount cannot be totalled.
  EXPECT_FALSE(save(newClaimHead(), {{{"strIOItem", "202"}}}));
  EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), "Corvane:CExpense:SaveVouch:13") << reply_.xml();
}

}  // namespace
}  // namespace corvane

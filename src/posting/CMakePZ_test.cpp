#include "posting/CMakePZ.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/EmbeddedLoginContext.h"
#include "host/VoucherImporter.h"
#include "platform/com/Locale.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "request/Messages.h"
#include "request/Values.h"
#include "support/CaseAccount.h"
#include "support/ScopedLocale.h"
#include "support/TestHost.h"

namespace corvane {
namespace {

// GUIDs of the demo account's source vouchers. SetUp's SQL and the expected rows spell them out
// again as text, so a change here must be made there too.
constexpr const char* kLoan1 = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";
constexpr const char* kLoan2 = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";
constexpr const char* kIncomeClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000002}";
constexpr const char* kExpenseClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";

// Builds one voucher element of a request. `extra` is pasted inside the tag just before "/>", so
// callers start it with a space, as in " ts='…'". No argument is escaped, so none may hold an
// apostrophe.
std::string voucherRow(const char* type, const char* guid, const char* number, const std::string& extra = "") {
  return std::string("<row strtypecode='") + type + "' guid='" + guid + "' strvouchid='" + number + "'" + extra + "/>";
}

// The dollar loan JK2026010002 (800 at 7.1779, multiplied), the dollar income claim SR2026010002
// (150, 1077 in yuan) with a cash receipt of 150, and the expense claim BX2026010001 (800, 1200
// and 300) paid 1500 in cash and writing off 800 of loan JK2026010001's cash line. Names with an
// apostrophe go into the draft like any other.
class CMakePZTest : public ::testing::Test {
 protected:
  // Each statement runs in the listed order on the fixture's own account. The loan cash line is
  // given a fixed GUID so that the write-off row inserted last, and the tests' expected rows, can
  // name it.
  void SetUp() override {
    for (
        const char* sql : {
            "DELETE FROM KX_PzSet_IO",  // these item-side settings in place of the demo's
            "INSERT INTO KX_PzSet_IO (strOperatType, strIOItemCode, strCurrency, strSubject, blnModiDire) VALUES ('302', NULL, '美元', '1221', 0), ('301', NULL, '人民币', '1221', 0), ('102', '102', '美元', '2241', 1), ('201', '20101', '人民币', '660201', 1), ('201', '20102', '人民币', '660202', 0)",
            "INSERT INTO KX_PzSet_OP (strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('付款', '3', '02', '美元', '1002'), ('收款', '1', '', '美元', '1001'), ('付款', '1', '', '人民币', '1001')",
            "UPDATE code SET ccode_name = 'Director''s fund' WHERE ccode = '1221'",
            "UPDATE Person SET cPersonName = 'O''Brien' WHERE cPersonCode = '0009'",
            "UPDATE KX_LoanVouch SET strAuditorID = 'demo', blnAudi = 1, intBudPass = 1, strUsed = 'O''Brien''s samples' WHERE AutoID = 2",
            "UPDATE KX_ExpenVouch SET strAuditorID = 'demo', blnAudi = 1, strVerifier = 'demo' WHERE AutoID IN (2, 3)",
            "UPDATE KX_LoanVouch_Sub SET GUID = '{0E1F2A3B-0000-4000-8000-000000000001}' WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}' AND strBalanceID = '1'",
            "INSERT INTO KX_BalanceInfo (GUID, ExpenGUID, intIOType, strBalanceID, dblMoney, strBillID) VALUES ('{0E1F2A3B-0000-4000-8000-000000000011}', '{7C2E9B40-1D3F-4E6A-8B02-000000000002}', 1, '1', 150, NULL), ('{0E1F2A3B-0000-4000-8000-000000000012}', '{7C2E9B40-1D3F-4E6A-8B02-000000000003}', 2, '1', 1500, 'Q''1')",
            "INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE, blnUsed) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-000000000003}', '{0E1F2A3B-0000-4000-8000-000000000001}', 800, 0)",
        }) {
      account_.execute(sql);
    }
  }

  // Serves `request` as `corvane call` does, keeping the object to look at its draft.
  XmlDocument serve(const std::string& request) {
    // Passes maker_, so after the call `maker_.state()` shows the working state of the func that
    // just ran. The user, locale and login date match what `draft` uses.
    return account_.serve(maker_, request, "demo", "zh-CN", DateTime::parse("2026-1-31"), &host_);
  }

  // Drafts `vouchers` as "makepz" for the draft only does, on a connection of the test's own,
  // and answers the reply; the draft table, which the func drops when it ends, stays to be read.
  XmlDocument draft(const std::string& vouchers) {
    // The login and the connection belong to this helper. Because the dispatcher is bypassed, no
    // func end drops the draft table, and `state().table` still names a table that can be read.
    const std::unique_ptr<EmbeddedLoginContext> login = account_.logIn("demo", "zh-CN", DateTime::parse("2026-1-31"));
    gLocaleID = "zh-CN";
    db::Connection connection;
    connection.open(account_.connectString());
    XmlDocument request;
    EXPECT_TRUE(request.loadXML(makepz(vouchers)));
    XmlDocument reply;
    FuncCall call{*login, connection, request.selectSingleNode("//func"), reply};
    // Must come before MakePZ: it resets the line counter to 1, clears the claims and draws a new
    // batch id. With `false` the working state could claim, but the default blnTemp of 1 asks for
    // the draft only.
    maker_.prepareDraftMaking(call, false);
    EXPECT_TRUE(maker_.MakePZ(call)) << reply.xml();
    // On success MakePZ writes nothing into the reply, which is why the tests assert that it is
    // empty.
    return reply;
  }

  // Parameter form of "makepz". `temp` goes in just before <rows>. The default asks for the draft
  // only; tests pass "<blnTemp>0</blnTemp>", optionally followed by a <daily> list, to ask for a
  // conversion.
  static std::string makepz(const std::string& rows, const std::string& temp = "<blnTemp>1</blnTemp>") {
    return "<req><func name='makepz'><in><pztype>记</pztype><pzdate>2026-01-31</pzdate>" + temp + "<rows>" + rows +
           "</rows></in></func></req>";
  }

  // Runs `sql` on a fresh connection and turns each record into its fields joined by "|". Expected
  // rows therefore show a NULL or empty column as nothing between two bars.
  std::vector<std::string> rows(const std::string& sql) {
    db::Connection connection;
    connection.open(account_.connectString());
    db::Recordset rs;
    rs.open(sql, connection);
    std::vector<std::string> result;
    for (; !rs.eof(); rs.moveNext()) {
      std::string row;
      for (int i = 0; i < rs.fieldCount(); ++i) row += (i ? "|" : "") + NullToStr(rs.field(i).value());
      result.push_back(row);
    }
    return result;
  }

  // Lists every voucher carrying a maker mark other than the posting maker's name used in these
  // tests. A claim left behind shows up here; a loan that a case sets as posted does not.
  std::vector<std::string> claimMarks() {
    return rows(
        "select strVouchID from KX_LoanVouch where strMakerID is not null and strMakerID <> '周建国' union all select strVouchID from KX_ExpenVouch where strMakerID is not null");
  }

  // A second loan of JK2026010001's borrower, with another purpose: 100 in cash.
  static constexpr const char* kLoan4 = "{3A6F0C21-5B1E-4C8A-9D01-0000000000E4}";
  // Same department and borrower as loan JK2026010001, but in local currency at rate 1, approved
  // and not posted. Its single sub-line gets no explicit GUID.
  void addSecondLoan() {
    account_.execute(
        "INSERT INTO KX_LoanVouch (GUID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, strUsed, strPersonID, blnAudi, strAuditorID, blnBegin, blnAllBill) VALUES ('" +
        std::string(kLoan4) +
        "', '301', 'JK2026019004', '2026-01-20', '0301', '0005', '人民币', 1, 100, '另一借款', 'demo', 1, 'demo', 0, 0)");
    account_.execute("INSERT INTO KX_LoanVouch_Sub (MGuid, strBalanceID, dblMoney) VALUES ('" + std::string(kLoan4) +
                     "', '1', 100)");
  }
  // Loan JK2026010001 (a cash line of 3000, a bank line of 2000), the second loan and the expense
  // claim, whose lines merge with one another.
  static std::string mergedVouchers(const std::string& extra = "") {
    // The order loan 1, second loan, expense claim fixes the line numbering of the unmerged
    // preview. `extra` is added to all three elements.
    return voucherRow("301", kLoan1, "JK2026010001", extra) + voucherRow("301", kLoan4, "JK2026019004", extra) +
           voucherRow("201", kExpenseClaim, "BX2026010001", extra);
  }

  // Answers an empty string when the reply has no error text, so cases that expect success compare
  // with "".
  static std::string errorText(const XmlDocument& reply) {
    const XmlNode text = reply.selectSingleNode("//func/out/error/text");
    return text ? text.text() : std::string();
  }

  CaseAccount account_;
  TestHost host_;
  // One object serves every request of a test, so `state()` reflects whichever func ran last.
  CMakePZ maker_;
  ScopedLocale locale_{gLocaleID};
};

// Debits 5742.32 + 1077 + 800 + 1200 + 300 = 9419.32 match credits 5742.32 + 1077 + 1500 + 800;
// the loan's 5742.32 is 800 × 7.1779.
TEST_F(CMakePZTest, DraftsEveryKindInRequestOrder) {
  const XmlDocument reply =
      draft(voucherRow("302", kLoan2, "JK2026010002") + voucherRow("102", kIncomeClaim, "SR2026010002") +
            voucherRow("201", kExpenseClaim, "BX2026010001"));
  // A draft-only success leaves the reply empty; on failure the reply text is printed.
  ASSERT_TRUE(reply.isEmpty()) << reply.xml();
  const DraftState& state = maker_.state();
  // Completed: accounts by person take the person's department; expense accounts keep the
  // department only; payment accounts neither; local-currency lines lose their currency.
  const std::vector<std::string> expected = {
      // inid|side|account|name|md|mc|md_f|mc_f|currency|department|person|digest|settle|bill|type|budget
      "1|1|1221|Director's fund|5742.32|0|800|0|美元|04|0009|O'Brien's samples|||302|True",
      "2|0|1002|银行存款|0|5742.32|0|800|美元|||O'Brien's samples|3||302|False",
      "3|0|2241|其他应付款|0|1077|0|150|美元|0302|0007|展会押金退回|||102|False",
      "4|1|1001|库存现金|1077|0|150|0|美元|||展会押金退回|1||102|False",
      "5|1|660201|差旅费|800|0|0|0||0301||上海客户拜访差旅费|||201|True",
      "6|1|660202|办公费|1200|0|0|0||0301||上海客户拜访差旅费|||201|True",
      "7|1|660201|差旅费|300|0|0|0||0301||上海客户拜访差旅费|||201|True",
      "8|0|1001|库存现金|0|1500|0|0||||上海客户拜访差旅费|1|Q'1|201|True",
      "9|0|1221|Director's fund|0|800|0|0||0301|0005|华东渠道拓展差旅借款|1||301|False",
  };

  EXPECT_EQ(
      rows(
          "select inid, bDirFlag, ccode, ccodename, md, mc, md_f, mc_f, cexch_name, cdept_id, cperson_id, cdigest, csettle, cn_id, strTypeCode, bWH_BgFlag from " +
          state.table + " order by inid"),
      expected);
  // The debit and credit totals of the whole draft must cancel exactly.
  EXPECT_EQ(rows("select sum(md) - sum(mc) from " + state.table), std::vector<std::string>{"0"});
  // Every line: the names, the voucher's date, type word, batch, maker and document total; the
  // offset carries the claim as its source.
  EXPECT_EQ(state.batchId.size(), 30u);
  EXPECT_EQ(state.batchId.front(), '3');
  // A single distinct row proves that UpdatePublicInfo gave all nine lines the same sign, date,
  // batch, maker and document total.
  EXPECT_EQ(
      rows("select distinct csign, coutsign, coutno_id, dbill_date, doutbilldate, cbill, idoc from " + state.table),
      std::vector<std::string>{"记|记|" + state.batchId + "|2026-1-31|2026-1-31|周建国|4"});
  EXPECT_EQ(rows("select cperson_name, coutid, VouchGUID, doutdate from " + state.table + " where inid in (1, 9)"),
            (std::vector<std::string>{"O'Brien|" + std::string(kLoan2) + "|" + kLoan2 + "|2026-1-7",
                                      "王海涛|" + std::string(kExpenseClaim) + "|" + kExpenseClaim + "|2026-1-12"}));
  // Nine lines were written, so the working state's next line number is 10.
  EXPECT_EQ(state.nextLine, 10);
  // A draft-only request leaves no voucher claimed.
  EXPECT_TRUE(claimMarks().empty());
}

TEST_F(CMakePZTest, NegativeLinesChangeSideWhereTheAccountAllows) {
  // 20101 may change sides, 20102 may not; the income item 102 may. The claims' amounts follow
  // their lines, and receipts and payments are set so that both claims are still settled.
  account_.execute(
      "UPDATE KX_ExpenVouch_Sub SET dblMoney = -dblMoney, dblOldMoney = -dblOldMoney WHERE strIOItem IN ('20101', '20102', '102')");
  account_.execute(
      "UPDATE KX_ExpenVouch SET dblMoney = (SELECT SUM(dblMoney) FROM KX_ExpenVouch_Sub WHERE MGuid = KX_ExpenVouch.GUID) WHERE AutoID IN (2, 3)");
  account_.execute(
      "UPDATE KX_BalanceInfo SET dblMoney = -150 WHERE ExpenGUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000002}'");
  account_.execute(
      "UPDATE KX_BalanceInfo SET dblMoney = -2500 WHERE ExpenGUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000003}'");
  draft(voucherRow("102", kIncomeClaim, "SR2026010002") + voucherRow("201", kExpenseClaim, "BX2026010001"));
  EXPECT_EQ(rows("select inid, bDirFlag, md, mc, md_f, mc_f, nd_s, nc_s from " + maker_.state().table +
                 " where strTypeCode in ('102', '201') and csettle is null order by inid"),
            (std::vector<std::string>{"1|1|1077|0|150|0|1|0", "3|0|0|800|0|0|0|1", "4|1|-1200|0|0|0|2|0",
                                      "5|1|300|0|0|0|2|0"}));
}

TEST_F(CMakePZTest, AnIncomeClaimCreditsTheLoanLinesItRepays) {
  // Income claim SR2026010001 (300) repays 100 of loan JK2026010001's cash line and 200 of its
  // bank line, here paid in advance (dblPreMoney), and takes in 600: the cash line is cleared on
  // the loan's item-side account, the line paid in advance on the account it was paid from.
  for (
      const char* sql : {
          "UPDATE KX_ExpenVouch SET strAuditorID = 'demo', blnAudi = 1, strVerifier = 'demo' WHERE AutoID = 1",
          "UPDATE KX_LoanVouch_Sub SET GUID = '{0E1F2A3B-0000-4000-8000-000000000004}', dblPreMoney = 2000, dblMoney = NULL WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}' AND strBalanceID = '3'",
          "INSERT INTO KX_BalanceInfo (ExpenGUID, intIOType, strBalanceID, dblMoney) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-000000000001}', 1, '1', 600)",
          "INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE, blnUsed) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-000000000001}', '{0E1F2A3B-0000-4000-8000-000000000001}', 100, 0), ('{7C2E9B40-1D3F-4E6A-8B02-000000000001}', '{0E1F2A3B-0000-4000-8000-000000000004}', 200, 0)",
      }) {
    account_.execute(sql);
  }
  // In this claim's draft, the 600 received on debit matches the 300 item, 100 cash and 200 bank
  // credits.
  draft(voucherRow("102", "{7C2E9B40-1D3F-4E6A-8B02-000000000001}", "SR2026010001"));
  // The item line has no account in these settings, hence the empty column. The bank repayment
  // keeps its bill number and settle style; the cash repayment is booked on 1221.
  const std::vector<std::string> expected = {
      // inid|side|account|md|mc|person|settle|bill|type|source
      "1|0||0|300|0003|||102|{7C2E9B40-1D3F-4E6A-8B02-000000000001}",
      "2|1||600|0|0003|1||102|{7C2E9B40-1D3F-4E6A-8B02-000000000001}",
      "3|0|1221|0|100|0005|1||301|{7C2E9B40-1D3F-4E6A-8B02-000000000001}",
      "4|0|1002|0|200||3|ZZ0106001|301|{7C2E9B40-1D3F-4E6A-8B02-000000000001}",
  };
  EXPECT_EQ(rows("select inid, bDirFlag, ccode, md, mc, cperson_id, csettle, cn_id, strTypeCode, coutid from " +
                 maker_.state().table + " order by inid"),
            expected);
}

// "makepz" in its row form: the vouchers are the children of `in`, and the draft is never converted.
std::string makepzRows(const std::string& rows) {
  // Row form: csign and dbill_date are attributes of `in`, and it has no blnTemp, so the draft is
  // never converted.
  return "<req><func name='makepz'><in csign='记' dbill_date='2026-01-31'>" + rows + "</in></func></req>";
}

TEST_F(CMakePZTest, RefusalsLeaveNothingBehind) {
  const std::string converting = "<blnTemp>0</blnTemp>";
  const std::string notApproved = "UPDATE KX_LoanVouch SET strAuditorID = NULL WHERE AutoID = 2";
  // The refusal message expected for the dollar loan, formatted with its voucher number.
  const std::string refusedLoan2 = GetResString("Z7.Corvane.0334", "zh-CN", "JK2026010002");
  const std::string noSuchVoucher = GetResString("Z7.Corvane.0257", "zh-CN");
  struct Case {
    const char* name;
    std::string setup;
    std::string request;
    std::string message;
  } const cases[] = {
      {"no exchange rate", "UPDATE KX_LoanVouch SET fltRate = 0 WHERE AutoID = 2",
       makepz(voucherRow("102", kIncomeClaim, "SR2026010002") + voucherRow("302", kLoan2, "JK2026010002"), converting),
       GetResString("Z7.Corvane.0660", "zh-CN", "JK2026010002")},
      {"a loan not approved", notApproved, makepz(voucherRow("302", kLoan2, "JK2026010002"), converting), refusedLoan2},
      {"a posted loan", "UPDATE KX_LoanVouch SET strMakerID = '周建国' WHERE AutoID = 2",
       makepz(voucherRow("302", kLoan2, "JK2026010002"), converting), refusedLoan2},
      {"the same voucher twice", "",
       makepz(voucherRow("302", kLoan2, "JK2026010002") + voucherRow("302", kLoan2, "JK2026010002"), converting),
       refusedLoan2},
      // A voucher sent without its number is named by the number it is stored with.
      {"no number, converting", notApproved,
       makepz("<row strtypecode='302' guid='" + std::string(kLoan2) + "'/>", converting), refusedLoan2},
      {"no number, the row form", notApproved,
       makepzRows("<row strtypecode='302' guid='" + std::string(kLoan2) + "'/>"), refusedLoan2},
      {"the row form", notApproved, makepzRows(voucherRow("302", kLoan2, "JK2026010002")), refusedLoan2},
      {"no number and no such voucher", "",
       makepzRows("<row strtypecode='302' guid='{3A6F0C21-5B1E-4C8A-9D01-000000000999}'/>"), noSuchVoucher},
      {"no number and no GUID", "", makepz("<row strtypecode='302'/>", converting), noSuchVoucher},
  };
  // Each case on this fixture's account, undone by the next case's setup.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases with an empty setup rely on the reset at the end of the loop.
    if (!c.setup.empty()) account_.execute(c.setup);
    // Row versions before the call. They must not move, since a claim that was rolled back must
    // not leave a new version behind.
    const std::vector<std::string> before = rows("select GUID, Cast(ts As money) from KX_LoanVouch order by GUID");
    const XmlDocument reply = serve(c.request);
    // Every refusal listed here arrives under the same error id; only the text tells them apart.
    EXPECT_EQ(reply.selectSingleNode("//func/out/error/id").text(), "Corvane:CLoan:recordGet:9000");
    EXPECT_EQ(errorText(reply), c.message);
    EXPECT_TRUE(claimMarks().empty());
    EXPECT_EQ(rows("select GUID, Cast(ts As money) from KX_LoanVouch order by GUID"), before);
    // The scratch transaction's rollback and the func's drop leave no draft table named like the
    // drafts.
    EXPECT_EQ(rows("select count(*) from tempdb..sysobjects where name like 'vqtmp%'"), std::vector<std::string>{"0"});
    // Resets all three columns that any case's setup changes (rate, approver and maker mark), so
    // each case starts from the approved, unposted loan.
    account_.execute(
        "UPDATE KX_LoanVouch SET fltRate = 7.1779, strAuditorID = 'demo', strMakerID = NULL WHERE AutoID = 2");
  }
}

TEST_F(CMakePZTest, AFailedCompletionIsReportedAndRolledBack) {
  // The account's item class names no item table.
  account_.execute("UPDATE code SET cass_item = '99' WHERE ccode = '660201'");
  const XmlDocument reply = serve(makepz(voucherRow("201", kExpenseClaim, "BX2026010001"), "<blnTemp>0</blnTemp>"));
  const std::string id = reply.selectSingleNode("//func/out/error/id").text();
  // rfind(…, 0) == 0 is a prefix test: a database failure answers a negative number after
  // "recordGet:".
  EXPECT_EQ(id.rfind("Corvane:CLoan:recordGet:-", 0), 0u) << id;
  EXPECT_EQ(rows("select count(*) from tempdb..sysobjects where name like 'vqtmp%'"), std::vector<std::string>{"0"});
  EXPECT_TRUE(claimMarks().empty());
}

TEST_F(CMakePZTest, ConversionPostsTheClaimedVoucherOrGivesItBack) {
  const std::string ts = rows("select Cast(ts As money) from KX_LoanVouch where AutoID = 2").front();
  const std::string loan = voucherRow("302", kLoan2, "JK2026010002", " ts='" + ts + "'");
  // A voucher changed since the client read it cannot be claimed for conversion.
  XmlDocument reply = serve(makepz(voucherRow("302", kLoan2, "JK2026010002", " ts='1'"), "<blnTemp>0</blnTemp>"));
  EXPECT_EQ(errorText(reply), GetResString("Z7.Corvane.0334", "zh-CN", "JK2026010002"));

  // Without //daily the conversion cannot tell the sources: refused, and the claim, the draft and
  // the row version are as before.
  reply = serve(makepz(loan, "<blnTemp>0</blnTemp>"));
  EXPECT_EQ(errorText(reply), GetResString("Z7.Corvane.0681", "zh-CN"));
  EXPECT_TRUE(claimMarks().empty());
  EXPECT_TRUE(maker_.state().claims.empty());
  EXPECT_EQ(rows("select count(*) from GL_accvouch"), std::vector<std::string>{"0"});
  EXPECT_EQ(rows("select count(*) from tempdb..sysobjects where name like 'vqtmp%'"), std::vector<std::string>{"0"});
  EXPECT_EQ(rows("select Cast(ts As money) from KX_LoanVouch where AutoID = 2").front(), ts);

  // The same loan with its current `ts` and a matching <daily> list converts successfully.
  reply = serve(makepz(loan, "<blnTemp>0</blnTemp><daily>" + loan + "</daily>"));
  EXPECT_TRUE(reply.selectSingleNode("//func/out/error").isNull()) << reply.xml();
  // Claims are released once the conversion has posted them, so the working state holds none after
  // success.
  EXPECT_TRUE(maker_.state().claims.empty());
  // The posted loan carries the posting maker and, as PZGUID, the batch id of the draft it was
  // converted from.
  EXPECT_EQ(rows("select strMakerID + '|' + PZGUID from KX_LoanVouch where AutoID = 2"),
            std::vector<std::string>{"周建国|" + maker_.state().batchId});
  // The ledger voucher is found by batch id: 5742.32 on the debit of 1221 and the same amount on
  // the credit of 1002.
  EXPECT_EQ(
      rows(
          "select ccode + '|' + Cast(md As nvarchar(20)) + '|' + Cast(mc As nvarchar(20)) from GL_accvouch where coutno_id = '" +
          maker_.state().batchId + "' order by inid"),
      (std::vector<std::string>{"1221|5742.32|0.00", "1002|0.00|5742.32"}));
}

std::string preview(const std::string& vouchers, const std::string& con = "") {
  // blnTemp 0 routes "getpzdata" to the preview. `con`, for example " con='1'", is pasted into
  // `in` to turn merging on.
  return "<req><func name='getpzdata'><in csign='记' dbill_date='2026-01-31'" + con + "><blnTemp>0</blnTemp>" +
         vouchers + "</in></func></req>";
}

// The attributes `columns` of every row of the reply, joined by "|".
std::vector<std::string> replyRows(const XmlDocument& reply, const std::vector<std::string>& columns) {
  // Reads the named attributes of each `row` of the reply in document order and joins them with
  // "|".
  std::vector<std::string> rows;
  for (const XmlNode& row : reply.selectNodes("//func/out/Rows/row")) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) text += (i ? "|" : "") + row.attribute(columns[i]);
    rows.push_back(text);
  }
  return rows;
}

TEST_F(CMakePZTest, PreviewClaimsNothingAndLeavesNoTable) {
  // Row versions of every loan and claim, compared after the preview to show that nothing was
  // claimed.
  const std::vector<std::string> before = rows(
      "select GUID, Cast(ts As money) from KX_LoanVouch union all select GUID, Cast(ts As money) from KX_ExpenVouch order by 1");
  const XmlDocument reply =
      serve(preview(voucherRow("302", kLoan2, "JK2026010002") + voucherRow("102", kIncomeClaim, "SR2026010002") +
                    voucherRow("201", kExpenseClaim, "BX2026010001")));
  // The preview answers the same nine lines as the draft, adding settle-style names and the
  // document total on every row.
  EXPECT_EQ(
      replyRows(reply, {"inid", "ccode", "md", "mc", "cexch_name", "cssname", "idoc"}),
      (std::vector<std::string>{"1|1221|5742.32|0|美元||4", "2|1002|0|5742.32|美元|银行转账|4", "3|2241|0|1077|美元||4",
                                "4|1001|1077|0|美元|现金|4", "5|660201|800|0|||4", "6|660202|1200|0|||4",
                                "7|660201|300|0|||4", "8|1001|0|1500||现金|4", "9|1221|0|800||现金|4"}));
  EXPECT_EQ(rows("select count(*) from tempdb..sysobjects where name like 'vqtmp%'"), std::vector<std::string>{"0"});
  EXPECT_EQ(
      rows(
          "select GUID, Cast(ts As money) from KX_LoanVouch union all select GUID, Cast(ts As money) from KX_ExpenVouch order by 1"),
      before);
}

TEST_F(CMakePZTest, PreviewMergesByTheOptions) {
  // A second loan of the same borrower, with another purpose, beside loan JK2026010001 (a cash
  // line of 3000, a bank line of 2000) and the expense claim.
  const std::string loan4 = kLoan4;
  addSecondLoan();
  const std::string vouchers = mergedVouchers();
  // A merged line names every source it joins, comma-separated, in VouchGUID.
  const std::string both = std::string(kLoan1) + "," + loan4;
  struct Case {
    const char* name;
    const char* con;
    const char* options;
    std::vector<std::string> lines;  // inid|account|md|mc|VouchGUID
  } const cases[] = {
      {"no merge",
       "",
       "",
       {"1|1221|3000|0|" + std::string(kLoan1), "2|1001|0|3000|" + std::string(kLoan1),
        "3|1221|2000|0|" + std::string(kLoan1), "4|1002|0|2000|" + std::string(kLoan1), "5|1221|100|0|" + loan4,
        "6|1001|0|100|" + loan4, "7|660201|800|0|" + std::string(kExpenseClaim),
        "8|660202|1200|0|" + std::string(kExpenseClaim), "9|660201|300|0|" + std::string(kExpenseClaim),
        "10|1001|0|1500|" + std::string(kExpenseClaim), "11|1221|0|800|" + std::string(kExpenseClaim)}},
      {"merged, options off",
       " con='1'",
       "",
       {"1|1221|5100|0|" + both, "2|1001|0|4600|" + both + "," + kExpenseClaim, "3|1002|0|2000|" + std::string(kLoan1),
        "4|660201|1100|0|" + std::string(kExpenseClaim), "5|660202|1200|0|" + std::string(kExpenseClaim),
        "6|1221|0|800|" + std::string(kExpenseClaim)}},
      {"merged, item lines by summary",
       " con='1'",
       "iokm_zy",
       {"1|1221|5000|0|" + std::string(kLoan1), "2|1001|0|4600|" + both + "," + kExpenseClaim,
        "3|1002|0|2000|" + std::string(kLoan1), "4|1221|100|0|" + loan4,
        "5|660201|1100|0|" + std::string(kExpenseClaim), "6|660202|1200|0|" + std::string(kExpenseClaim),
        "7|1221|0|800|" + std::string(kExpenseClaim)}},
      {"merged, payment lines by bill number",
       " con='1'",
       "opkm_pjbh",
       {"1|1221|5100|0|" + both, "2|1001|0|3100|" + both, "3|1002|0|2000|" + std::string(kLoan1),
        "4|660201|1100|0|" + std::string(kExpenseClaim), "5|660202|1200|0|" + std::string(kExpenseClaim),
        "6|1001|0|1500|" + std::string(kExpenseClaim), "7|1221|0|800|" + std::string(kExpenseClaim)}},
      {"merged, payment lines by settle style, all alike",
       " con='1'",
       "opkm_jsfs",
       {"1|1221|5100|0|" + both, "2|1001|0|4600|" + both + "," + kExpenseClaim, "3|1002|0|2000|" + std::string(kLoan1),
        "4|660201|1100|0|" + std::string(kExpenseClaim), "5|660202|1200|0|" + std::string(kExpenseClaim),
        "6|1221|0|800|" + std::string(kExpenseClaim)}},
      {"merged, payment lines by summary",
       " con='1'",
       "opkm_zy",
       {"1|1221|5100|0|" + both, "2|1001|0|3000|" + std::string(kLoan1), "3|1002|0|2000|" + std::string(kLoan1),
        "4|1001|0|100|" + loan4, "5|660201|1100|0|" + std::string(kExpenseClaim),
        "6|660202|1200|0|" + std::string(kExpenseClaim), "7|1001|0|1500|" + std::string(kExpenseClaim),
        "8|1221|0|800|" + std::string(kExpenseClaim)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Turns off the module's options whose id starts with 2 before each case, then turns on only
    // the case's option by name.
    account_.execute("UPDATE AccInformation SET cValue = 'false' WHERE cSysID = 'KX' AND cID LIKE '2%'");
    if (*c.options)
      account_.execute(std::string("UPDATE AccInformation SET cValue = 'True' WHERE cName = '") + c.options + "'");
    const XmlDocument reply = serve(preview(vouchers, c.con));
    EXPECT_EQ(replyRows(reply, {"inid", "ccode", "md", "mc", "VouchGUID"}), c.lines) << reply.xml();
    // The claim's three attachments stay the voucher's document count, merged or not.
    for (const std::string& idoc : replyRows(reply, {"idoc"})) EXPECT_EQ(idoc, "3");
    EXPECT_EQ(rows("select count(*) from tempdb..sysobjects where name like 'vqtmp%'"), std::vector<std::string>{"0"});
  }
}

TEST_F(CMakePZTest, PreviewRefusals) {
  // An expense claim paid nothing and writing nothing off is not settled; a loan of 0 has no
  // amounts to show.
  account_.execute("DELETE FROM KX_BalanceInfo");
  account_.execute("DELETE FROM KX_ExpenLoanInfo");
  XmlDocument reply = serve(preview(voucherRow("201", kExpenseClaim, "BX2026010001")));
  // The claim's items total 800 + 1200 + 300 = 2300, while 0.00 was paid or written off.
  EXPECT_EQ(errorText(reply), GetResString("Z7.Corvane.0801", "zh-CN", "BX2026010001", "0.00", "2,300.00"));
  account_.execute("UPDATE KX_LoanVouch_Sub SET dblMoney = 0 WHERE MGuid = '" + std::string(kLoan2) + "'");
  // With its only sub-line at zero, the loan's draft has no amount to number, and the preview
  // refuses it.
  reply = serve(preview(voucherRow("302", kLoan2, "JK2026010002")));
  EXPECT_EQ(errorText(reply), GetResString("Z7.Corvane.0312", "zh-CN"));
  EXPECT_EQ(rows("select count(*) from tempdb..sysobjects where name like 'vqtmp%'"), std::vector<std::string>{"0"});
}

// The lines of a preview's reply, as the client sends them back to be saved.
std::string previewedLines(const XmlDocument& preview) {
  std::string lines;
  // Each row's XML is sent back unchanged, attributes and all, as the <Rows> of "SaveTempPZData".
  for (const XmlNode& row : preview.selectNodes("//func/out/Rows/row")) lines += row.xml();
  return lines;
}

// A preview saved as it was shown, merged by any of the options or not merged, is posted as shown:
// its lines book what the vouchers paid, however the merge joined them.
struct RoundTrip {
  const char* con;
  const char* option;
};

// Runs the round trip once per merge setting, on the same fixture as the other tests.
class PreviewRoundTrip : public CMakePZTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(PreviewRoundTrip, AnUnchangedPreviewIsPostedAsShown) {
  addSecondLoan();
  // The same option reset as the merge test, so each parameter sees only its own option.
  account_.execute("UPDATE AccInformation SET cValue = 'false' WHERE cSysID = 'KX' AND cID LIKE '2%'");
  if (*GetParam().option)
    account_.execute(std::string("UPDATE AccInformation SET cValue = 'True' WHERE cName = '") + GetParam().option +
                     "'");
  const XmlDocument shown = serve(preview(mergedVouchers(), GetParam().con));
  const std::vector<std::string> lines = replyRows(shown, {"inid", "ccode", "md", "mc", "cn_id"});
  ASSERT_FALSE(lines.empty()) << shown.xml();
  std::string daily;
  // The voucher numbers are left empty; each source carries its current `ts` so that the save can
  // claim it.
  for (const char* guid : {kLoan1, kLoan4, kExpenseClaim}) {
    // Comparing pointers works here because `guid` walks over the very constants being compared.
    const char* head = guid == kExpenseClaim ? "KX_ExpenVouch" : "KX_LoanVouch";
    daily += voucherRow(
        guid == kExpenseClaim ? "201" : "301", guid, "",
        " ts='" + rows(std::string("select Cast(ts As money) from ") + head + " where GUID = '" + guid + "'").front() +
            "'");
  }
  const XmlDocument saved =
      serve("<req><func name='SaveTempPZData'><in csign='记' dbill_date='2026-01-31'" + std::string(GetParam().con) +
            "/><daily>" + daily + "</daily><Rows>" + previewedLines(shown) + "</Rows></func></req>");
  // A clean save answers an empty `out`: no error and no warning.
  EXPECT_TRUE(saved.selectSingleNode("//func/out").firstChild().isNull()) << saved.xml();
  // The ledger has exactly the preview's lines, with the same numbering, accounts, amounts and
  // bill numbers.
  EXPECT_EQ(rows("select inid, ccode, md, mc, cn_id from GL_accvouch order by inid"), lines);
}

INSTANTIATE_TEST_SUITE_P(Merges, PreviewRoundTrip,
                         ::testing::Values(RoundTrip{"", ""}, RoundTrip{" con='1'", ""},
                                           RoundTrip{" con='1'", "iokm_zy"}, RoundTrip{" con='1'", "opkm_pjbh"},
                                           RoundTrip{" con='1'", "opkm_jsfs"}, RoundTrip{" con='1'", "opkm_zy"}));

TEST_F(CMakePZTest, ReadsALedgerVoucherMadeHereByItsCode) {
  account_.execute(
      "INSERT INTO GL_accvouch (iperiod, csign, ino_id, inid, dbill_date, cdigest, ccode, md, mc, cdept_id, coutsysname, coutno_id) VALUES (1, '记', 5, 1, '2026-01-31', 'a''b', '1221', 10, 0, '0301', 'kx', 'B1'), (1, '记', 5, 2, '2026-01-31', 'a''b', '1001', 0, 10, NULL, 'kx', 'B1'), (1, '记', 5, 1, '2026-01-31', 'other', '1001', 1, 0, NULL, 'GL', NULL)");
  XmlDocument reply =
      serve("<req><func name='getpzdata'><in><blnTemp>1</blnTemp><strpzcode>记-1-5</strpzcode></in></func></req>");
  // The answer adds the account name, the department name and the sign's text to the stored
  // columns.
  EXPECT_EQ(replyRows(reply, {"ccode", "ccodename", "md", "mc", "cdigest", "cdept_name", "ctext"}),
            (std::vector<std::string>{"1221|Director's fund|10|0|a'b|华东销售组|记账凭证",
                                      "1001|库存现金|0|10|a'b||记账凭证"}));
  reply = serve(
      "<req><func name='getpzdata'><in><blnTemp>1</blnTemp><strpzcode>记-1-6' or ''='</strpzcode></in></func></req>");
  EXPECT_EQ(reply.selectNodes("//func/out/Rows/row").size(), 0u);
  EXPECT_TRUE(reply.selectSingleNode("//func/out/Rows"));
}

// "SaveTempPZData" of the edited `lines` of loan JK2026010002, as the client read it at `ts`.
std::string saveEdited(const std::string& lines, const std::string& ts) {
  // The edited lines go to <Rows>, and the loan in <daily> carries the `ts` the client read. A
  // stale `ts` makes the conversion refuse.
  return "<req><func name='SaveTempPZData'><in csign='记' dbill_date='2026-01-31'/><daily><row strtypecode='302' "
         "guid='" +
         std::string(kLoan2) + "' ts='" + ts + "'/></daily><Rows>" + lines + "</Rows></func></req>";
}

TEST_F(CMakePZTest, NoDraftTableOutlivesTheFuncThatMadeIt) {
  // Lines of the loan's preview, sent back unchanged by the edited-draft cases.
  const std::string lines = previewedLines(serve(preview(voucherRow("302", kLoan2, "JK2026010002"))));
  const std::string ts = rows("select Cast(ts As money) from KX_LoanVouch where AutoID = 2").front();
  const std::string loan1 =
      voucherRow("301", kLoan1, "JK2026010001",
                 " ts='" + rows("select Cast(ts As money) from KX_LoanVouch where AutoID = 1").front() + "'");
  struct Case {
    const char* name;
    std::string request;
    std::string error;
    const char* ledgerVouchers;  // made so far
  } const cases[] = {
      {"a draft", makepz(voucherRow("302", kLoan2, "JK2026010002")), "", "0"},
      {"a draft that fails",
       makepz(voucherRow("302", kLoan2, "JK2026010002") + voucherRow("302", kLoan2, "JK2026010002"),
              "<blnTemp>0</blnTemp>"),
       GetResString("Z7.Corvane.0334", "zh-CN", "JK2026010002"), "0"},
      {"an edited draft whose conversion is refused", saveEdited(lines, "1"), GetResString("Z7.Corvane.0167", "zh-CN"),
       "0"},
      {"an edited draft", saveEdited(lines, ts), "", "1"},
      {"a conversion", makepz(loan1, "<blnTemp>0</blnTemp><daily>" + loan1 + "</daily>"), "", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const XmlDocument reply = serve(c.request);
    EXPECT_EQ(errorText(reply), c.error) << reply.xml();
    EXPECT_EQ(rows("select count(distinct coutno_id) from GL_accvouch"), std::vector<std::string>{c.ledgerVouchers});
    EXPECT_EQ(rows("select count(*) from tempdb..sysobjects where name like 'vqtmp%'"), std::vector<std::string>{"0"});
    // The birth record kept for each scratch table must be gone with the table.
    EXPECT_EQ(rows("select count(*) from tempdb..ScratchTableBirth"), std::vector<std::string>{"0"});
  }
}

// An importer that ends the process when it is to write the voucher: a request killed half-way.
class KillingImporter final : public VoucherImporter {
 public:
  bool InitLogin(const LoginContext&) override { return true; }
  void TableName(const std::string& draftTable) override { table_ = draftTable; }
  std::string TableName() const override { return table_; }
  // Ends the process at once, without unwinding, so no drop runs and no destructor runs after the
  // draft's commit.
  bool Run() override { std::_Exit(0); }
  std::int32_t LastErrorNumber() const override { return 0; }
  std::string LastErrorText() const override { return {}; }

 private:
  std::string table_;
};

void serveKilledInTheImporter(const CaseAccount& account, const std::string& request) {
  TestHost host;
  // A host of its own whose importer factory answers the killing importer, so only this request is
  // cut short.
  host.voucherImporters = [](db::Connection&) { return std::make_unique<KillingImporter>(); };
  const std::unique_ptr<EmbeddedLoginContext> login =
      account.logIn("demo", "zh-CN", DateTime::parse("2026-1-31"), &host);
  XmlDocument document;
  document.loadXML(request);
  // Goes through the object's handler, as the dispatcher does, so that the module lock and the
  // func-end drop are in play.
  CMakePZ().myHandle(login.get(), document);
}

TEST_F(CMakePZTest, ADraftLeftByAKilledRequestIsSweptOnceADayOld) {
  const std::string lines = previewedLines(serve(preview(voucherRow("302", kLoan2, "JK2026010002"))));
  const std::string ts = rows("select Cast(ts As money) from KX_LoanVouch where AutoID = 2").front();
  // The request runs in a child process, which must not use the SQLite handles of this one.
  db::ConnectionPool::shared().clear();
  // A death test: the request runs in a child process, and `_Exit(0)` makes it end with code 0.
  EXPECT_EXIT(serveKilledInTheImporter(account_, saveEdited(lines, ts)), ::testing::ExitedWithCode(0), "");
  // The edited draft was committed before the importer ran; its drop never ran. Young, it stays
  // when the account is opened; a day old, it goes.
  const std::string draftTables = "select count(*) from tempdb..sysobjects where name like 'vqtmp%'";
  EXPECT_EQ(rows(draftTables), std::vector<std::string>{"1"});
  // Backdates the leftover draft's birth by years, making it older than a day.
  account_.execute("UPDATE tempdb..ScratchTableBirth SET dCreated = '2000-01-01 00:00:00'");
  // The query opens a fresh connection to the account, and that open is where the old draft is
  // swept.
  EXPECT_EQ(rows(draftTables), std::vector<std::string>{"0"});
  EXPECT_EQ(rows("select count(*) from tempdb..ScratchTableBirth"), std::vector<std::string>{"0"});
  // The child died before the importer wrote anything, so the ledger stays empty.
  EXPECT_EQ(rows("select count(*) from GL_accvouch"), std::vector<std::string>{"0"});
}

// The embedded cheque book, noting at each cheque it examines whether it can write the account
// without waiting: a book asked while the request still holds the account's write lock waits for
// the request itself.
class LockProbingBook final : public ChequeBook {
 public:
  explicit LockProbingBook(std::vector<bool>& lockFree) : lockFree_(lockFree) {}
  // Each override forwards to the embedded book; only ZPControl also records the probe.
  void setZzLogin(LoginContext& login) override { book_->setZzLogin(login); }
  void setZzSys(ChequeCommon& common) override {
    common_ = &common;
    book_->setZzSys(common);
  }
  bool ZPControl(std::string& chequeElement) override {
    // One entry per cheque examined, taken before the real book handles it.
    lockFree_.push_back(writeLockFree());
    return book_->ZPControl(chequeElement);
  }
  int zpcheck() const override { return book_->zpcheck(); }
  std::string zpmsg() const override { return book_->zpmsg(); }
  void StartZPDJ(bool option1, bool option2) override { book_->StartZPDJ(option1, option2); }
  void UpdateZPDJ() override { book_->UpdateZPDJ(); }

 private:
  // A write on the book's own connection that changes nothing, given a second.
  bool writeLockFree() const {
    // Relies on setZzSys having run first: common_ is null until then.
    db::Connection& book = common_->database().connection();
    const int timeout = book.commandTimeout();
    // One second is enough to tell a held write lock from a free one, and the old timeout is put
    // back afterwards.
    book.setCommandTimeout(1);
    bool written = true;
    try {
      book.execute("update ChequeBookClosing set dClosedThrough = dClosedThrough");
    } catch (const RuntimeError&) {
      written = false;
    }
    book.setCommandTimeout(timeout);
    return written;
  }

  // The real embedded book, created with the probe and driven through every call.
  std::unique_ptr<ChequeBook> book_ = embeddedChequeComponents().book();
  ChequeCommon* common_ = nullptr;
  // Refers to the test's own vector, which must outlive the book.
  std::vector<bool>& lockFree_;
};

// BX2026010001 pays its 1500 by cheque ZP0001 from the bank account 1002; the cheque book notes
// whether the request still held the write lock when it was asked.
class ChequeRegistrationTest : public CMakePZTest {
 protected:
  void SetUp() override {
    CMakePZTest::SetUp();
    // Turns the claim's 1500 payment into cheque ZP0001 with settle style 2. The added payment
    // setting books that style in local currency on 1002.
    account_.execute(
        "UPDATE KX_BalanceInfo SET strBalanceID = '2', strBillID = 'ZP0001' WHERE GUID = '{0E1F2A3B-0000-4000-8000-000000000012}'");
    account_.execute(
        "INSERT INTO KX_PzSet_OP (strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('付款', '2', '', '人民币', '1002')");
    ChequeComponents cheques = embeddedChequeComponents();
    // Each book the host asks for is a probe writing into this test's vector.
    cheques.book = [this] { return std::make_unique<LockProbingBook>(lockFree_); };
    host_.cheques = cheques;
  }

  void expectRegisteredOutsideTheRequestsLock(const XmlDocument& reply) {
    EXPECT_TRUE(reply.selectSingleNode("//func/out").firstChild().isNull()) << reply.xml();
    // Exactly one cheque was examined, and the account could be written at that moment, so
    // registration ran after the request's commit.
    EXPECT_EQ(lockFree_, std::vector<bool>{true});
    // The cheque is registered on 1002 with the claim's 1500 and marked written.
    EXPECT_EQ(rows("select cn_id, cCode, mc, cperson, bWritten from ChequeBook"),
              std::vector<std::string>{"ZP0001|1002|1500|王海涛|True"});
    // The claim's PZGUID is the latest ledger batch, so the conversion posted it before its cheque
    // was registered.
    EXPECT_EQ(
        rows(
            "select count(*) from KX_ExpenVouch where AutoID = 3 and PZGUID = (select max(coutno_id) from GL_accvouch)"),
        std::vector<std::string>{"1"});
  }

  // The claim's current row version as text, for the `ts` a conversion requires.
  std::string claimTs() { return rows("select Cast(ts As money) from KX_ExpenVouch where AutoID = 3").front(); }

  std::vector<bool> lockFree_;
};

TEST_F(ChequeRegistrationTest, MakepzRegistersTheChequesAfterItsCommit) {
  const std::string claim = voucherRow("201", kExpenseClaim, "BX2026010001", " ts='" + claimTs() + "'");
  // The same claim goes in <rows> and in <daily>, and blnTemp 0 asks for the conversion.
  expectRegisteredOutsideTheRequestsLock(serve(makepz(claim, "<blnTemp>0</blnTemp><daily>" + claim + "</daily>")));
}

TEST_F(ChequeRegistrationTest, AnEditedDraftRegistersTheChequesAfterItsCommit) {
  // The client's path for an edited draft: preview first, then save the lines as shown.
  const XmlDocument shown = serve(preview(voucherRow("201", kExpenseClaim, "BX2026010001")));
  std::string lines;
  for (const XmlNode& row : shown.selectNodes("//func/out/Rows/row")) lines += row.xml();
  const std::string claim = voucherRow("201", kExpenseClaim, "BX2026010001", " ts='" + claimTs() + "'");
  expectRegisteredOutsideTheRequestsLock(
      serve("<req><func name='SaveTempPZData'><in csign='记' dbill_date='2026-01-31'/><daily>" + claim +
            "</daily><Rows>" + lines + "</Rows></func></req>"));
}

}  // namespace
}  // namespace corvane

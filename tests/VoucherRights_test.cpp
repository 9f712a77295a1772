#include "vouchers/VoucherRights.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "claims/CExpense.h"
#include "core/CPubMsg.h"
#include "loans/CLoan.h"
#include "platform/com/RuntimeError.h"
#include "request/QueryBuilders.h"
#include "request/RequestHost.h"
#include "support/VoucherTestAccount.h"
#include "vouchers/VoucherKinds.h"

namespace corvane {
namespace {

class VoucherRightsTest : public VoucherTestAccount {
 protected:
  VoucherRightsTest() {
    // Loan 9 and claim 9 are the clerk's own and within his rights; the demo's loan 2 (department
    // 04) and claims 1 (income template) and 4 (department 04) name him as maker, but stay outside.
    account_.execute(
        "Insert Into KX_LoanVouch (GUID,AutoID,strTypeCode,strVouchID,strDepartID,strLoanID,strPersonID,blnAudi) Values ('{L9}',9,'301','JK9','0301','0005','李晓燕',0)");
    account_.execute(
        "Insert Into KX_ExpenVouch (GUID,AutoID,strTypeCode,strVouchID,strDepartID,strLoanID,strPersonID,blnAudi) Values ('{C9}',9,'201','BX9','02','0003','李晓燕',0)");
    account_.execute("Update KX_LoanVouch Set strPersonID = '李晓燕' Where AutoID = 2");
    account_.execute("Update KX_ExpenVouch Set strPersonID = '李晓燕' Where AutoID In (1, 4)");
  }

  std::string serve(RequestClass& object, const std::string& user, const std::string& func, const std::string& autoId) {
    const XmlDocument document =
        account_.serve(object, "<req><func name='" + func + "'><in><a AutoID='" + autoId + "'/></in></func></req>",
                       user, "zh-CN", DateTime::parse("2026-03-15"));
    return document.selectSingleNode("//func/out").xml();
  }
};

// Every voucher read, also of the public services, answers a voucher outside the user's rights
// exactly as one that does not exist, while the user's own voucher and the administrator's read
// are found.
TEST_F(VoucherRightsTest, ReadsAnswerAVoucherOutsideTheRightsAsAnUnknownOne) {
  struct Case {
    const char* name;
    std::unique_ptr<RequestClass> (*make)();
    const char* func;
    const char* outside;
    const char* own;
  };
  const auto loan = [] { return std::unique_ptr<RequestClass>(std::make_unique<CLoan>()); };
  const auto claim = [] { return std::unique_ptr<RequestClass>(std::make_unique<CExpense>()); };
  const auto pub = [] { return std::unique_ptr<RequestClass>(std::make_unique<CPubMsg>()); };
  const Case cases[] = {
      {"loan head", loan, "vchgetloanheaddata", "2", "9"},
      {"loan lines", loan, "vchgetloanbodydata", "2", "9"},
      {"claim head, another department", claim, "vchgetloanheaddata", "4", "9"},
      {"claim head, an income template", claim, "vchgetloanheaddata", "1", "9"},
      {"claim lines", claim, "vchgetloanbodydata", "4", "9"},
      {"public loan head", pub, "vchgetloanheaddata", "2", "9"},
      {"public loan lines", pub, "vchgetloanbodydata", "2", "9"},
      {"public claim head", pub, "vchgetexpenheaddata", "4", "9"},
      {"public claim lines", pub, "vchgetExpenbodydata", "4", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string unknown = serve(*c.make(), "clerk", c.func, "999");
    const std::string outside = serve(*c.make(), "clerk", c.func, c.outside);
    EXPECT_EQ(outside, unknown);
    EXPECT_EQ(outside.find("z:row"), std::string::npos) << outside;
    const std::string administrator = serve(*c.make(), "demo", c.func, c.outside);
    EXPECT_NE(administrator.find("z:row"), std::string::npos) << administrator;
    if (std::string(c.func).find("head") != std::string::npos) {
      const std::string own = serve(*c.make(), "clerk", c.func, c.own);
      EXPECT_NE(own.find("z:row"), std::string::npos) << own;
    }
  }
}

// The check of a new voucher's values, the check of a stored voucher and the narrowed head table
// agree: a head row passes exactly when the voucher stored with its values lies within the rights.
TEST_F(VoucherRightsTest, ANewVoucherPassesExactlyWhenTheStoredOneIsWithinTheRights) {
  const auto clerk = account_.logIn("clerk", "zh-CN", DateTime::parse("2026-03-15"));
  int within = 0;
  int outside = 0;
  for (const VoucherKind* table : {&kLoanKind, &kExpenseClaimKind}) {
    const VoucherRights rights(*clerk, table->headTable);
    db::Recordset rs;
    rs.open(
        "Select AutoID,strTypeCode,strDepartID,strLoanID,strItemID,strPersonID From " + std::string(table->headTable),
        connection_, db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.eof(); rs.moveNext()) {
      const std::string autoId = NullToStr(rs.field("AutoID").value());
      SCOPED_TRACE(std::string(table->headTable) + " " + autoId);
      std::string row = "<row";
      for (const char* column : {"strTypeCode", "strDepartID", "strLoanID", "strItemID", "strPersonID"}) {
        row += std::string(" ") + column + "='" + XmlEncode(NullToStr(rs.field(column).value())) + "'";
      }
      XmlDocument head;
      ASSERT_TRUE(head.loadXML(row + "/>"));
      const std::string type = NullToStr(rs.field("strTypeCode").value());
      const VoucherKind& kind = table->headTable == kLoanKind.headTable ? kLoanKind : claimKindOf(type);
      bool passes = true;
      try {
        requireHeadWithinRights(*clerk, connection_, head.documentElement(), kind);
      } catch (const RuntimeError&) {
        passes = false;
      }
      EXPECT_EQ(passes, rights.containsId(connection_, autoId));
      EXPECT_EQ(passes,
                scalar("Select Count(*) From " + rights.source(connection_) + " Where AutoID = " + autoId) == "1");
      ++(passes ? within : outside);
    }
  }
  EXPECT_GE(within, 2);
  EXPECT_GE(outside, 3);
}

// Inside a request a voucher asked for again is answered as the connection left it: a write in
// between that moves the voucher out of the rights is seen.
TEST_F(VoucherRightsTest, AVoucherAskedAgainInARequestIsSeenAsTheConnectionLeftIt) {
  const auto clerk = account_.logIn("clerk", "zh-CN", DateTime::parse("2026-03-15"), &host_);
  const RequestHostScope request(host_);
  const VoucherRights rights(*clerk, kLoanKind.headTable);
  EXPECT_TRUE(rights.containsId(connection_, "9"));
  EXPECT_TRUE(rights.containsId(connection_, "9"));
  connection_.execute("Update KX_LoanVouch Set strDepartID = '04' Where AutoID = 9");
  EXPECT_FALSE(rights.containsId(connection_, "9"));
  EXPECT_FALSE(VoucherRights(*clerk, kLoanKind.headTable).containsId(connection_, "9"));
}

// After a deletion the next claim within the rights becomes current, not the next one stored.
TEST_F(VoucherRightsTest, DeletionMovesToTheNextClaimWithinTheRights) {
  account_.execute(
      "Insert Into KX_ExpenVouch (GUID,AutoID,strTypeCode,strVouchID,strDepartID,strLoanID,strPersonID,blnAudi) Values ('{C10}',10,'201','BX10','04','0009','李晓燕',0)");
  account_.execute(
      "Insert Into KX_ExpenVouch (GUID,AutoID,strTypeCode,strVouchID,strDepartID,strLoanID,strPersonID,blnAudi) Values ('{C11}',11,'202','BX11','02','0003','李晓燕',0)");
  const std::string ts = scalar("Select Cast(ts As money) From KX_ExpenVouch Where AutoID = 9");
  const auto clerk = account_.logIn("clerk", "zh-CN", DateTime::parse("2026-03-15"));
  XmlDocument document;
  ASSERT_TRUE(document.loadXML("<req><func name='delvouch'><in><strAutoID>9</strAutoID><ts>" + ts +
                               "</ts><type>KX03</type></in></func></req>"));
  CExpense claim;
  claim.myHandle(clerk.get(), document);
  EXPECT_FALSE(document.selectSingleNode("//error")) << document.xml();
  EXPECT_EQ(claim.AutoID, "11");
  EXPECT_EQ(claim.strCardNum, "KX03");
  EXPECT_EQ(scalar("Select Count(*) From KX_ExpenVouch Where AutoID = 9"), "0");
}

// The template rights narrow the head table by the list of operation types whose templates they
// allow, read on the connection: the same vouchers as the types' own condition on
// KX_OperationType gives, and none when no type shows an allowed template.
TEST_F(VoucherRightsTest, TheTemplateRightsNameTheOperationTypesTheyAllow) {
  const auto clerk = account_.logIn("clerk", "zh-CN", DateTime::parse("2026-03-15"));
  const std::string source = VoucherRights(*clerk, kLoanKind.headTable).source(connection_);
  EXPECT_NE(source.find(" And strTypeCode IN ('301','302')) As KX_LoanVouch"), std::string::npos) << source;
  const std::string byTheTypes =
      GetAuthSource(*clerk, "KX_LoanVouch", false) +
      " v Where strTypeCode IN (Select strCode From KX_OperationType Where strShowModel In ('11','12'))";
  for (const char* fingerprint : {"Count(*)", "Sum(AutoID)"}) {
    EXPECT_EQ(scalar(std::string("Select ") + fingerprint + " From " + source),
              scalar(std::string("Select ") + fingerprint + " From " + byTheTypes))
        << fingerprint;
  }
  ASSERT_TRUE(VoucherRights(*clerk, kLoanKind.headTable).containsId(connection_, "9"));

  account_.execute("Delete From RowRightGrant Where cBusObject = 'djmb'");
  account_.execute(
      "Insert Into RowRightGrant (cHolder_ID, iIsUser, cBusObject, cKey, cObjectID) Values ('clerk', 1, 'djmb', 'KX01', 'Z9')");
  const VoucherRights none(*clerk, kLoanKind.headTable);
  EXPECT_NE(none.source(connection_).find(" And 1=2) As KX_LoanVouch"), std::string::npos) << none.source(connection_);
  EXPECT_FALSE(none.containsId(connection_, "9"));
}

// The clerk's grants are kept from one request to the next while they stand: the very next request
// of his login lists the loans in entry as each change of them leaves his rights (his own grant
// removed and given back, his group left and joined, controlled objects switched off and on, a
// template right removed and given back, his name changed). Loan 2 lies outside his department,
// borrower and item rights, loan 9 within all of them.
TEST_F(VoucherRightsTest, TheNextRequestOfALoginListsAsEachChangeOfItsGrantsLeavesThem) {
  const auto clerk = account_.logIn("clerk", "zh-CN", DateTime::parse("2026-03-15"));
  const auto listed = [&clerk] {
    CLoan loan;
    XmlDocument request;
    EXPECT_TRUE(
        request.loadXML("<req><func name='getVouchListID'><in><Director>-1</Director><strAutoID/></in>"
                        "</func></req>"));
    loan.myHandle(clerk.get(), request);
    std::string ids;
    for (const XmlNode& row : request.selectNodes("//func/out/Rows/row")) {
      ids += (ids.empty() ? "" : ",") + row.attribute("AutoID");
    }
    return ids;
  };
  const std::string grant = "Insert Into RowRightGrant (cHolder_ID, iIsUser, cBusObject, cKey, cObjectID) Values ";
  struct Case {
    std::string change, listed;
  } const cases[] = {
      {"Delete From RowRightGrant Where cHolder_ID = 'clerk' And cObjectID = '0005'", ""},
      {grant + "('clerk', 1, 'person', '', '0005')", "9"},
      {"Delete From vqsystem..UA_Role Where cUser_id = 'clerk'", ""},
      {"Insert Into vqsystem..UA_Role (cUser_id, cgroup_id) Values ('clerk', 'KXCLERK')", "9"},
      {"Update RowRightObject Set bControl = 0 Where cBusObject In ('department', 'person', 'fitem')", "9,2"},
      {"Update RowRightObject Set bControl = 1", "9"},
      {"Delete From RowRightGrant Where cBusObject = 'djmb' And cKey = 'KX01'", ""},
      {grant + "('KXCLERK', 0, 'djmb', 'KX01', '11')", "9"},
      {"Update vqsystem..UA_User Set cUser_Name = 'Li' Where cUser_ID = 'clerk'", ""},
  };
  EXPECT_EQ(listed(), "9");
  for (const Case& c : cases) {
    account_.execute(c.change);
    EXPECT_EQ(listed(), c.listed) << c.change;
  }
}

// The operation types the template rights allow are read once per request, never for longer: the
// navigation of a later request sees a template changed in between.
TEST_F(VoucherRightsTest, ALaterRequestSeesTheTemplatesAsTheyStandThen) {
  const auto firstLoans = [this] {
    CLoan loan;
    const XmlDocument reply = account_.serve(
        loan, "<req><func name='getVouchListID'><in><Director>0</Director><strAutoID/></in></func></req>", "clerk",
        "zh-CN", DateTime::parse("2026-03-15"));
    return reply.selectSingleNode("//func/out").xml();
  };
  const std::string before = firstLoans();
  EXPECT_NE(before.find("AutoID=\"9\""), std::string::npos) << before;
  account_.execute("Update KX_OperationType Set strShowModel = '31' Where strCode = '301'");
  const std::string after = firstLoans();
  EXPECT_EQ(after.find("AutoID=\"9\""), std::string::npos) << after;
}

TEST(VoucherRights, TemplateRightsOfOneCardMakeTheLoanCondition) {
  const std::string none[] = {"1=2"};
  const std::string all[] = {""};
  const std::string two[] = {"'11','12'"};
  EXPECT_EQ(templateTypeCondition(none), "( 1=2)");
  EXPECT_EQ(templateTypeCondition(all), "");
  EXPECT_EQ(templateTypeCondition(two), "( (strShowModel in ('11','12')) )");
}

}  // namespace
}  // namespace corvane

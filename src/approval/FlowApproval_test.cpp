// The flow funcs of CAudit against a flow that answers as a test scripts it: the flow's own texts
// reach the client with the voucher's GUID replaced or removed, and a flow that fails half-way
// leaves the voucher and its flow as they were.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "approval/CAudit.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "support/CaseAccount.h"
#include "support/TestHost.h"

namespace corvane {
namespace {

constexpr const char* kWaitingIncome = "{7C2E9B40-1D3F-4E6A-8B02-000000000002}";  // SR2026010002, flow 46 waiting
constexpr const char* kOfficeClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000004}";    // BX2026010002, 450, dept 04

// What the scripted flow does instead of the embedded one.
struct FlowScript {
  bool approveHalfWay = false;      // ApproveStep writes its step, then refuses naming the GUID
  bool refuseUndo = false;          // UndoStep refuses
  bool silentRemoval = false;       // RemoveFromFlow refuses without a reason
  bool infoRefused = false;         // GetFlowInfo refuses naming the GUID
  bool historyWithoutStep = false;  // GetHistory answers a record whose step is Null
  bool busy = false;                // IsInFlow fails as a busy database does
};

// Delegates every call to the embedded flow unless the script says otherwise. A scripted refusal
// stores its reason so that LastErrorText reports it instead of the embedded flow's text.
class ScriptedFlow final : public ApprovalFlowServer {
 public:
  explicit ScriptedFlow(const FlowScript& script) : script_(script) {}

  // The last scripted reason wins over the embedded flow's text; without one the embedded flow
  // answers.
  void LastErrorText(std::string& text) const override {
    if (reason_) {
      text = *reason_;
    } else {
      inner_->LastErrorText(text);
    }
  }
  void SetLogin(LoginContext& login) override { inner_->SetLogin(login); }
  bool RemoveFromFlow(db::Connection& c, const std::string& t, const std::string& g, const std::string& s) override {
    // An empty reason lets the withdrawal test check the fixed text for a refusal that names no
    // cause.
    if (script_.silentRemoval) return refuse("");
    return inner_->RemoveFromFlow(c, t, g, s);
  }
  bool AllowChange(db::Connection& c, const std::string& t, const std::string& g, const std::string& s) override {
    return inner_->AllowChange(c, t, g, s);
  }
  bool IsInFlow(db::Connection& c, const std::string& t, const std::string& g, const std::string& s) override {
    // Raised before the flow is consulted, so each func ends with its retry error and writes
    // nothing.
    if (script_.busy) throw RuntimeError(errnum::kDbTimeout, "busy");
    return inner_->IsInFlow(c, t, g, s);
  }
  bool QueryFlow(db::Connection& c, const std::string& t, std::vector<std::string>& g,
                 std::vector<std::string>& s) override {
    return inner_->QueryFlow(c, t, g, s);
  }
  bool SubmitToFlow(db::Connection& c, const std::string& t, const std::string& g, const std::string& code,
                    const std::string& d) override {
    return inner_->SubmitToFlow(c, t, g, code, d);
  }
  bool ApproveStep(db::Connection& c, const std::string& t, const std::string& g, const std::string& task,
                   const std::string& s) override {
    // The embedded step runs first so its writes sit in the voucher's transaction, and only then
    // is the refusal scripted. The reason names the GUID twice, and the test expects both
    // occurrences replaced by the voucher number.
    const bool approved = inner_->ApproveStep(c, t, g, task, s);
    if (script_.approveHalfWay) return refuse("step of " + g + " refused, " + g);
    return approved;
  }
  bool UndoStep(db::Connection& c, const std::string& t, const std::string& g, const std::string& s) override {
    if (script_.refuseUndo) return refuse("no undo");
    return inner_->UndoStep(c, t, g, s);
  }
  void IsFinished(bool& finished) const override { inner_->IsFinished(finished); }
  bool GetFlowInfo(db::Connection& c, const std::string& t, const std::string& g, const std::string& u,
                   const std::string& s, bool w, std::string& info) override {
    if (script_.infoRefused) return refuse("no information on " + g + ".");
    return inner_->GetFlowInfo(c, t, g, u, s, w, info);
  }
  bool GetHistory(db::Connection& c, const std::string& t, const std::string& g, const std::string& s, bool& all,
                  db::Recordset& history, std::string& text) override {
    if (!script_.historyWithoutStep) return inner_->GetHistory(c, t, g, s, all, history, text);
    // A single history record with a Null step and values holding a quote, an ampersand and an
    // angle bracket, to test escaping and the missing label.
    history.openReadOnly(
        "Select 'O''Neil' As cUser_Name, Null As EAA_Name, 'a & <b>' As remark, '2026-01-09 08:00:00' As EA_time", c);
    text = "<flowhistory/>";
    return true;
  }

 private:
  // Stores the reason for LastErrorText and returns false, the refusal value of every flow call.
  bool refuse(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  // Refers to the fixture's script, so each test's settings reach the flows it makes.
  const FlowScript& script_;
  // The embedded flow that receives every call the script does not take over.
  std::unique_ptr<ApprovalFlowServer> inner_ = EmbeddedHost::instance().approvalFlow();
  std::optional<std::string> reason_;
};

class FlowFuncTest : public ::testing::Test {
 protected:
  // Serves `request` with CAudit over the scripted flow, as `user`; answers the reply document.
  std::string serve(const std::string& request, const std::string& user = "demo") {
    // Each flow the code asks the host for is a new ScriptedFlow over the fixture's current
    // script.
    TestHost host;
    host.approvalFlows = [this] { return std::make_unique<ScriptedFlow>(script); };
    CAudit audit;
    // Only the out element of the reply document is compared.
    return account.serve(audit, request, user, "zh-CN", std::nullopt, &host).selectSingleNode("//out").xml();
  }

  // The claim head's row version as money, the form the funcs compare against a request's ts.
  std::string tsOf(const std::string& guid) const {
    return account.scalar("Select Cast(ts As money) From KX_ExpenVouch Where GUID = '" + guid + "'");
  }

  // Formats the flow instance as "state/done steps/history rows", for example "0/0/0" for a
  // waiting voucher with nothing recorded.
  std::string flowOf(const std::string& guid) const {
    return account.scalar(
        "Select Cast(iState As nvarchar(2)) + '/' + Cast(iDoneSteps As nvarchar(2)) + '/' + Cast((Select Count(*) From ApprovalFlowHistory Where cBillGUID = '" +
        guid + "') As nvarchar(4)) From ApprovalFlowInstances Where cBillGUID = '" + guid + "'");
  }

  // Builds a one-voucher approval (flag '1') carrying the voucher's current row version, an empty
  // task id and the remark "ok".
  std::string auditVouch(const std::string& guid, const std::string& type, const std::string& number) {
    return serve(
        "<req><func name='AuditVouch'><in><EASTdata><task EAAID='' remark='ok'/></EASTdata><strGUID>"
        "<Rows flag='1'><row strGUID='" +
        guid + "' ts='" + tsOf(guid) + "' strType='" + type + "' strVouchID='" + number +
        "'/></Rows></strGUID></in></func></req>");
  }

  CaseAccount account;
  FlowScript script;
};

TEST_F(FlowFuncTest, AFlowStepRefusedHalfWayIsRolledBackAndNamesTheVoucherNumber) {
  script.approveHalfWay = true;
  const std::string reply = auditVouch(kWaitingIncome, "KX01", "SR2026010002");
  EXPECT_NE(reply.find("<text>step of SR2026010002 refused, SR2026010002\n</text>"), std::string::npos) << reply;
  // The unchanged flow shows that the step the embedded flow wrote did not remain after the
  // refusal.
  EXPECT_EQ(flowOf(kWaitingIncome), "0/0/0");
}

// A submitted claim on budget B02 whose flow instance has state 1 with one step done. The budget
// refuses the approval and the scripted flow refuses to take the step back.
TEST_F(FlowFuncTest, ABudgetRefusalWhoseStepCannotBeTakenBackLeavesNothing) {
  account.execute(
      "UPDATE KX_ExpenVouch SET blnAudi = 1, strBudItemID = 'B02', strPort1 = '[dept]部门', strPort1Value = '[04]技术部' WHERE AutoID = 4");
  account.execute(
      "INSERT INTO ApprovalFlowInstances (cBillType, cBillGUID, cBillCode, cDocument, cSubmitter, iState, iDoneSteps) VALUES ('47', '" +
      std::string(kOfficeClaim) + "', 'BX2026010002', '<EAdata/>', 'demo', 1, 1)");
  script.refuseUndo = true;
  const std::string reply = auditVouch(kOfficeClaim, "KX02", "BX2026010002");
  // The budget's refusal reaches the client wrapped with the voucher number.
  EXPECT_NE(reply.find("单据BX2026010002：超出预算。"), std::string::npos) << reply;
  // The flow and head stay as the setup left them: when the step cannot be taken back, the
  // transaction is not committed.
  EXPECT_EQ(flowOf(kOfficeClaim), "1/1/0");
  EXPECT_EQ(
      account.scalar(
          "Select IsNull(strAuditorID, '') + '|' + Cast(intBudPass As nvarchar(2)) + '|' + Cast(intOverBud As nvarchar(2)) From KX_ExpenVouch Where AutoID = 4"),
      "|0|-1");
}

TEST_F(FlowFuncTest, AWithdrawalTheFlowRefusesWithoutAReasonSaysSoAndChangesNothing) {
  script.silentRemoval = true;
  const std::string ts = tsOf(kWaitingIncome);
  const std::string reply = serve("<req><func name='DelAudit'><in><GUID>" + std::string(kWaitingIncome) +
                                  "</GUID><ts>" + ts + "</ts><type>KX02</type></in></func></req>");
  EXPECT_EQ(reply,
            "<out><error><id>Corvane:CAudit:DelAudit:9000</id><text>审批流程未能撤出该单据，未说明原因。</text>"
            "</error></out>");
  // The refused withdrawal leaves the voucher's row version and its flow as they were.
  EXPECT_EQ(tsOf(kWaitingIncome), ts);
  EXPECT_EQ(flowOf(kWaitingIncome), "0/0/0");
}

// A busy database ends each approval func with the retry text: the voucher lists name it as their
// dispatcher does, the withdrawal as its own class.
TEST_F(FlowFuncTest, ABusyDatabaseAnswersTheRetryText) {
  script.busy = true;
  const std::string guid = kWaitingIncome;
  const std::string ts = tsOf(kWaitingIncome);
  struct Case {
    const char* func;
    std::string in;
    const char* id;
  };
  // The two voucher-list funcs share one error id; the withdrawal reports under its own class.
  const Case cases[] = {
      {"AuditVouch",
       "<strGUID><Rows flag='1'><row strGUID='" + guid + "' ts='" + ts +
           "' strType='KX01' strVouchID='SR2026010002'/></Rows></strGUID>",
       "Corvane:CExpense:myHandle:-2147217871"},
      {"CheckAudit",
       "<list flag='1'><row guid='" + guid + "' ts='" + ts + "' strType='KX01' strVouchID='SR2026010002'/></list>",
       "Corvane:CExpense:myHandle:-2147217871"},
      {"DelAudit", "<GUID>" + guid + "</GUID><ts>" + ts + "</ts><type>KX02</type>",
       "Corvane:CAudit:DelAudit:-2147217871"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serve("<req><func name='" + std::string(c.func) + "'><in>" + c.in + "</in></func></req>"),
              "<out><error><id>" + std::string(c.id) + "</id><text>数据库操作失败，请稍后重试。</text></error></out>")
        << c.func;
  }
  // No func wrote to the voucher before the flow's failure.
  EXPECT_EQ(tsOf(kWaitingIncome), ts);
}

TEST_F(FlowFuncTest, FlowInformationRefusedLeavesTheGuidOut) {
  script.infoRefused = true;
  const std::string reply = serve("<req><func name='GetAuditInfo'><in><row guid='" + std::string(kWaitingIncome) +
                                  "' strType='KX01'/></in></func></req>");
  // GetAuditInfo has no voucher number to put in, so the GUID is removed from the flow's reason.
  EXPECT_EQ(reply, "<out><error><id>Corvane:CLoan:recordGet:9000</id><text>no information on .</text></error></out>");
}

TEST_F(FlowFuncTest, AVoucherOutsideTheUsersRightsShowsNoFlow) {
  account.execute(
      "INSERT INTO ApprovalFlowInstances (cBillType, cBillGUID, cBillCode, cDocument, cSubmitter, iState) VALUES ('47', '" +
      std::string(kOfficeClaim) + "', 'BX2026010002', '<EAdata/>', 'demo', 0)");
  // Served as a different user, the request's reply holds only GetAuditInfo's error for the
  // voucher outside that user's rights.
  const std::string info = serve("<req><func name='GetAuditInfo'><in><row guid='" + std::string(kOfficeClaim) +
                                     "' strType='KX02'/></in></func><func name='GetAudiState'><in><row GUID='" +
                                     kOfficeClaim + "' strType='2'/></in></func></req>",
                                 "clerk");
  EXPECT_EQ(info, "<out><error><id>Corvane:CLoan:recordGet:9000</id><text>单据不在审批流程中。</text></error></out>");
  // On its own, GetAudiState answers an empty out for that voucher and user.
  EXPECT_EQ(serve("<req><func name='GetAudiState'><in><row GUID='" + std::string(kOfficeClaim) +
                      "' strType='2'/></in></func></req>",
                  "clerk"),
            "<out/>");
}

TEST_F(FlowFuncTest, AHistoryRecordWithoutStepLeavesOutItsLabelAndEscapesItsValues) {
  script.historyWithoutStep = true;
  const std::string reply = serve("<req><func name='GetAudiState'><in><row GUID='" + std::string(kWaitingIncome) +
                                  "' strType='1'/></in></func></req>");
  // The Null step comes out as an empty attribute and its label is left out of the print text. The
  // attributes escape the ampersand and the "<", and the print text escapes ">" as well.
  EXPECT_EQ(reply,
            "<out><Rows><row cUser_Name=\"O'Neil\" EAA_Name=\"\" remark=\"a &amp; &lt;b>\" "
            "EA_time=\"2026-01-09 08:00:00\"/><flowhistory/><EASPrintData>审批人：O'Neil 意见：a &amp; &lt;b&gt; "
            "时间：2026-01-09 08:00:00\n</EASPrintData></Rows></out>");
}

}  // namespace
}  // namespace corvane

// Requests served through the table of classes, as the program serves them: what the frame and
// the settings classes do with a whole request.

#include "app/ClassTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "core/CPubMsg.h"
#include "host/EmbeddedLoginContext.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "reports/CQuery.h"
#include "reports/CReport.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "support/CaseAccount.h"

namespace corvane {
namespace {

// While another user's long query holds its snapshot of the company database, a save is
// committed at once (under a rollback journal it waited the command timeout and failed).
TEST(RequestFrame, ASaveIsCommittedWhileAnotherUsersQueryReads) {
  CaseAccount account;
  db::Connection reader;
  reader.open(account.connectString());
  reader.beginTrans(db::TransactionMode::Read);
  db::Recordset before;
  before.open("SELECT Count(*) FROM KX_OperationType", reader);
  const long types = CLng(before.field(0).value());

  const auto login = account.logIn("demo");
  XmlDocument document;
  ASSERT_TRUE(
      document.loadXML("<req><func name='edit'><in><rows><row P='1' intType='支出' "
                       "strName='会议费' strShowID='31' strPrintID='32'/></rows></in></func></req>"));
  StandardClasses().create("Corvane.COperation")->myHandle(login.get(), document);
  EXPECT_FALSE(document.selectSingleNode("//error")) << document.xml();

  db::Recordset during;
  during.open("SELECT Count(*) FROM KX_OperationType", reader);
  EXPECT_EQ(types, CLng(during.field(0).value())) << "the reader keeps its snapshot";
  reader.commitTrans();
  db::Recordset after;
  after.open("SELECT Count(*) FROM KX_OperationType WHERE strName='会议费'", reader);
  EXPECT_EQ(1, CLng(after.field(0).value()));
}

struct NoLoginCase {
  const char* progId;
  const char* errorId;
};

// Without a login object nothing runs: the request becomes the dispatcher's error reply.
const NoLoginCase kNoLoginCases[] = {
    {"Corvane.CChoice", "Corvane:CChoice:myHandle:0"},
    {"Corvane.CPzSet", "Corvane:CPzSet:myHandle:0"},
};

TEST(SettingsClasses, WithoutALoginObjectTheRequestBecomesTheErrorReply) {
  for (const NoLoginCase& c : kNoLoginCases) {
    SCOPED_TRACE(c.progId);
    XmlDocument document;
    ASSERT_TRUE(document.loadXML("<req><func name='get'/><func name='gethb'/></req>"));
    StandardClasses().create(c.progId)->myHandle(nullptr, document);
    EXPECT_EQ(document.documentElement().name(), "error");
    EXPECT_EQ(document.documentElement().child("id").text(), c.errorId);
    EXPECT_EQ(document.documentElement().child("text").text(), GetResString("Z7.Corvane.0001"));
  }
}

struct FailureReplyCase {
  const char* title;
  const FrameSettings& settings;
  const char* errorId;  // of the func named "a<b&'c"
};

// A func that fails without writing a reply gets its class's failure reply, its name escaped
// wherever the name holds what XML must escape.
const FailureReplyCase kFailureReplyCases[] = {
    {"public services", CPubMsg::kFrame, "Corvane:CPubMsg:pubHandle:a<b&'c"},
    {"reports", CReport::kFrame, "Corvane:CReport:myHandle:a<b&'c"},
    {"lists", CQuery::kFrame, "Corvane:CQuery:myHandle:a<b&'c"},
};

TEST(RequestFrame, AFuncThatFailsWithoutAReplyGetsItsClassFailureReply) {
  const CaseAccount account;
  const auto login = account.logIn("demo");
  const auto failing = [](std::string_view) -> std::optional<FuncRoute> {
    FuncRoute route;
    route.call = [](FuncCall&) { return false; };
    return route;
  };
  for (const FailureReplyCase& c : kFailureReplyCases) {
    SCOPED_TRACE(c.title);
    XmlDocument document;
    ASSERT_TRUE(document.loadXML("<req><func name=\"a&lt;b&amp;'c\" goon='1'/></req>"));
    serveRequest(c.settings, login.get(), document, failing);
    const XmlNode error = document.documentElement().selectSingleNode("func/out/error");
    ASSERT_TRUE(error) << document.xml();
    EXPECT_EQ(error.child("id").text(), c.errorId);
    EXPECT_EQ(error.child("text").text(), "操作失败。");
  }
}

}  // namespace
}  // namespace corvane

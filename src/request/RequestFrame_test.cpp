/*
 * Drives the request frame through probe classes whose funcs insert a Department row named by the
 * func's `code` attribute and then answer as their names say. After each request three things are
 * checked: the document that comes back, which probe departments the database kept (so commits,
 * rollbacks and undone funcs show), and that UA_Task holds no taken right. Each probe class gives
 * the frame its settings in kFrame and its dispatch table in kFuncs. The frame looks up each func
 * element's name in that table and calls the member it finds. Each case builds its own
 * CaseAccount, and the departments are read on a separate connection once the request is served.
 */
#include "request/RequestFrame.h"

#include <gtest/gtest.h>

#include <array>

#include "host/EmbeddedLoginContext.h"
#include "platform/com/Locale.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/RequestLimits.h"
#include "support/CaseAccount.h"
#include "support/XmlText.h"

namespace corvane {
namespace {

// A request class whose funcs exercise every path of the frame: each writes a department named
// after its `code` attribute (so that commits and rollbacks can be seen) and then answers as its
// name says.
class FrameProbe : public FramedClass<FrameProbe> {
 public:
  // The frame reads these two static members. kFrame gives the class name that appears in error
  // ids and the right to take. kFuncs maps func names to members.
  static const FrameSettings kFrame;
  static const std::span<const FuncEntry<FrameProbe>> kFuncs;

  // Writes first, then appends an <ok> that carries the code, so the reply shows which func
  // answered. With no code the attribute is empty and the reply is <ok code=""/>.
  bool reply(FuncCall& call) {
    write(call);
    call.reply.loadXML("<ok code='" + call.func.attribute("code") + "'/>");
    return true;
  }
  // Returns false without a reply of its own. The frame then adds its failure reply, an <err>
  // whose id ends in the func's name, and decides from goon whether the walk goes on.
  bool fail(FuncCall& call) {
    write(call);
    return false;
  }
  // Returns false after writing a reply. The frame keeps this <own/> reply instead of adding its
  // failure reply, as the failreply case expects.
  bool failWithReply(FuncCall& call) {
    write(call);
    call.reply.loadXML("<own/>");
    return false;
  }
  // Nothing follows the raise, so raiseBusiness must leave the func by throwing. The frame answers
  // by replacing the whole document with an <error> whose text is this message with its markup
  // characters escaped.
  bool raise(FuncCall& call) {
    write(call);
    raiseBusiness("broken <here> & there");
  }

 private:
  // Writes the marker cDepName 'probe', which probeDepartments selects on. The code goes into the
  // statement as a literal quoted by db::quoteLiteral.
  static void write(FuncCall& call) {
    const std::string code = call.func.attribute("code");
    // Funcs without a code write nothing, so they can run without touching the database.
    if (code.empty()) return;
    call.connection.execute("INSERT INTO Department (cDepCode,cDepName) VALUES (" + db::quoteLiteral(code) +
                            ",'probe')");
  }
};

// Names are matched exactly: the cases' 'Reply' finds no entry. 'failreply' is spelt differently
// from the member it calls.
constexpr FuncEntry<FrameProbe> kProbeFuncs[] = {
    {.name = "reply", .member = &FrameProbe::reply},
    {.name = "fail", .member = &FrameProbe::fail},
    {.name = "failreply", .member = &FrameProbe::failWithReply},
    {.name = "raise", .member = &FrameProbe::raise},
};

// No rightScope or transaction is given, so the frame's defaults apply. The cases show one right
// and one transaction over the whole request, committed or rolled back as a whole.
const FrameSettings FrameProbe::kFrame{.className = "FrameProbe", .rightCode = "KX0102"};
const std::span<const FuncEntry<FrameProbe>> FrameProbe::kFuncs{kProbeFuncs};

// One request served through a probe class, with the document and the departments it must leave
// behind.
struct FrameCase {
  const char* title;
  const char* request;
  const char* reply;        // the document expected back
  const char* departments;  // the probe departments left in the database, in code order
};

// Each row is served as user demo. An out element is added to every func, even one whose name
// matches no entry. goon counts only when it is exactly "1", so 'true' and ' 1' stop the walk.
// Funcs are served in document order, outer func before the one in its in element, and a func left
// unserved keeps no out. A name with escaped characters matches no entry, so it gets an empty out
// and writes nothing.
const FrameCase kCases[] = {
    {"no funcs: the document comes back unchanged", "<req><a x='1'/></req>", "<req><a x=\"1\"/></req>", ""},
    {"out is appended when missing, kept and added to when present",
     "<req><func name='reply' code='P1'/><func name='reply' code='P2'><out><old/></out></func></req>",
     "<req><func name=\"reply\" code=\"P1\"><out><ok code=\"P1\"/></out></func>"
     "<func name=\"reply\" code=\"P2\"><out><old/><ok code=\"P2\"/></out></func></req>",
     "P1,P2"},
    {"names outside the table, other case included, succeed with nothing appended",
     "<req><func name='Reply' code='P1'/><func code='P2'/><func name='reply' code='P3'/></req>",
     "<req><func name=\"Reply\" code=\"P1\"><out/></func><func code=\"P2\"><out/></func>"
     "<func name=\"reply\" code=\"P3\"><out><ok code=\"P3\"/></out></func></req>",
     "P3"},
    {"a failure with goon 1 gets the failure reply, the walk goes on and everything is committed",
     "<req><func name='fail' code='P1' goon='1'/><func name='reply' code='P2'/></req>",
     "<req><func name=\"fail\" code=\"P1\" goon=\"1\"><out>"
     "<err><id>tobrin:vendor:fail</id><msg>操作失败。</msg></err></out></func>"
     "<func name=\"reply\" code=\"P2\"><out><ok code=\"P2\"/></out></func></req>",
     "P1,P2"},
    {"a failure without goon stops the walk and rolls everything back",
     "<req><func name='reply' code='P1'/><func name='fail' code='P2'/><func name='reply' code='P3'/></req>",
     "<req><func name=\"reply\" code=\"P1\"><out><ok code=\"P1\"/></out></func>"
     "<func name=\"fail\" code=\"P2\"><out>"
     "<err><id>tobrin:vendor:fail</id><msg>操作失败。</msg></err></out></func>"
     "<func name=\"reply\" code=\"P3\"/></req>",
     ""},
    {"goon must be exactly 1", "<req><func name='fail' goon='true'/><func name='fail' goon=' 1'/></req>",
     "<req><func name=\"fail\" goon=\"true\"><out>"
     "<err><id>tobrin:vendor:fail</id><msg>操作失败。</msg></err></out></func>"
     "<func name=\"fail\" goon=\" 1\"/></req>",
     ""},
    {"a failure that wrote its own reply keeps it", "<req><func name='failreply' code='P1' goon='1'/></req>",
     "<req><func name=\"failreply\" code=\"P1\" goon=\"1\"><out><own/></out></func></req>", "P1"},
    {"funcs nested in another func's input are served in document order",
     "<req><func name='reply' code='P1'><in><func name='reply' code='P2'/></in></func></req>",
     "<req><func name=\"reply\" code=\"P1\"><in><func name=\"reply\" code=\"P2\"><out><ok code=\"P2\"/></out>"
     "</func></in><out><ok code=\"P1\"/></out></func></req>",
     "P1,P2"},
    {"a nested func that fails stops the walk after the func that holds it",
     "<req><func name='reply' code='P1'><in><func name='fail' code='P2'/></in></func>"
     "<func name='reply' code='P3'/></req>",
     "<req><func name=\"reply\" code=\"P1\"><in><func name=\"fail\" code=\"P2\"><out>"
     "<err><id>tobrin:vendor:fail</id><msg>操作失败。</msg></err></out></func></in><out><ok code=\"P1\"/></out></func>"
     "<func name=\"reply\" code=\"P3\"/></req>",
     ""},
    {"a run-time error replaces the document and rolls back",
     "<req><func name='reply' code='P1'/><func name='raise' code='P2'/></req>",
     "<?xml version='1.0' encoding='utf-8'?><error><id>Corvane:FrameProbe:myHandle:9000</id><text>broken &lt;here&gt; "
     "&amp; there</text></error>",
     ""},
    {"the failure reply escapes the func's name", "<req><func name=\"a&lt;b&amp;'c\" code='P1'/></req>",
     "<req><func name=\"a&lt;b&amp;'c\" code=\"P1\"><out/></func></req>", ""},
};

// Opens a connection of its own once the request is over. It joins the probe codes in code order
// with commas: rows P2 and P1 give "P1,P2", and no rows give "".
std::string probeDepartments(const CaseAccount& account) {
  db::Connection connection;
  connection.open(account.connectString());
  db::Recordset rs;
  rs.open("SELECT cDepCode FROM Department WHERE cDepName='probe' ORDER BY cDepCode", connection);
  std::string codes;
  // The separator is added only before the second and later codes, so one row gives just its code.
  for (; !rs.eof(); rs.moveNext()) codes += (codes.empty() ? "" : ",") + CStr(rs.field(0).value());
  return codes;
}

// Counts every row of UA_Task, not only this class's. Each test expects 0 after serving, which
// shows that any right taken was given back.
long takenRights(const CaseAccount& account) {
  db::Connection connection;
  connection.open(account.connectString());
  db::Recordset rs;
  rs.open("SELECT Count(*) FROM vqsystem..UA_Task", connection);
  return CLng(rs.field(0).value());
}

// Serves `request` through a new object of Class as `user`; the document that comes back.
template <class Class = FrameProbe>
std::string serve(const CaseAccount& account, const char* user, const std::string& request) {
  // A new object for each request, so no probe state carries from one request into the next.
  Class object;
  return account.serve(object, request, user).xml();
}

// demo holds KX0102 and is let through. clerk, in the next test, is refused.
TEST(RequestFrame, ServesFuncsCommitsOrRollsBackAndReleasesTheRight) {
  for (const FrameCase& c : kCases) {
    SCOPED_TRACE(c.title);
    CaseAccount account;
    EXPECT_EQ(canonical(c.reply), serve(account, "demo", c.request));
    EXPECT_EQ(c.departments, probeDepartments(account));
    // Checked for every row, including the raising case, which rolls back.
    EXPECT_EQ(0, takenRights(account)) << "the right is released at the end";
  }
}

// clerk lacks KX0102, so the frame refuses before serving any func. The whole document becomes an
// <error> with ApplyTask's id, P1 is never written and no right stays taken.
TEST(RequestFrame, RefusedRightReplacesTheDocumentAndServesNothing) {
  CaseAccount account;
  const std::string reply = serve(account, "clerk", "<req><func name='reply' code='P1'/></req>");
  EXPECT_EQ(canonical("<?xml version='1.0' encoding='utf-8'?><error><id>Corvane:MSG:ApplyTask:9000</id>"
                      "<text>用户 clerk 没有功能权限 KX0102。</text></error>"),
            reply);
  EXPECT_EQ("", probeDepartments(account));
  EXPECT_EQ(0, takenRights(account));
}

// A class that takes a right around each func and a transaction around each writing func.
class PerFuncProbe : public FramedClass<PerFuncProbe> {
 public:
  static const FrameSettings kFrame;
  static const std::span<const FuncEntry<PerFuncProbe>> kFuncs;
  // Each member forwards to a FrameProbe, so the funcs write and answer exactly as FrameProbe's
  // do. Only the table and the frame settings differ.
  bool edit(FuncCall& call) { return probe.reply(call); }
  bool editFails(FuncCall& call) { return probe.fail(call); }
  bool editRaises(FuncCall& call) { return probe.raise(call); }
  bool get(FuncCall& call) { return probe.reply(call); }

 private:
  FrameProbe probe;
};

// A class whose writing func asks for the module lock, and whose dispatcher answers database
// failures with a text of its own.
class LockProbe : public FramedClass<LockProbe> {
 public:
  static const FrameSettings kFrame;
  static const std::span<const FuncEntry<LockProbe>> kFuncs;
  // Forwards to FrameProbe::reply for both table entries.
  bool write(FuncCall& call) { return probe.reply(call); }

 private:
  FrameProbe probe;
};

// Only 'write' is marked as writing and lock-checking. 'read' calls the same member, so it also
// inserts its department, but outside the transaction and with no lock check.
constexpr FuncEntry<LockProbe> kLockProbeFuncs[] = {
    {.name = "write", .member = &LockProbe::write, .inFrameTransaction = true, .checksLock = true},
    {.name = "read", .member = &LockProbe::write},
};

// Serves as errorText. A business error (errnum::kBusiness) gets the prefix "locked: ", and any
// other number keeps its description unchanged.
std::string ownText(std::int32_t number, const std::string& description) {
  return number == errnum::kBusiness ? "locked: " + description : description;
}

// handlerName is the name that appears in the error ids, for example
// Corvane:LockProbe:myHandle:9000. The right is taken once for the request, and the transaction
// begins at the first writing func.
const FrameSettings LockProbe::kFrame{.className = "LockProbe",
                                      .handlerName = "myHandle",
                                      .rightScope = RightScope::PerRequest,
                                      .rightCode = "KX0102",
                                      .connectionTimeout = 60,
                                      .transaction = TransactionScope::FromFirstWritingFunc,
                                      .errorText = ownText};
const std::span<const FuncEntry<LockProbe>> LockProbe::kFuncs{kLockProbeFuncs};

// 'read' is served first and keeps P1 because no transaction has begun yet. 'write' then meets the
// lock, the document is replaced with an <error> whose text went through ownText, and P2 is not
// kept.
TEST(RequestFrame, ALockedModuleStopsWritingFuncsAndRollsBack) {
  CaseAccount account;
  account.execute("UPDATE vqsystem..UA_ModuleLock SET bLocked=1 WHERE iKind=204 AND cSub_ID='KX' AND iYear=2026");
  const auto login = account.logIn();
  XmlDocument document;
  ASSERT_TRUE(document.loadXML("<req><func name='read' code='P1'/><func name='write' code='P2'/></req>"));
  // myHandle changes the document in place. The reply is read back from the same document.
  LockProbe().myHandle(login.get(), document);
  EXPECT_EQ("Corvane:LockProbe:myHandle:9000", document.selectSingleNode("/error/id").text());
  // rfind from position 0 can match only at the start, so this checks that the text begins with
  // "locked: ".
  EXPECT_EQ(0u, document.selectSingleNode("/error/text").text().rfind("locked: ", 0));
  EXPECT_EQ("P1", probeDepartments(account)) << "the read func ran outside any transaction";
}

// A class whose writing funcs check the module lock by its rule, with an exception each way.
class LockRuleProbe : public FramedClass<LockRuleProbe> {
 public:
  static const FrameSettings kFrame;
  static const std::span<const FuncEntry<LockRuleProbe>> kFuncs;
  bool serve(FuncCall& call) { return probe.reply(call); }

 private:
  FrameProbe probe;
};

// 'write' sets no checksLock, so the class rule decides for it. 'writeunlocked' turns the check
// off although it is writing. 'asklock' turns it on although it is not writing. 'read' is neither
// writing nor checked.
constexpr FuncEntry<LockRuleProbe> kLockRuleProbeFuncs[] = {
    {.name = "write", .member = &LockRuleProbe::serve, .inFrameTransaction = true},
    {.name = "writeunlocked", .member = &LockRuleProbe::serve, .inFrameTransaction = true, .checksLock = false},
    {.name = "asklock", .member = &LockRuleProbe::serve, .checksLock = true},
    {.name = "read", .member = &LockRuleProbe::serve},
};

// writingFuncsCheckLock makes the lock check the default for entries marked inFrameTransaction. An
// entry's own checksLock wins over it.
const FrameSettings LockRuleProbe::kFrame{.className = "LockRuleProbe",
                                          .rightCode = "KX0102",
                                          .transaction = TransactionScope::FromFirstWritingFunc,
                                          .writingFuncsCheckLock = true};
const std::span<const FuncEntry<LockRuleProbe>> LockRuleProbe::kFuncs{kLockRuleProbeFuncs};

// The lock check follows "writes" where the class's rule says so, and an entry that says otherwise
// overrides the rule either way.
TEST(RequestFrame, TheClassRuleChecksTheLockBeforeWritingFuncsSaveTheExceptions) {
  CaseAccount account;
  account.execute("UPDATE vqsystem..UA_ModuleLock SET bLocked=1 WHERE iKind=204 AND cSub_ID='KX' AND iYear=2026");
  const auto login = account.logIn();
  // refused says whether the func must meet the lock. Each func is served alone, in a new
  // document, against the locked module.
  const struct {
    const char* func;
    bool refused;
  } cases[] = {{"write", true}, {"writeunlocked", false}, {"asklock", true}, {"read", false}};
  for (const auto& c : cases) {
    XmlDocument document;
    ASSERT_TRUE(document.loadXML(std::string("<req><func name='") + c.func + "'/></req>"));
    LockRuleProbe().myHandle(login.get(), document);
    // With no /error/id node the text is taken as empty, so a func that was let through compares
    // equal to "".
    const XmlNode error = document.selectSingleNode("/error/id");
    EXPECT_EQ(c.refused ? "Corvane:LockRuleProbe:myHandle:9000" : "", error ? error.text() : "") << c.func;
  }
}

// Each entry names its own right: KX0102 for the edit funcs, KX0301 for get. Only the edit funcs
// are writing.
constexpr FuncEntry<PerFuncProbe> kPerFuncProbeFuncs[] = {
    {.name = "edit", .member = &PerFuncProbe::edit, .inFrameTransaction = true, .right = "KX0102"},
    {.name = "editfails", .member = &PerFuncProbe::editFails, .inFrameTransaction = true, .right = "KX0102"},
    {.name = "editraises", .member = &PerFuncProbe::editRaises, .inFrameTransaction = true, .right = "KX0102"},
    {.name = "get", .member = &PerFuncProbe::get, .right = "KX0301"},
};

// PerFunc with an empty class rightCode takes rights around each func from its entry.
// PerWritingFunc gives each writing func a transaction of its own.
const FrameSettings PerFuncProbe::kFrame{.className = "PerFuncProbe",
                                         .rightScope = RightScope::PerFunc,
                                         .rightCode = {},
                                         .connectionTimeout = 60,
                                         .transaction = TransactionScope::PerWritingFunc};
const std::span<const FuncEntry<PerFuncProbe>> PerFuncProbe::kFuncs{kPerFuncProbeFuncs};

// clerk is refused KX0102, so edit gets the refusal <error> inside its own out instead of the
// whole document. The walk goes on without goon. get, under KX0301, answers and keeps P2.
TEST(RequestFrame, PerFuncRightsAnswerARefusalAndGoOn) {
  CaseAccount account;
  const std::string reply =
      serve<PerFuncProbe>(account, "clerk", "<req><func name='edit' code='P1'/><func name='get' code='P2'/></req>");
  EXPECT_EQ(canonical("<req><func name=\"edit\" code=\"P1\"><out><error><id>Corvane:MSG:ApplyTask:9000</id>"
                      "<text>用户 clerk 没有功能权限 KX0102。</text></error></out></func>"
                      "<func name=\"get\" code=\"P2\"><out><ok code=\"P2\"/></out></func></req>"),
            reply);
  EXPECT_EQ("P2", probeDepartments(account));
  EXPECT_EQ(0, takenRights(account));
}

// P1's transaction is committed before editfails runs. editfails rolls back only its own insert.
// P3 is not kept, since the failure has no goon.
TEST(RequestFrame, EachWritingFuncCommitsOrRollsBackItsOwnTransaction) {
  CaseAccount account;
  serve<PerFuncProbe>(account, "demo",
                      "<req><func name='edit' code='P1'/><func name='editfails' code='P2'/>"
                      "<func name='edit' code='P3'/></req>");
  EXPECT_EQ("P1", probeDepartments(account)) << "the failed func's write is rolled back, the first stays";
  EXPECT_EQ(0, takenRights(account));
}

// The raise turns the reply into the error document, checked here only by its id, and rolls back
// P2's transaction. P1's committed one stays, and the right taken for editraises is released as
// well.
TEST(RequestFrame, AFuncThatRaisesGivesUpItsRightAndItsTransaction) {
  CaseAccount account;
  const std::string reply = serve<PerFuncProbe>(
      account, "demo", "<req><func name='edit' code='P1'/><func name='editraises' code='P2'/></req>");
  EXPECT_NE(std::string::npos, reply.find("Corvane:PerFuncProbe:myHandle:9000")) << reply;
  EXPECT_EQ("P1", probeDepartments(account)) << "the raising func's write is rolled back, the first stays";
  EXPECT_EQ(0, takenRights(account));
}

// A class whose transaction begins at its first writing func and holds to the end of the
// request, and whose failed writing funcs leave nothing: each func writes the department of its
// `code` first, then fails, or leaves a check for the commit, as its name says.
class SavepointProbe : public FramedClass<SavepointProbe> {
 public:
  static const FrameSettings kFrame;
  static const std::span<const FuncEntry<SavepointProbe>> kFuncs;
  // These three forward to FrameProbe, so they write and then answer, fail or raise as
  // FrameProbe's funcs do.
  bool write(FuncCall& call) { return probe.reply(call); }
  bool fail(FuncCall& call) { return probe.fail(call); }
  bool raise(FuncCall& call) { return probe.raise(call); }
  // Writes its department twice: the database refuses the second as a taken key.
  bool writeTwice(FuncCall& call) {
    probe.reply(call);
    // The second insert is refused as a taken key. The catch stops that error from reaching the
    // frame, so the func ends as an ordinary failure with its own <refused/> reply. The frame must
    // then undo the first insert back to where the func began.
    try {
      probe.reply(call);
    } catch (const RuntimeError&) {
      call.reply.loadXML("<refused/>");
    }
    return false;
  }
  // Leaves a check that refuses the request when the func's `refuse` is "1"; fails after when
  // its `fail` is "1".
  bool check(FuncCall& call) {
    probe.reply(call);
    // The check is kept and runs at commit time with the FuncCall it is given. The cases show that
    // the check is dropped together with the writes of a func that fails.
    call.checkBeforeCommit([](FuncCall& late) {
      if (late.func.attribute("refuse") == "1") raiseBusiness("refused at the end");
    });
    // fail="1" makes the func report failure after leaving its check.
    return call.func.attribute("fail") != "1";
  }
  // Fails after the database ended the request's transaction, as it does after some failures.
  bool endTransaction(FuncCall& call) {
    probe.reply(call);
    // This rollback ends the request's whole transaction, not just this func's work. The case
    // expects the frame to answer with the database's own error, so nothing is written and P1 is
    // lost.
    call.connection.rollbackTrans();
    return false;
  }
  // Not marked as writing, so its failure is not undone: the 'read' case keeps P2 although the
  // func returned false.
  bool read(FuncCall& call) { return probe.fail(call); }

 private:
  FrameProbe probe;
};

// Every entry but 'read' is writing, so those funcs run inside the one transaction and are undone
// on failure.
constexpr FuncEntry<SavepointProbe> kSavepointProbeFuncs[] = {
    {.name = "write", .member = &SavepointProbe::write, .inFrameTransaction = true},
    {.name = "fail", .member = &SavepointProbe::fail, .inFrameTransaction = true},
    {.name = "raise", .member = &SavepointProbe::raise, .inFrameTransaction = true},
    {.name = "writetwice", .member = &SavepointProbe::writeTwice, .inFrameTransaction = true},
    {.name = "check", .member = &SavepointProbe::check, .inFrameTransaction = true},
    {.name = "endtransaction", .member = &SavepointProbe::endTransaction, .inFrameTransaction = true},
    {.name = "read", .member = &SavepointProbe::read},
};

// undoFailedWritingFuncs undoes a failed writing func's own writes inside the single transaction.
// That transaction begins at the first writing func and lasts to the end of the request.
const FrameSettings SavepointProbe::kFrame{.className = "SavepointProbe",
                                           .rightCode = "KX0102",
                                           .transaction = TransactionScope::FromFirstWritingFunc,
                                           .undoFailedWritingFuncs = true};
const std::span<const FuncEntry<SavepointProbe>> SavepointProbe::kFuncs{kSavepointProbeFuncs};

TEST(RequestFrame, AFailedWritingFuncLeavesNothingOfItsOwnAndTheWalkGoesOnAsGoonSays) {
  // The writes of a failed writing func are undone while those around it stand. A failure without
  // goon, a raise, a check that refuses, or a transaction ended under the frame each leaves
  // nothing. A failed func's check goes with its writes, and when the walk stops, no check left
  // earlier runs.
  const FrameCase cases[] = {
      {"a failure with goon 1: the funcs before and after it are committed, not its own writes",
       "<req><func name='write' code='P1'/><func name='fail' code='P2' goon='1'/><func name='write' code='P3'/></req>",
       "<req><func name=\"write\" code=\"P1\"><out><ok code=\"P1\"/></out></func>"
       "<func name=\"fail\" code=\"P2\" goon=\"1\"><out>"
       "<err><id>tobrin:vendor:fail</id><msg>操作失败。</msg></err></out></func>"
       "<func name=\"write\" code=\"P3\"><out><ok code=\"P3\"/></out></func></req>",
       "P1,P3"},
      {"the first writing func failing leaves the transaction to the funcs after it",
       "<req><func name='fail' code='P1' goon='1'/><func name='write' code='P2'/></req>",
       "<req><func name=\"fail\" code=\"P1\" goon=\"1\"><out>"
       "<err><id>tobrin:vendor:fail</id><msg>操作失败。</msg></err></out></func>"
       "<func name=\"write\" code=\"P2\"><out><ok code=\"P2\"/></out></func></req>",
       "P2"},
      {"a func the database refused half-way is undone to where it began",
       "<req><func name='write' code='P1'/><func name='writetwice' code='P2' goon='1'/>"
       "<func name='write' code='P3'/></req>",
       "<req><func name=\"write\" code=\"P1\"><out><ok code=\"P1\"/></out></func>"
       "<func name=\"writetwice\" code=\"P2\" goon=\"1\"><out><refused/></out></func>"
       "<func name=\"write\" code=\"P3\"><out><ok code=\"P3\"/></out></func></req>",
       "P1,P3"},
      {"a failure without goon stops the walk and rolls everything back",
       "<req><func name='write' code='P1'/><func name='fail' code='P2'/><func name='write' code='P3'/></req>",
       "<req><func name=\"write\" code=\"P1\"><out><ok code=\"P1\"/></out></func>"
       "<func name=\"fail\" code=\"P2\"><out><err><id>tobrin:vendor:fail</id><msg>操作失败。</msg></err></out></func>"
       "<func name=\"write\" code=\"P3\"/></req>",
       ""},
      {"a func that raises replaces the document and nothing is committed",
       "<req><func name='write' code='P1'/><func name='raise' code='P2' goon='1'/><func name='write' code='P3'/></req>",
       "<?xml version='1.0' encoding='utf-8'?><error><id>Corvane:SavepointProbe:myHandle:9000</id>"
       "<text>broken &lt;here&gt; &amp; there</text></error>",
       ""},
      {"a func that only reads keeps what it wrote",
       "<req><func name='write' code='P1'/><func name='read' code='P2' goon='1'/></req>",
       "<req><func name=\"write\" code=\"P1\"><out><ok code=\"P1\"/></out></func>"
       "<func name=\"read\" code=\"P2\" goon=\"1\"><out>"
       "<err><id>tobrin:vendor:read</id><msg>操作失败。</msg></err></out></func></req>",
       "P1,P2"},
      {"a check left for the commit that holds lets the request commit",
       "<req><func name='check' code='P1'/><func name='write' code='P2'/></req>",
       "<req><func name=\"check\" code=\"P1\"><out><ok code=\"P1\"/></out></func>"
       "<func name=\"write\" code=\"P2\"><out><ok code=\"P2\"/></out></func></req>",
       "P1,P2"},
      {"a check that fails at the end refuses the whole request",
       "<req><func name='check' code='P1' refuse='1'/><func name='write' code='P2'/></req>",
       "<?xml version='1.0' encoding='utf-8'?><error><id>Corvane:SavepointProbe:myHandle:9000</id>"
       "<text>refused at the end</text></error>",
       ""},
      {"a check left by a func that failed goes with its writes",
       "<req><func name='check' code='P1' refuse='1' fail='1' goon='1'/><func name='write' code='P2'/></req>",
       "<req><func name=\"check\" code=\"P1\" refuse=\"1\" fail=\"1\" goon=\"1\"><out><ok code=\"P1\"/></out></func>"
       "<func name=\"write\" code=\"P2\"><out><ok code=\"P2\"/></out></func></req>",
       "P2"},
      {"a check is not run when the walk stops",
       "<req><func name='check' code='P1' refuse='1'/><func name='fail' code='P2'/></req>",
       "<req><func name=\"check\" code=\"P1\" refuse=\"1\"><out><ok code=\"P1\"/></out></func>"
       "<func name=\"fail\" code=\"P2\"><out>"
       "<err><id>tobrin:vendor:fail</id><msg>操作失败。</msg></err></out></func></req>",
       ""},
      {"a failure after the database ended the transaction refuses the request, nothing written alone",
       "<req><func name='write' code='P1'/><func name='endtransaction' code='P2' goon='1'/>"
       "<func name='write' code='P3'/></req>",
       "<?xml version='1.0' encoding='utf-8'?><error><id>Corvane:SavepointProbe:myHandle:-2147168242</id>"
       "<text>No transaction is active.</text></error>",
       ""},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.title);
    CaseAccount account;
    // Served as demo, who holds KX0102, so the frame's right check never decides a case here.
    EXPECT_EQ(canonical(c.reply), serve<SavepointProbe>(account, "demo", c.request));
    EXPECT_EQ(c.departments, probeDepartments(account));
    EXPECT_EQ(0, takenRights(account));
  }
}

// A FuncCall built by hand, outside any frame, has no commit to wait for. checkBeforeCommit
// therefore runs the check at once with the same call, and `ran` already holds the func's name
// when it returns.
TEST(RequestFrame, ACheckLeftOutsideTheFrameRunsAtOnce) {
  CaseAccount account;
  const auto login = account.logIn();
  db::Connection connection;
  connection.open(account.connectString());
  XmlDocument request;
  ASSERT_TRUE(request.loadXML("<func name='check'/>"));
  XmlDocument reply;
  FuncCall call{*login, connection, request.documentElement(), reply};
  std::string ran;
  call.checkBeforeCommit([&ran](FuncCall& late) { ran = late.func.attribute("name"); });
  EXPECT_EQ("check", ran);
}

TEST(RequestFrame, MissingLoginObjectGivesTheErrorReplyWithNumberZero) {
  XmlDocument document;
  ASSERT_TRUE(document.loadXML("<req><func name='reply'/></req>"));
  // Set beforehand because the locale otherwise comes from the login object (useLocaleOf), and
  // none is given here.
  gLocaleID = "en-us";
  // With a null login the frame still answers, with the error document numbered 0 instead of
  // serving any func.
  FrameProbe().myHandle(nullptr, document);
  const XmlNode id = document.selectSingleNode("/error/id");
  ASSERT_TRUE(id);
  EXPECT_EQ("Corvane:FrameProbe:myHandle:0", id.text());
  EXPECT_FALSE(document.selectSingleNode("/error/text").text().empty());
}

// A request whose funcs only read takes no write lock: it is answered while another user holds
// the company database's write lock (it would otherwise wait the command timeout and fail).
TEST(RequestFrame, AReadingRequestIsAnsweredWhileAnotherUserWrites) {
  CaseAccount account;
  db::Connection writer;
  writer.open(account.connectString());
  // The writer's open transaction holds the W1 row uncommitted while the request is served.
  writer.beginTrans();
  writer.execute("INSERT INTO Department (cDepCode,cDepName) VALUES ('W1','probe')");

  // The reply func has no code, so it writes nothing and the request only reads. It must answer
  // before the writer commits.
  EXPECT_EQ(canonical("<req><func name=\"reply\"><out><ok code=\"\"/></out></func></req>"),
            serve(account, "demo", "<req><func name='reply'/></req>"));
  writer.commitTrans();
  // W1 is kept only once the writer commits, which shows its transaction was still open while the
  // request was served.
  EXPECT_EQ("W1", probeDepartments(account));
  EXPECT_EQ(0, takenRights(account));
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string result;
  // times 0 leaves the result empty.
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

// `depth` elements nested in each other, the innermost a func that writes P1.
std::string nested(std::size_t depth) {
  // depth counts the func itself. For example, depth 3 gives <a><a><func name='reply'
  // code='P1'/></a></a>.
  return repeated("<a>", depth - 1) + "<func name='reply' code='P1'/>" + repeated("</a>", depth - 1);
}

TEST(RequestFrame, ARequestOverItsLimitsIsRefusedBeforeAnyFuncIsServed) {
  struct LimitCase {
    const char* title;
    std::string request;
    const char* locale;
    const char* text;  // empty: served
  };
  // kMaxRequestFuncs - 1 funcs named 'none', which match no entry, so adding the reply func
  // reaches the limit exactly. The refusal texts put that limit at 1000.
  const std::string funcs = repeated("<func name='none'/>", kMaxRequestFuncs - 1);
  // Wrapped in <req>, nested(kMaxRequestDepth) is one level over the depth limit. That is how the
  // last two rows are over both limits, and only their order decides which refusal is named.
  const LimitCase cases[] = {
      {"funcs at the limit", "<req>" + funcs + "<func name='reply' code='P1'/></req>", "zh-CN", ""},
      {"one func too many", "<req>" + funcs + "<func name='none'/><func name='reply' code='P1'/></req>", "zh-CN",
       "请求包含的功能过多，不能超过 1000 个。"},
      {"one func too many, in English", "<req>" + funcs + "<func name='none'/><func name='reply' code='P1'/></req>",
       "en-us", "The request holds too many funcs: it may hold at most 1000."},
      {"elements at the deepest", nested(kMaxRequestDepth), "zh-CN", ""},
      {"elements one level too deep", nested(kMaxRequestDepth + 1), "en-us",
       "The elements of the request document are nested too deeply: at most 64 levels are allowed."},
      // Over both limits: the one met first from the end of the document is named.
      {"too many funcs after too deep a nest",
       "<req>" + nested(kMaxRequestDepth) + funcs + "<func name='none'/><func name='none'/></req>", "en-us",
       "The request holds too many funcs: it may hold at most 1000."},
      {"too deep a nest after too many funcs",
       "<req>" + funcs + "<func name='none'/><func name='none'/>" + nested(kMaxRequestDepth) + "</req>", "en-us",
       "The elements of the request document are nested too deeply: at most 64 levels are allowed."},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.title);
    CaseAccount account;
    // Logs in with the case's locale, which the refusal text follows.
    const auto login = account.logIn("demo", c.locale);
    XmlDocument document;
    ASSERT_TRUE(document.loadXML(c.request));
    FrameProbe().myHandle(login.get(), document);
    // An empty text means served: no /error appears and P1 is written.
    if (std::string(c.text).empty()) {
      EXPECT_FALSE(document.selectSingleNode("/error"));
      EXPECT_EQ("P1", probeDepartments(account));
    } else {
      // A refusal comes before any func runs, so P1 is never written.
      EXPECT_EQ("Corvane:FrameProbe:myHandle:9000", document.selectSingleNode("/error/id").text());
      EXPECT_EQ(c.text, document.selectSingleNode("/error/text").text());
      EXPECT_EQ("", probeDepartments(account));
    }
    EXPECT_EQ(0, takenRights(account));
  }
}

}  // namespace
}  // namespace corvane

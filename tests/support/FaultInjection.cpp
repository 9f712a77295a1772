#include "support/FaultInjection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/ClassTable.h"
#include "host/EmbeddedLoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/xml/XmlDocument.h"
#include "support/AccountBackup.h"
#include "support/AccountSnapshot.h"
#include "support/FaultPlan.h"
#include "support/FaultyHost.h"

namespace corvane {

namespace {

// A bound on the calls of one request, so that a request that never stops failing ends the
// test instead of running forever.
constexpr int kMaxCalls = 5000;

// Serves the request once with call `ordinal` failing (0: none); answers the reply.
std::string serveOnce(const CaseAccount& account, const FaultRequest& request, FaultPlan& plan, int ordinal) {
  FaultyHost host(EmbeddedHost::instance(), plan);
  const auto login = account.logIn(request.user, request.locale, request.date, &host);
  XmlDocument document;
  if (!document.loadXML(request.request)) throw std::invalid_argument("request is not XML");
  if (request.serve) {
    db::Connection connection;
    connection.open(account.connectString());
    plan.arm(ordinal);
    const db::ScopedDbFaultHook hook(plan);
    return request.serve(*login, connection, document);
  }
  const auto served = StandardClasses().create(request.progId);
  plan.arm(ordinal);
  {
    const db::ScopedDbFaultHook hook(plan);
    served->myHandle(login.get(), document);
  }
  return document.xml();
}

// The changes as two runs of a request can be compared: without the taken-rights rows (a right
// whose release failed stays registered until the user's next release of it, which is bookkeeping
// no request relies on), and with the tables made in tempdb counted instead of named (a scratch
// table's name is new in every run).
std::string comparableChanges(const std::string& changes) {
  std::string kept;
  int scratchTablesMade = 0;
  std::size_t start = 0;
  while (start < changes.size()) {
    const std::size_t end = changes.find('\n', start);
    const std::string line = changes.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    if (line.rfind("tempdb.", 0) == 0 && line.ends_with(": made\n")) {
      ++scratchTablesMade;
    } else if (line.rfind("vqsystem.UA_Task:", 0) != 0) {
      kept += line;
    }
    start = end == std::string::npos ? changes.size() : end + 1;
  }
  return kept + "tables made in tempdb: " + std::to_string(scratchTablesMade) + "\n";
}

// Fails, with `number`, the `ordinal`-th database call (from 1) made while the first savepoint of
// a request is the latest begun: the calls of its first writing func.
class FirstFuncFault final : public db::DbFaultHook {
 public:
  FirstFuncFault(int ordinal, std::int32_t number) : ordinal_(ordinal), number_(number) {}

  void before(db::DbCall call) override {
    if (call == db::DbCall::Savepoint) {
      ++savepoints_;
      return;
    }
    if (savepoints_ != 1 || ++calls_ != ordinal_) return;
    fired_ = true;
    throw RuntimeError(number_, "Injected fault in call " + std::to_string(calls_) + " of the first func");
  }
  bool fired() const { return fired_; }

 private:
  int ordinal_;
  std::int32_t number_;
  int savepoints_ = 0;  // begun and released
  int calls_ = 0;
  bool fired_ = false;
};

// Serves `request` as its class with `hook` installed; answers the document as it comes back.
XmlDocument serveHooked(const CaseAccount& account, const FaultRequest& request, db::DbFaultHook& hook) {
  const auto login = account.logIn(request.user, request.locale, request.date);
  XmlDocument document;
  if (!document.loadXML(request.request)) throw std::invalid_argument("request is not XML");
  const auto served = StandardClasses().create(request.progId);
  const db::ScopedDbFaultHook installed(hook);
  served->myHandle(login.get(), document);
  return document;
}

// Removes the first func of a document; answers it, as text.
std::string removeFirstFunc(XmlDocument& document) {
  const XmlNode func = document.selectSingleNode("//func");
  if (!func) throw std::invalid_argument("the request holds no func");
  const std::string text = func.xml();
  func.parent().removeChild(func);
  return text;
}

}  // namespace

int serveWithFirstFuncFaults(const CaseAccount& account, const FaultRequest& request, std::int32_t number) {
  const AccountBackup backup(account.folder());
  XmlDocument rest;
  if (!rest.loadXML(request.request)) throw std::invalid_argument("request is not XML");
  removeFirstFunc(rest);
  FaultRequest without = request;
  without.request = rest.xml();
  FirstFuncFault none(0, number);
  const std::string restReply = serveHooked(account, without, none).xml();
  const AccountSnapshot restLeft = AccountSnapshot::of(account.folder());
  EXPECT_FALSE(isErrorReply(restReply)) << "the funcs after the first fail without it: " << restReply;

  for (int ordinal = 1; ordinal <= kMaxCalls; ++ordinal) {
    backup.restore();
    FirstFuncFault fault(ordinal, number);
    XmlDocument reply = serveHooked(account, request, fault);
    if (!fault.fired()) return ordinal - 1;
    const std::string what = "call " + std::to_string(ordinal) + " of the first func failed";
    if (!reply.selectSingleNode("//func")) {
      ADD_FAILURE() << what << " and the request was refused whole: " << reply.xml();
      continue;
    }
    // A failure the func passes over (as the expense-standard check does a failed read) is no
    // failure of the func.
    if (!isErrorReply("<req>" + removeFirstFunc(reply) + "</req>")) continue;
    EXPECT_EQ(restReply, reply.xml()) << what;
    const std::string changes = AccountSnapshot::of(account.folder()).changesSince(restLeft);
    EXPECT_EQ("", changes) << what << ": the account differs from the request served without it";
    if (!changes.empty()) return ordinal;
  }
  ADD_FAILURE() << "the first func still meets a fault after " << kMaxCalls << " calls";
  return kMaxCalls;
}

bool isErrorReply(const std::string& reply) {
  XmlDocument document;
  if (!document.loadXML(reply)) return false;
  const std::string root = document.documentElement().name();
  if (root == "error" || root == "err") return true;
  return !document.selectNodes("//func/out/error | //func/out/err | //func/out/Error/err").empty();
}

FaultReport serveUnderFaults(const CaseAccount& account, const FaultRequest& request) {
  FaultReport report;
  FaultPlan plan;
  const AccountSnapshot before = AccountSnapshot::of(account.folder());
  const AccountBackup backup(account.folder());
  // What the request changes when nothing fails: the tables and their row counts (new GUIDs differ
  // from run to run).
  serveOnce(account, request, plan, 0);
  const std::string faultFreeChanges = comparableChanges(AccountSnapshot::of(account.folder()).changesSince(before));
  backup.restore();
  for (int ordinal = 1; ordinal <= kMaxCalls; ++ordinal) {
    const std::string reply = serveOnce(account, request, plan, ordinal);
    if (!plan.fired()) {
      report.finalReply = reply;
      EXPECT_FALSE(isErrorReply(reply)) << "the request fails without a fault: " << reply;
      return report;
    }
    ++report.faultedRuns;
    ++report.faultsByComponent[plan.failedComponent()];
    const std::string what = "call " + std::to_string(ordinal) + " (" + plan.failedComponent() + ")";
    if (plan.faultAfterCommit()) {
      // The request's work was committed before the fault: it stands, and the reply says so (or
      // reports the failure of the step after the commit, when the request has one).
      ++report.faultsAfterCommit;
      ++report.faultsAfterCommitByComponent[plan.failedComponent()];
      if (!request.stepsAfterCommit) {
        EXPECT_FALSE(isErrorReply(reply)) << what << " failed after the commit, yet the reply is " << reply;
      }
      backup.restore();
      continue;
    }
    if (!isErrorReply(reply)) {
      // The request went on past the failed call: only a failed release of a right may be
      // passed over, and the request's work must then be whole.
      ++report.faultsPassedOver;
      EXPECT_EQ(faultFreeChanges, comparableChanges(AccountSnapshot::of(account.folder()).changesSince(before)))
          << what << " failed, the reply is a success and the work differs from a run without faults: " << reply;
      backup.restore();
      continue;
    }
    const std::string changes = AccountSnapshot::of(account.folder()).changesSince(before);
    EXPECT_EQ("", changes) << what << " failed and the account changed";
    if (!changes.empty()) return report;  // later runs would start from another state
  }
  ADD_FAILURE() << "the request still meets a fault after " << kMaxCalls << " calls";
  return report;
}

}  // namespace corvane

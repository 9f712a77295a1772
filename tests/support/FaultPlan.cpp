/*
 * Counts every call that reaches the plan, in all and per component, and throws RuntimeError on
 * the armed ordinal. Database calls arrive through before() under the names nameOf gives, and a
 * completed real commit is noted so that a fault can tell whether committed work stands.
 */
#include "support/FaultPlan.h"

#include "platform/com/RuntimeError.h"

namespace corvane {

namespace {

std::string_view nameOf(db::DbCall call) {
  switch (call) {
    case db::DbCall::Open: return "Database.open";
    case db::DbCall::BeginTrans: return "Database.beginTrans";
    case db::DbCall::CommitTrans: return "Database.commitTrans";
    case db::DbCall::CommitScratch: return "Database.commitScratch";
    case db::DbCall::Savepoint: return "Database.savepoint";
    case db::DbCall::Execute: return "Database.execute";
    case db::DbCall::OpenRecordset: return "Database.openRecordset";
  }
  return "Database";
}

}  // namespace

void FaultPlan::arm(int ordinal) {
  ordinal_ = ordinal;
  calls_ = 0;
  failedComponent_.clear();
  byComponent_.clear();
  committed_ = false;
  faultAfterCommit_ = false;
}

void FaultPlan::pass(std::string_view component) {
  ++byComponent_[std::string(component)];
  // calls_ is 1 on the first call, so an ordinal of 0 never matches, and counting goes on after
  // the fault has fired.
  if (++calls_ != ordinal_) return;
  failedComponent_ = component;
  faultAfterCommit_ = committed_;
  throw RuntimeError(kNumber,
                     std::string(kDescription) + " in call " + std::to_string(calls_) + " (" + failedComponent_ + ")");
}

void FaultPlan::before(db::DbCall call) {
  pass(nameOf(call));
  // This is set only after pass returns, so a fault on the commit call itself does not count as
  // after a commit; CommitScratch never sets it.
  if (call == db::DbCall::CommitTrans) committed_ = true;
}

}  // namespace corvane

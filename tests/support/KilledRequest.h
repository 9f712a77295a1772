#pragma once
// For tests: a request killed at one of its database calls. While installed, the hook ends the
// process at once (std::_Exit(0)) as the `call`-th call of the database layer is about to run, as a
// kill would: nothing more is written and SQLite leaves out whatever was not committed. Serve the
// request in a death test's child (EXPECT_EXIT, the connection pool cleared before).

#include <cstdlib>

#include "platform/db/DbFaultHook.h"

namespace corvane {

class KillAtCall final : public db::DbFaultHook {
 public:
  explicit KillAtCall(int call) : call_(call) {}
  void before(db::DbCall) override {
    if (++calls_ == call_) std::_Exit(0);
  }

 private:
  int call_;
  int calls_ = 0;
};

}  // namespace corvane

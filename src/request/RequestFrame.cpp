#include "request/RequestFrame.h"

#include <memory>
#include <utility>
#include <vector>

#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Transaction.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/HeldRight.h"
#include "request/Messages.h"
#include "request/RequestHost.h"
#include "request/RequestLimits.h"
#include "request/RequestTransaction.h"
#include "request/Rights.h"
#include "request/SqlText.h"

namespace corvane {

namespace {

// The reply goes under the func's `out`, made when the request sent none: where the reply is
// written, not what the func is given.
XmlNode outOf(XmlNode func) {
  XmlNode out = func.child("out");
  return out ? out : func.appendElement("out");
}

// The member that the request names for the func; empty when it names none.
std::string funcName(XmlNode func) { return FuncInput(func).optionalAttribute("name"); }

bool goesOnAfterFailure(XmlNode func) { return FuncInput(func).optionalAttribute("goon") == "1"; }

// Replaces the request document by the dispatcher's error reply for a failure numbered `number`.
void replaceByError(const FrameSettings& settings, XmlDocument& document, std::int32_t number,
                    std::string_view description) {
  const std::string_view className = settings.errorClass ? settings.errorClass(number) : settings.className;
  if (!settings.numberInErrorId) {
    loadReply(document, errorReplyWithoutNumber(className, settings.handlerName, description));
  } else if (settings.errorText) {
    loadReply(document, errorReplyWithText(className, settings.handlerName, number,
                                           settings.errorText(number, std::string(description))));
  } else {
    loadReply(document, ErrorReply(className, settings.handlerName, number, description));
  }
}

class RequestWalk {
 public:
  RequestWalk(const FrameSettings& settings, LoginContext& login, XmlDocument& document,
              const std::function<std::optional<FuncRoute>(std::string_view)>& route)
      : settings_(settings), login_(login), document_(document), route_(route) {}

  void run() {
    const std::vector<XmlNode> funcs = funcsWithinLimits(document_);
    openConnection();
    if (settings_.rightScope == RightScope::PerRequest) {
      requestRight_.emplace(login_, settings_.rightCode);  // released at the end, also after a refusal
      if (!ApplyTask(&login_, settings_.rightCode, document_)) return;
    }
    if (settings_.transaction == TransactionScope::PerRequest) {
      // A request whose funcs only read takes no write lock: it runs beside a writer and on a
      // read-only account.
      transaction_.emplace(*connection_, BeginWait::CommandTimeout,
                           anyFuncWrites(funcs) ? db::TransactionMode::Write : db::TransactionMode::Read);
    }
    if (walkFuncs(funcs)) {
      commitChecks_.run(login_, *connection_);  // one that raises refuses the whole request
      if (transaction_) transaction_->commit();
    }
    transaction_.reset();  // rolls back what a stopped walk left
  }

  // Replaces the request document by the dispatcher's error reply, after rolling back.
  void fail(std::int32_t number, std::string_view description) {
    transaction_.reset();
    replaceByError(settings_, document_, number, description);
  }

 private:
  void openConnection() {
    const std::string connectString = FixSqlText(login_.ConnectString());
    connection_ = db::ConnectionPool::shared().acquire(connectString, settings_.connectionTimeout);
    servedOn_.emplace(connection_, connectString);
  }

  bool anyFuncWrites(const std::vector<XmlNode>& funcs) const {
    for (const XmlNode& func : funcs) {
      const std::optional<FuncRoute> target = route_(funcName(func));
      if (target && target->inFrameTransaction) return true;
    }
    return false;
  }

  // Serves every func in document order; false when a failure stopped the walk.
  bool walkFuncs(const std::vector<XmlNode>& funcs) {
    for (const XmlNode& func : funcs) {
      if (!serveFunc(func) && !goesOnAfterFailure(func)) return false;
    }
    return true;
  }

  // The func writes its reply beside the request document, so that the reply moves under `out`
  // without a copy.
  bool serveFunc(XmlNode func) {
    XmlNode out = outOf(func);
    XmlDocument reply = XmlDocument::besideOf(document_);
    const std::string name = funcName(func);
    const bool result = callMember(name, func, reply);
    if (reply.isEmpty() && !result) {
      loadReply(reply, settings_.failureAnswers ? settings_.failureAnswers->failReply(settings_.handlerName, name)
                                                : FailReply(name));
    }
    out.adoptElementOf(reply);
    return result;
  }

  bool callMember(const std::string& name, XmlNode func, XmlDocument& reply) {
    const std::optional<FuncRoute> target = route_(name);
    if (!target) return true;
    if (target->checksLock) CheckSysLock(login_);
    std::optional<HeldRight> funcRight;
    if (settings_.rightScope == RightScope::PerFunc && !target->right.empty()) {
      funcRight.emplace(login_, target->right);
      // A refusal is this func's answer; the func counts as served and the walk goes on.
      if (!ApplyTask(&login_, target->right, reply)) return true;
    }
    beginForWritingFunc(*target);
    std::optional<db::Savepoint> undo = savepointFor(*target);
    const std::size_t checksBefore = commitChecks_.count();
    FuncCall call{login_, *connection_, func, reply, &commitChecks_};
    const bool result = target->call(call);
    if (undo && result) undo->release();
    if (undo && !result) {
      undo->rollback();
      commitChecks_.keepFirst(checksBefore);  // they went with the writes they check
    }
    endForWritingFunc(*target, result);
    return result;
  }

  // The savepoint a writing func runs in, where the class undoes failed writing funcs.
  std::optional<db::Savepoint> savepointFor(const FuncRoute& target) {
    if (!settings_.undoFailedWritingFuncs || !target.inFrameTransaction || !transaction_) return std::nullopt;
    return std::optional<db::Savepoint>(std::in_place, *connection_);
  }

  void beginForWritingFunc(const FuncRoute& target) {
    if (!target.inFrameTransaction || transaction_) return;
    if (settings_.transaction == TransactionScope::PerWritingFunc) {
      transaction_.emplace(*connection_);
    } else if (settings_.transaction == TransactionScope::FromFirstWritingFunc) {
      transaction_.emplace(*connection_, BeginWait::Briefly);
    }
  }

  void endForWritingFunc(const FuncRoute& target, bool result) {
    if (!target.inFrameTransaction || settings_.transaction != TransactionScope::PerWritingFunc) return;
    if (!transaction_) return;
    if (result) transaction_->commit();
    transaction_.reset();  // rolls back what a failed func wrote
  }

  const FrameSettings& settings_;
  LoginContext& login_;
  XmlDocument& document_;
  const std::function<std::optional<FuncRoute>(std::string_view)>& route_;
  db::PooledConnection connection_;
  std::optional<db::RequestConnectionScope> servedOn_;  // names the connection to row rights and schema reads
  std::optional<RequestTransaction> transaction_;       // declared after the connection it runs on
  CommitChecks commitChecks_;                           // left by the funcs served, run before the commit
  std::optional<HeldRight> requestRight_;               // released first, as the walk ends
};

}  // namespace

void CommitChecks::add(XmlNode func, std::function<void(FuncCall&)> check) {
  checks_.push_back({func, std::move(check)});
}

void CommitChecks::keepFirst(std::size_t count) {
  if (count < checks_.size()) checks_.resize(count);
}

void CommitChecks::run(LoginContext& login, db::Connection& connection) const {
  for (const Check& check : checks_) {
    XmlDocument reply;
    FuncCall call{login, connection, check.func, reply};
    check.run(call);
  }
}

Host& FuncCall::host() const { return login.host(); }

void FuncCall::checkBeforeCommit(std::function<void(FuncCall&)> check) {
  if (commitChecks) {
    commitChecks->add(func, std::move(check));
  } else {
    check(*this);
  }
}

void serveRequest(const FrameSettings& settings, LoginContext* login, XmlDocument& document,
                  const std::function<std::optional<FuncRoute>(std::string_view)>& route) {
  if (login == nullptr) {
    replaceByError(settings, document, 0, GetResString("Z7.Corvane.0001"));
    return;
  }
  const RequestHostScope hostScope(login->host());
  RequestWalk walk(settings, *login, document, route);
  try {
    useLocaleOf(*login);
    walk.run();
  } catch (const RuntimeError& error) {
    walk.fail(error.number(), error.description());
  } catch (const std::exception& error) {
    walk.fail(errnum::kDbUnspecified, error.what());
  }
}

}  // namespace corvane

#pragma once
// The request frame every request class shares: set the locale, open the connection, take the
// function right, open the transaction, serve the `func` elements in document order with one
// member each, append the answers under `out`, commit or roll back, release the right, and turn
// any run-time error into an error reply. A class states only what varies (FrameSettings) and its
// func table.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/RequestClass.h"
#include "platform/xml/XmlDocument.h"

namespace corvane {

class Host;
class LoginContext;
namespace db {
class Connection;
}

struct FuncCall;
struct MemberAnswers;

// The checks that funcs of a request leave for its end (FuncCall::checkBeforeCommit), each kept
// with its func.
class CommitChecks {
 public:
  void add(XmlNode func, std::function<void(FuncCall&)> check);
  std::size_t count() const { return checks_.size(); }
  // Forgets the checks added after the first `count`.
  void keepFirst(std::size_t count);
  // Runs the checks in the order added, each with a call of its func on `connection` (a reply document of
  // its own, which nothing reads). The first that raises ends the run with its error.
  void run(LoginContext& login, db::Connection& connection) const;

 private:
  struct Check {
    XmlNode func;
    std::function<void(FuncCall&)> run;
  };
  std::vector<Check> checks_;
};

// What a member gets for one func: the login object, the open connection, the `func` element and
// the func's own reply document. The member answers true (success) or false (failure). Every host
// component the member uses is reached through host(), the login object's host.
struct FuncCall {
  LoginContext& login;
  db::Connection& connection;
  XmlNode func;
  XmlDocument& reply;
  // The checks of the request the func is served in; null for a call outside the request frame.
  CommitChecks* commitChecks = nullptr;

  Host& host() const;
  // Leaves `check` for the end of the request: the frame runs it with this func once it has
  // served every func, before the commit, and a check that raises refuses the whole request
  // (rolled back, the document replaced by the dispatcher's error reply). A check left by a func
  // whose writes are undone goes with them. Outside the request frame it runs at once.
  void checkBeforeCommit(std::function<void(FuncCall&)> check);
};

enum class RightScope {
  None,        // the class takes no right, or its members take their own
  PerRequest,  // one right for the whole request; a refusal replaces the document
  PerFunc,     // a right around each func that names one; a refusal is that func's answer,
               // and the func counts as served
};

// Which transaction the frame opens around the funcs. A class whose members write in transactions
// of their own says so (OwnedByMembers), so that its settings tell a reader where its writes are
// committed; None is for a class whose members open none.
enum class TransactionScope {
  None,                  // none: the members only read (scratch tables aside)
  OwnedByMembers,        // none: each member that writes opens and ends its own (a RequestTransaction,
                         // or the one of the host component it calls)
  PerRequest,            // begun before the first func, committed after the last
  PerWritingFunc,        // one around each writing func, committed when it succeeds
  FromFirstWritingFunc,  // begun at the first writing func, held to the end of the request
};

struct FrameSettings {
  std::string_view className;  // as it appears in error ids
  std::string_view handlerName = "myHandle";
  RightScope rightScope = RightScope::PerRequest;
  std::string_view rightCode;  // the request-wide right
  int connectionTimeout = 60;
  TransactionScope transaction = TransactionScope::PerRequest;
  // true: a writing func runs in a savepoint of the request's transaction, released when it
  // succeeds and rolled back when it fails (answers false or raises), so that a failed writing
  // func leaves nothing of its own, whatever its `goon` says, and what earlier funcs wrote stays.
  bool undoFailedWritingFuncs = false;
  // The answers of the class's members, whose failure reply (MemberAnswers::failReply under
  // handlerName) a func that failed without writing a reply gets; FailReply when null.
  const MemberAnswers* failureAnswers = nullptr;
  // The text of the dispatcher's error reply for an error; the escaped description when null.
  std::string (*errorText)(std::int32_t number, const std::string& description) = nullptr;
  // The class named in the dispatcher's error id for an error; className when null.
  std::string_view (*errorClass)(std::int32_t number) = nullptr;
  // false: the dispatcher's error reply names no error number ("Corvane:<class>:<handler>").
  bool numberInErrorId = true;
  // true: the frame runs the module lock check before each writing func, unless the func's entry
  // says otherwise (FuncEntry::checksLock); false: only before the funcs whose entries ask for it.
  bool writingFuncsCheckLock = false;
};

// One entry of a class's func table, written with named fields ({.name = "savevouch", .member =
// &CLoan::SaveVouch, .inFrameTransaction = true}); a field left out keeps its default.
template <class Owner>
struct FuncEntry {
  std::string_view name;  // compared exactly, case-sensitive
  bool (Owner::*member)(FuncCall&);
  // The func's writes run in the frame's transaction: the frame opens it where the class opens one
  // per writing func, undoes a failed func's changes where the class asks, and counts the func as a
  // writing one for the lock check. Funcs that end transactions of their own ("makepz", "netpay",
  // the approval's) leave it false.
  bool inFrameTransaction = false;
  std::string_view right = {};  // the right taken around this func (RightScope::PerFunc)
  // Whether the frame asks first whether the module is locked against writing; left out, as the
  // class's settings say of its writing funcs (FrameSettings::writingFuncsCheckLock).
  std::optional<bool> checksLock = std::nullopt;
};

// Whether the frame runs the module lock check before the func of `entry`.
template <class Owner>
constexpr bool funcChecksLock(const FrameSettings& settings, const FuncEntry<Owner>& entry) {
  return entry.checksLock.value_or(entry.inFrameTransaction && settings.writingFuncsCheckLock);
}

// How the frame reaches a member without knowing the class.
struct FuncRoute {
  std::function<bool(FuncCall&)> call;
  bool inFrameTransaction = false;
  std::string_view right;
  bool checksLock = false;
};

// Serves a request document. `route` answers the member for a func name, or nothing for a name
// outside the table (which counts as success with an empty reply).
void serveRequest(const FrameSettings& settings, LoginContext* login, XmlDocument& document,
                  const std::function<std::optional<FuncRoute>(std::string_view)>& route);

// Base of the request classes: Owner names its settings (`kFrame`) and its func table (`kFuncs`).
template <class Owner>
class FramedClass : public RequestClass {
 public:
  void myHandle(LoginContext* login, XmlDocument& document) override {
    serveRequest(Owner::kFrame, login, document, [this](std::string_view name) -> std::optional<FuncRoute> {
      for (const FuncEntry<Owner>& entry : Owner::kFuncs) {
        if (entry.name != name) continue;
        auto* self = static_cast<Owner*>(this);
        return FuncRoute{.call = [self, member = entry.member](FuncCall& call) { return (self->*member)(call); },
                         .inFrameTransaction = entry.inFrameTransaction,
                         .right = entry.right,
                         .checksLock = funcChecksLock(Owner::kFrame, entry)};
      }
      return std::nullopt;
    });
  }
};

}  // namespace corvane

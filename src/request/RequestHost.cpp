/*
 * Keeps per-thread request state. A RequestHostScope sets itself as the thread's current request,
 * over the one before it, and requestHost returns that scope's host, or the embedded host when no
 * scope is open. Within a scope, askRowRight and derivedFromRights reuse one initialised RowRight
 * service and one map of derived values for the login's user. Both start over when another user or
 * account asks, and outside a scope every call starts afresh.
 */
#include "request/RequestHost.h"

#include "host/LoginContext.h"
#include "platform/com/Locale.h"

namespace corvane {

namespace {

// Top of the thread's chain of scopes. Each scope remembers the one it replaced.
thread_local RequestHostScope* tRequest = nullptr;

std::unique_ptr<RowRight> initialisedRowRight(const LoginContext& login) {
  std::unique_ptr<RowRight> service = login.host().rowRight();
  service->init(login.ConnectString(), login.UserId());
  return service;
}

// A login object keeps its account: the one that asked last is not asked for its connection string
// again, which it makes afresh at every call.
bool madeFor(const RequestHostScope::RowRights& rights, const LoginContext& login) {
  return rights.host == &login.host() && rights.userId == login.UserId() &&
         (rights.login == &login || rights.connectString == login.ConnectString());
}

// The rights of `login`'s user kept by the request, begun afresh for another user.
RequestHostScope::RowRights& userRights(RequestHostScope::RowRights& rights, const LoginContext& login) {
  if (!madeFor(rights, login)) {
    // Dropping the old entry drops its service and derived values too.
    rights = {nullptr, &login, &login.host(), login.ConnectString(), login.UserId(), {}};
  }
  // Updated even on a match, so the next call from the same login matches by pointer without
  // building the connection string again.
  rights.login = &login;
  return rights;
}

}  // namespace

Host& requestHost() { return tRequest != nullptr ? *tRequest->host_ : EmbeddedHost::instance(); }

void useLocaleOf(const LoginContext& login) { gLocaleID = login.LocaleId(); }

// The constructor pushes and the destructor pops, so scopes must end in the reverse order they
// began.
RequestHostScope::RequestHostScope(Host& host) : host_(&host), previous_(tRequest) { tRequest = this; }

RequestHostScope::~RequestHostScope() { tRequest = previous_; }

std::string askRowRight(const LoginContext& login, const std::string& businessObject, const std::string& a2,
                        const std::string& a3) {
  if (tRequest == nullptr) return initialisedRowRight(login)->GetAuthString(businessObject, a2, a3);
  RequestHostScope::RowRights& rights = userRights(tRequest->rowRights_, login);
  if (!rights.service) rights.service = initialisedRowRight(login);
  try {
    return rights.service->GetAuthString(businessObject, a2, a3);
  } catch (...) {
    // A service that threw is dropped, so the next call initialises a new one.
    rights.service.reset();
    throw;
  }
}

std::string derivedFromRights(const LoginContext& login, const std::string& key,
                              const std::function<std::string()>& read) {
  if (tRequest == nullptr) return read();
  std::map<std::string, std::string>& derived = userRights(tRequest->rowRights_, login).derived;
  const auto known = derived.find(key);
  if (known != derived.end()) return known->second;
  // read runs only the first time a key is asked for by this user within the request.
  return derived.emplace(key, read()).first->second;
}

}  // namespace corvane

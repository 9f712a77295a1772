#include "request/RequestHost.h"

#include "host/LoginContext.h"
#include "platform/com/Locale.h"

namespace corvane {

namespace {

thread_local RequestHostScope* tRequest = nullptr;

std::unique_ptr<RowRight> initialisedRowRight(const LoginContext& ologin) {
  std::unique_ptr<RowRight> service = ologin.host().rowRight();
  service->init(ologin.ConnectString(), ologin.UserId());
  return service;
}

// A login object keeps its account: the one that asked last is not asked for its connection string
// again, which it makes afresh at every call.
bool madeFor(const RequestHostScope::RowRights& rights, const LoginContext& ologin) {
  return rights.host == &ologin.host() && rights.userId == ologin.UserId() &&
         (rights.login == &ologin || rights.connectString == ologin.ConnectString());
}

// The rights of `ologin`'s user kept by the request, begun afresh for another user.
RequestHostScope::RowRights& userRights(RequestHostScope::RowRights& rights, const LoginContext& ologin) {
  if (!madeFor(rights, ologin)) {
    rights = {nullptr, &ologin, &ologin.host(), ologin.ConnectString(), ologin.UserId(), {}};
  }
  rights.login = &ologin;
  return rights;
}

}  // namespace

Host& requestHost() { return tRequest != nullptr ? *tRequest->host_ : EmbeddedHost::instance(); }

void useLocaleOf(const LoginContext& login) { gLocaleID = login.LocaleId(); }

RequestHostScope::RequestHostScope(Host& host) : host_(&host), previous_(tRequest) { tRequest = this; }

RequestHostScope::~RequestHostScope() { tRequest = previous_; }

std::string askRowRight(const LoginContext& ologin, const std::string& businessObject, const std::string& a2,
                        const std::string& a3) {
  if (tRequest == nullptr) return initialisedRowRight(ologin)->GetAuthString(businessObject, a2, a3);
  RequestHostScope::RowRights& rights = userRights(tRequest->rowRights_, ologin);
  if (!rights.service) rights.service = initialisedRowRight(ologin);
  try {
    return rights.service->GetAuthString(businessObject, a2, a3);
  } catch (...) {
    rights.service.reset();
    throw;
  }
}

std::string derivedFromRights(const LoginContext& ologin, const std::string& key,
                              const std::function<std::string()>& read) {
  if (tRequest == nullptr) return read();
  std::map<std::string, std::string>& derived = userRights(tRequest->rowRights_, ologin).derived;
  const auto known = derived.find(key);
  if (known != derived.end()) return known->second;
  return derived.emplace(key, read()).first->second;
}

}  // namespace corvane

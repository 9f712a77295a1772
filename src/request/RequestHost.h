#pragma once
// The host of the request being served on this thread, for the code beneath the request frame
// that is handed no login object (message lookup), and the row-rights service that answers the
// request's questions, with what the request derived from its answers. The frame installs the
// login object's host for the length of a request, as it sets the request's locale; outside a
// request it is the embedded host.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/Host.h"

namespace corvane {

class LoginContext;

Host& requestHost();

// Makes the locale of `login` the request's (gLocaleID): the language of its messages, SQL
// rewriting and LocaleID filters on this thread, until the next request sets its own. The frame
// sets it for every request, a report data source for the report it fills.
void useLocaleOf(const LoginContext& login);

// Installs `host` as the thread's request host while it lives, then restores the one before.
// The row-rights service made during the request, and what was derived from its answers, live as
// long.
class RequestHostScope {
 public:
  explicit RequestHostScope(Host& host);
  ~RequestHostScope();
  RequestHostScope(const RequestHostScope&) = delete;
  RequestHostScope& operator=(const RequestHostScope&) = delete;

  // The rights of one user: his row-rights service, made through his login object's host at his
  // first question, and the answers the request derived from his rights, by key.
  struct RowRights {
    std::unique_ptr<RowRight> service;
    const LoginContext* login = nullptr;  // the login object that asked last
    const Host* host = nullptr;
    std::string connectString;
    std::string userId;
    std::map<std::string, std::string> derived;
  };

 private:
  Host* host_;
  RowRights rowRights_;
  RequestHostScope* previous_;

  friend Host& requestHost();
  friend std::string askRowRight(const LoginContext&, const std::string&, const std::string&, const std::string&);
  friend std::string derivedFromRights(const LoginContext&, const std::string&, const std::function<std::string()>&);
};

// The row-rights service's answer to one question of `login`'s user (see RowRight). Inside a
// request the service is made and initialised at the user's first question and answers every
// later one, so that the grants are read once per request; outside a request each question gets
// a service of its own. Raises what the service raises; a service that raised is not asked again.
std::string askRowRight(const LoginContext& login, const std::string& businessObject, const std::string& a2,
                        const std::string& a3);

// An answer derived from the rights of `login`'s user (as the condition his row rights make, or
// the operation types his template rights allow), which `read` makes from the service's answers or
// reads from the account. Inside a request it is read at the first call with `key` and given again
// for the rest of the request, as the answers are; outside a request it is read at every call.
// What `read` raises reaches the caller, and nothing is kept.
std::string derivedFromRights(const LoginContext& login, const std::string& key,
                              const std::function<std::string()>& read);

}  // namespace corvane

#include "request/Rights.h"

#include <string>

#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDocument.h"
#include "request/ErrorReply.h"
#include "request/Messages.h"

namespace corvane {

namespace {

// The code the host knows the module's writing lock by.
constexpr std::int32_t kModuleLockKind = 204;
constexpr const char* kModuleCode = "KX";

std::int16_t loginYear(const LoginContext& login) { return CInt(Variant(login.LoginYear())); }

// Asks the host to take (or release) a right; raises the refusal when it says no.
void requestTask(LoginContext& login, std::string_view code, bool take) {
  login.ResetTaskState();
  bool ok = false;
  login.RequestTask(std::string(code), take, loginYear(login), ok);
  if (!ok) raiseRefusal(login.LastErrorText(), "Z7.Corvane.0025");
}

void releaseQuietly(LoginContext& login, std::string_view code) {
  try {
    bool ok = false;
    login.RequestTask(std::string(code), false, loginYear(login), ok);
    login.ResetTaskState();
  } catch (const std::exception&) {
    // The refusal has been reported already; a failing release adds nothing to it.
  }
}

}  // namespace

bool ApplyTask(LoginContext* login, std::string_view code, XmlDocument& reply) {
  try {
    if (login == nullptr) raiseMessage("Z7.Corvane.0026");
    requestTask(*login, code, true);
    return true;
  } catch (const RuntimeError& error) {
    loadReply(reply, ErrorReply("MSG", "ApplyTask", error.number(), error.description()));
  } catch (const std::exception& error) {
    loadReply(reply, ErrorReply("MSG", "ApplyTask", errnum::kDbUnspecified, error.what()));
  }
  if (login != nullptr) releaseQuietly(*login, code);
  return false;
}

bool FreeTask(LoginContext* login, std::string_view code) {
  try {
    if (login == nullptr) raiseMessage("Z7.Corvane.0369");
    requestTask(*login, code, false);
    return true;
  } catch (const std::exception&) {
    if (login != nullptr) {
      try {
        login->ResetTaskState();
      } catch (const std::exception&) {
        // Nothing is reported from a release.
      }
    }
    return false;
  }
}

void CheckSysLock(LoginContext& login) {
  bool locked = false;
  Variant unused;
  login.QueryLock(kModuleLockKind, kModuleCode, loginYear(login), locked, unused);
  if (locked) raiseMessage("Z7.Corvane.0039");
}

}  // namespace corvane

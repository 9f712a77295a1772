// Fuzzing target for the request path: serves the input as a request document with
// `Corvane.CPubMsg`, through the request frame, for the administrator of a demo account made
// once in a folder of its own. Error replies are expected answers; a crash, a hang, a leak or
// an exception escaping the frame is a finding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzDemoAccount.h"
#include "app/ClassTable.h"
#include "host/EmbeddedLoginContext.h"
#include "platform/xml/XmlDocument.h"

namespace {

// The demo account and its administrator's login, for the whole run.
struct FuzzLogin {
  corvane::fuzz::FuzzDemoAccount account;
  std::unique_ptr<corvane::EmbeddedLoginContext> login;

  FuzzLogin() {
    corvane::LoginOptions options;
    options.account = account.folder();
    options.user = "demo";
    options.password = "demo";
    login = corvane::EmbeddedLoginContext::logIn(options);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzLogin account;
  corvane::XmlDocument document;
  if (!document.loadRequestXML(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  corvane::StandardClasses().create("Corvane.CPubMsg")->myHandle(account.login.get(), document);
  return 0;
}

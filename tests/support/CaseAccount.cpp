/*
 * Gives each test case its own copy of one demo account, built once per process under a
 * per-process temp folder, and offers helpers that log in, run T-SQL or serve a request document
 * against that copy. The first CaseAccount construction builds the template under std::call_once.
 * Each later construction copies the template's files into a folder named by a shared atomic
 * counter. Helpers open a fresh connection or login per call, and the case folder is removed when
 * the object is destroyed.
 */
#include "support/CaseAccount.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "host/PasswordCodec.h"
#include "platform/db/AccountCreator.h"
#include "platform/db/Connection.h"
#include "platform/tsql/SqlLiteral.h"
#include "support/QueryText.h"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// The folder of this test process's accounts, removed when the process ends.
struct RunFolder {
  // The process id in the name keeps test processes that run at the same time in separate folders.
  fs::path path = fs::temp_directory_path() / ("corvane-tests-" + std::to_string(::getpid()));
  ~RunFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor at program
    // exit.
    fs::remove_all(path, ignored);
  }
};

const fs::path& runFolder() {
  // A function-local static is built on first use and removed at program exit.
  static const RunFolder folder;
  return folder.path;
}

const fs::path& demoTemplate() {
  static std::once_flag made;
  static const fs::path folder = runFolder() / "demo-template";
  std::call_once(made, [] {
    // Clears anything left at this path before the account is built into it.
    fs::remove_all(folder);
    db::createDemoAccount(folder, [](const std::string& plain) {
      // Each demo password is encoded with the codec's minimal cost.
      return EmbeddedPasswordCodec(EmbeddedPasswordCodec::Cost::Minimal).Encode(plain);
    });
  });
  return folder;
}

}  // namespace

CaseAccount::CaseAccount() {
  static std::atomic<int> counter{0};
  const fs::path& source = demoTemplate();
  // The atomic counter gives each case a distinct folder, case-0, case-1 and so on, even when
  // cases are built on several threads.
  folder_ = runFolder() / ("case-" + std::to_string(counter++));
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  // directory_iterator is not recursive, so only the template's top-level entries are copied.
  for (const auto& entry : fs::directory_iterator(source)) {
    fs::copy_file(entry.path(), folder_ / entry.path().filename());
  }
}

CaseAccount::~CaseAccount() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// The folder path goes through db::quoteLiteral before it becomes the data source.
std::string CaseAccount::connectString() const { return "Data Source=" + db::quoteLiteral(folder_.string()); }

std::unique_ptr<EmbeddedLoginContext> CaseAccount::logIn(const std::string& user, const std::string& locale,
                                                         std::optional<DateTime> date, Host* host) const {
  LoginOptions options;
  options.account = folder_;
  options.user = user;
  // Every login uses the password "demo", whatever user is named.
  options.password = "demo";
  options.locale = locale;
  options.date = date;
  options.host = host;
  return EmbeddedLoginContext::logIn(options);
}

long CaseAccount::execute(const std::string& tsql) const {
  // Each call opens its own connection to the case folder, so no connection is shared between
  // calls.
  db::Connection connection;
  connection.open(connectString());
  return connection.execute(tsql);
}

std::string CaseAccount::scalar(const std::string& tsql) const {
  db::Connection connection;
  connection.open(connectString());
  return queryScalar(connection, tsql);
}

XmlDocument CaseAccount::serve(RequestClass& object, std::string_view request, const std::string& user,
                               const std::string& locale, std::optional<DateTime> date, Host* host) const {
  // The login is held until myHandle returns.
  const auto login = logIn(user, locale, date, host);
  XmlDocument document;
  // A request that is not XML is recorded as a gtest failure but is still handed to myHandle.
  if (!document.loadXML(request)) ADD_FAILURE() << "the request is not XML: " << request;
  // The reply is written into the request document, which is then returned.
  object.myHandle(login.get(), document);
  return document;
}

}  // namespace corvane

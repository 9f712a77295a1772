#include "vouchers/ChequeQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "support/CaseAccount.h"
#include "support/KilledCheques.h"
#include "support/QueryText.h"
#include "support/ScopedLocale.h"
#include "support/TestHost.h"

namespace corvane {
namespace {

constexpr const char* kSource = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";

// A cheque of 1500 drawn on 1002, written (a ledger voucher's) or only started (a loan's).
QueuedCheque cheque(const std::string& number, bool noWrite = false) {
  return {.source = kSource,
          .noWrite = noWrite,
          .accountCode = "1002",
          .chequeNumber = number,
          .settleStyle = "2",
          .amount = Currency::fromScaled(15000000),
          .billDate = {2026, 1, 31},
          .remark = "差旅费",
          .department = "销售部",
          .person = "王海涛",
          .payee = "王海涛",
          .writer = ""};
}

// The demo account, its administrator logged in with a host whose cheque components a test may
// replace.
struct QueueAccount {
  QueueAccount() { connection.open(account.connectString()); }

  long queue(const QueuedCheque& queued) { return queueCheque(connection, queued); }

  std::string rows(const std::string& query) { return queryRowsText(connection, query); }
  // The book's rows: number, account, settle style, amount, date, remark, department, person,
  // payee, written.
  std::string book() {
    return rows(
        "Select cn_id, cCode, csettle, mc, bill_date, cremark, cdept, cperson, cget, bWritten From ChequeBook Order By cn_id");
  }
  std::string waiting() { return rows("Select cn_id, blnRefused, strNotice From KX_ChequeQueue Order By AutoID"); }

  CaseAccount account;
  TestHost host;
  std::unique_ptr<EmbeddedLoginContext> login = account.logIn("demo", "en-us", std::nullopt, &host);
  db::Connection connection;
};

class ChequeQueueTest : public ::testing::Test, public QueueAccount {};

std::string written(const std::string& number, const char* state = "True") {
  return number + "|1002|2|1500|2026-1-31|差旅费|销售部|王海涛|王海涛|" + state + ";";
}

TEST_F(ChequeQueueTest, AQueuedChequeIsRegisteredOnceAndLeavesTheQueueInTheSameWrite) {
  const long number = queue(cheque("ZP0001"));
  EXPECT_EQ(waiting(), "ZP0001|False|-;");
  std::string notice = "left over";
  EXPECT_EQ(registerQueuedCheque(*login, connection, number, notice), ChequeOutcome::Registered);
  EXPECT_EQ(notice, "");
  EXPECT_EQ(book(), written("ZP0001"));
  EXPECT_EQ(rows("Select cWriter From ChequeBook"), login->UserName() + ";");
  EXPECT_EQ(waiting(), "");
  // Asked again, the cheque is found registered: nothing is written twice.
  EXPECT_EQ(registerQueuedCheque(*login, connection, number, notice), ChequeOutcome::Registered);
  EXPECT_EQ(notice, "");
  EXPECT_EQ(book(), written("ZP0001"));
}

// The book names as the writer the user of the request that queued the cheque, whichever request
// registers it; a cheque queued before the queue knew its writer names the registering one.
TEST_F(ChequeQueueTest, TheBookNamesTheUserWhoQueuedTheChequeAsItsWriter) {
  QueuedCheque byTheClerk = cheque("ZP0001");
  byTheClerk.writer = "李晓燕";
  std::string notice;
  EXPECT_EQ(registerQueuedCheque(*login, connection, queue(byTheClerk), notice), ChequeOutcome::Registered);
  EXPECT_EQ(registerQueuedCheque(*login, connection, queue(cheque("ZP0002")), notice), ChequeOutcome::Registered);
  EXPECT_EQ(rows("Select cn_id, cWriter From ChequeBook Order By cn_id"), "ZP0001|李晓燕;ZP0002|周建国;");
}

// A number is refused when the book, or a cheque waiting in the queue, holds it as another cheque:
// of another account, amount or person, written or only started, in any letter case. The same
// cheque passes, and so does a number only a refused record holds.
TEST_F(ChequeQueueTest, ANumberHeldForAnotherChequeIsRefused) {
  const ScopedLocale locale("en-us");
  const std::string book = "Insert Into ChequeBook (cn_id, cCode, csettle, mc, cperson, bWritten) Values ";
  const std::string queue =
      "Insert Into KX_ChequeQueue (strSource, blnRefused, csettle, cn_id, cCode, mc, cperson) Values ('other', ";
  struct Case {
    const char* name;
    std::string row;  // the statement that enters a holder of the number; empty for none
    bool refused;
  };
  // clang-format off
  const Case cases[] = {
      {"a number nobody holds",          "",                                                      false},
      {"the same cheque written",        book + "('ZP0001', '1002', '2', 1500, '王海涛', 1)",     false},
      {"the same cheque started",        book + "('zp0001', '1002', '2', 1500, '王海涛', 0)",     false},
      {"written for another amount",     book + "('ZP0001', '1002', '2', 300, '王海涛', 1)",      true},
      {"written for another person",     book + "('ZP0001', '1002', '2', 1500, '赵敏', 1)",       true},
      {"written on another account",     book + "('ZP0001', '1001', '2', 1500, '王海涛', 1)",     true},
      {"started with no amount",         book + "('ZP0001', '1002', '2', Null, '王海涛', 0)",     true},
      {"in another letter case",         book + "('zp0001', '1002', '2', 300, '王海涛', 1)",      true},
      {"the same cheque waiting",        queue + "0, '2', 'ZP0001', '1002', 1500, '王海涛')",     false},
      {"another cheque waiting",         queue + "0, '2', 'zp0001', '1002', 1500.01, '王海涛')",  true},
      {"another cheque refused already", queue + "1, '2', 'ZP0001', '1002', 300, '王海涛')",      false},
  };
  // clang-format on
  for (const Case& c : cases) {
    connection.execute("Delete From ChequeBook");
    connection.execute("Delete From KX_ChequeQueue");
    if (!c.row.empty()) connection.execute(c.row);
    std::string answer = "passed";
    try {
      refuseAnotherChequeOfNumber(connection, cheque("ZP0001"));
    } catch (const RuntimeError& error) {
      answer = error.description();
    }
    EXPECT_EQ(answer, c.refused ? "Cheque ZP0001 is already registered, or waiting to be registered, as another "
                                  "cheque (of another account, amount or person). It cannot be used in this ledger "
                                  "voucher. Check the cheque number."
                                : "passed")
        << c.name;
  }
}

TEST_F(ChequeQueueTest, QueuedInARolledBackTransactionIsNoCheque) {
  connection.beginTrans();
  queue(cheque("ZP0001"));
  connection.rollbackTrans();
  EXPECT_EQ(waiting(), "");
  EXPECT_EQ(queuedCheques(connection, kSource), std::vector<long>{});
}

// What a request killed after its commit leaves in the book for a cheque it queued: nothing (it
// died before the book), or a row that a book writing outside the registration's transaction
// left started or wrote. A later request finishes each once: a written cheque is written, a
// started one (a loan's) stays started.
TEST(ChequeQueue, ALaterRequestFinishesWhatAKilledOneLeftOnce) {
  struct Case {
    const char* name;
    bool noWrite;
    const char* inBook;  // bWritten of the row the kill left in the book, nullptr for none
    const char* after;   // bWritten afterwards
  };
  // clang-format off
  const Case cases[] = {
      {"killed before the book",                 false, nullptr, "True"},
      {"killed with the cheque started",         false, "0",     "True"},
      {"killed with the cheque written",         false, "1",     "True"},
      {"a loan's, killed before the book",       true,  nullptr, "False"},
      {"a loan's, killed with it started",       true,  "0",     "False"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueueAccount fresh;
    fresh.queue(cheque("ZP0001", c.noWrite));
    if (c.inBook != nullptr) {
      fresh.account.execute(
          std::string(
              "Insert Into ChequeBook (cn_id, cCode, csettle, mc, bill_date, cremark, cdept, cperson, cget, bWritten) Values ('ZP0001', '1002', '2', 1500, '2026-01-31', '差旅费', '销售部', '王海涛', '王海涛', ") +
          c.inBook + ")");
    }
    registerLeftCheques(*fresh.login, fresh.connection);
    EXPECT_EQ(fresh.book(), written("ZP0001", c.after));
    EXPECT_EQ(fresh.waiting(), "");
    registerLeftCheques(*fresh.login, fresh.connection);
    EXPECT_EQ(fresh.book(), written("ZP0001", c.after));
  }
}

// A request killed while the book registers a cheque (after the book entered it) leaves neither
// a half-written cheque nor a lost one: the registration's transaction dies with it, and the
// cheque waits, unflagged, for a later request.
TEST(ChequeQueue, ARequestKilledWhileTheBookRegistersLeavesTheChequeWaiting) {
  for (const bool noWrite : {false, true}) {
    SCOPED_TRACE(noWrite ? "started only" : "written");
    QueueAccount left;
    const long number = left.queue(cheque("ZP0001", noWrite));
    // The request runs in a child process, which must not use the SQLite handles of this one.
    db::ConnectionPool::shared().clear();
    EXPECT_EXIT(
        {
          TestHost killing;
          killing.cheques = killingChequeComponents(KillPoint::AfterTheBookStarts);
          db::Connection connection;
          connection.open(left.account.connectString());
          std::string notice;
          registerQueuedCheque(*left.account.logIn("demo", "en-us", std::nullopt, &killing), connection, number,
                               notice);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(left.book(), "");
    EXPECT_EQ(left.waiting(), "ZP0001|False|-;");

    registerLeftCheques(*left.login, left.connection);
    EXPECT_EQ(left.book(), written("ZP0001", noWrite ? "False" : "True"));
    EXPECT_EQ(left.waiting(), "");
  }
}

// A cheque the book refuses keeps its record, flagged with the reason, and nothing in the book; a
// later request does not hand it to the book again.
TEST_F(ChequeQueueTest, ARefusedChequeStaysFlaggedAndIsNotRetried) {
  connection.execute("Update ChequeBookClosing Set dClosedThrough = '2026-12-31'");
  const long number = queue(cheque("ZP0001"));
  std::string notice;
  EXPECT_EQ(registerQueuedCheque(*login, connection, number, notice), ChequeOutcome::Refused);
  EXPECT_EQ(notice, "The cheque book is closed. No cheque can be registered.");
  EXPECT_EQ(waiting(), "ZP0001|True|" + notice + ";");
  EXPECT_EQ(book(), "");

  connection.execute("Update ChequeBookClosing Set dClosedThrough = Null");
  registerLeftCheques(*login, connection);
  EXPECT_EQ(book(), "");
  EXPECT_EQ(registerQueuedCheque(*login, connection, number, notice), ChequeOutcome::Refused);
  EXPECT_EQ(notice, "The cheque book is closed. No cheque can be registered.");
}

// The embedded book, failing to write a cheque it has entered.
class FailingWriteBook final : public ChequeBook {
 public:
  void setZzLogin(LoginContext& login) override { book_->setZzLogin(login); }
  void setZzSys(ChequeCommon& common) override { book_->setZzSys(common); }
  bool ZPControl(std::string& chequeElement) override { return book_->ZPControl(chequeElement); }
  int zpcheck() const override { return book_->zpcheck(); }
  std::string zpmsg() const override { return failed_ ? "disk full" : book_->zpmsg(); }
  void StartZPDJ(bool option1, bool option2) override { book_->StartZPDJ(option1, option2); }
  void UpdateZPDJ() override { failed_ = true; }

 private:
  std::unique_ptr<ChequeBook> book_ = embeddedChequeComponents().book();
  bool failed_ = false;
};

// A refusal takes back what the book wrote of the cheque: one it entered and then failed to write
// is not left half-written.
TEST_F(ChequeQueueTest, ARefusalTakesBackWhatTheBookStarted) {
  ChequeComponents failing = embeddedChequeComponents();
  failing.book = [] { return std::make_unique<FailingWriteBook>(); };
  host.cheques = failing;
  const long number = queue(cheque("ZP0001"));
  std::string notice;
  EXPECT_EQ(registerQueuedCheque(*login, connection, number, notice), ChequeOutcome::Refused);
  EXPECT_EQ(notice, "disk full");
  EXPECT_EQ(book(), "");
  EXPECT_EQ(waiting(), "ZP0001|True|disk full;");
}

// A cheque database that cannot be opened lets the cheques wait unflagged: a request whose own
// cheque has to wait does not try the others, the pass over what is left stops at the first, and
// a later one registers them all.
class UnreachableDatabase final : public ChequeDatabase {
 public:
  explicit UnreachableDatabase(int& opened) : opened_(opened) {}
  void openDatabase(const std::string&) override {
    ++opened_;
    throw RuntimeError(errnum::kDbTimeout, "Query timeout expired");
  }
  void oclose() override {}
  db::Connection& connection() override { raiseObjectMissing("not open"); }

 private:
  int& opened_;
};

TEST_F(ChequeQueueTest, ChequesWaitWhileTheChequeDatabaseCannotBeReached) {
  int opened = 0;
  ChequeComponents unreachable = embeddedChequeComponents();
  unreachable.database = [&opened] { return std::make_unique<UnreachableDatabase>(opened); };
  host.cheques = unreachable;
  const long first = queue(cheque("ZP0001"));
  queue(cheque("ZP0002"));
  const std::vector<ChequeRegistration> own = registerQueuedCheques(*login, connection, {first});
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own.front().outcome, ChequeOutcome::Waiting);
  EXPECT_EQ(own.front().notice, "Query timeout expired");
  EXPECT_EQ(opened, 1);
  registerLeftCheques(*login, connection);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(waiting(), "ZP0001|False|-;ZP0002|False|-;");

  host.cheques.reset();
  registerLeftCheques(*login, connection);
  EXPECT_EQ(book(), written("ZP0001") + written("ZP0002"));
  EXPECT_EQ(waiting(), "");
}

// Requests that finish what is left at the same moment register each cheque once, none refused.
TEST_F(ChequeQueueTest, RequestsFinishingTheSameChequesAtOnceRegisterEachOnce) {
  constexpr int kCheques = 6;
  for (int i = 1; i <= kCheques; ++i) queue(cheque("ZP000" + std::to_string(i)));
  std::vector<std::thread> requests;
  for (int i = 0; i < 4; ++i) {
    requests.emplace_back([this] {
      const auto own = account.logIn("demo", "en-us");
      db::Connection connection;
      connection.open(account.connectString());
      registerLeftCheques(*own, connection);
    });
  }
  for (std::thread& request : requests) request.join();
  EXPECT_EQ(rows("Select Count(*), Count(Distinct cn_id), Min(Cast(bWritten As int)) From ChequeBook"),
            std::to_string(kCheques) + "|" + std::to_string(kCheques) + "|1;");
  EXPECT_EQ(waiting(), "");
}

}  // namespace
}  // namespace corvane

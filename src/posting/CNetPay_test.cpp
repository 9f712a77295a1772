/*
 * Tests the net-bank payment funcs against the embedded bank wrapped in ScriptedBank, which
 * records every bill it is handed and can run a scripted database change or refuse before passing
 * the call on. SetUp gives the loan lines known GUIDs, approves loan 2 and logs in. serve wraps
 * funcs in a request, installs a bank factory on the host and runs myHandle, answering the
 * document with its replies. The checks then read the account's tables (sent marks, NetBankBills,
 * leftover tempdb tables) to see what each request left behind.
 */
#include "posting/CNetPay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/EmbeddedLoginContext.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "support/CaseAccount.h"
#include "support/TestHost.h"

namespace corvane {
namespace {

// GUIDs that SetUp writes onto loan lines, so that requests and queries can name them; kLoan2 is
// the GUID of loan 2's head, not of a line.
constexpr const char* kRmbLine = "{0C1D2E3F-0000-4000-8000-000000000001}";  // loan 1, bank 01
constexpr const char* kUsdLine = "{0C1D2E3F-0000-4000-8000-000000000002}";  // loan 2, bank 02
constexpr const char* kLoan2 = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";

// The embedded net bank, with what a test needs around it: every bill handed over is kept, and a
// call may first run a scripted change or be refused with a scripted text.
class ScriptedBank final : public BankPay {
 public:
  // One Script lives in the fixture and every ScriptedBank the default factory creates holds it by
  // reference, so bills collect across all the banks a request creates.
  struct Script {
    std::vector<std::string> bills;                   // the bills handed over, in order
    std::function<void(db::Connection&)> duringCall;  // run inside each ImportBill and DeleteBill
    std::optional<std::string> refusal;               // refuse every call with this text
  };

  explicit ScriptedBank(Script& script) : script_(script) {}

  // The bill is recorded before the scripted change and the refusal run, so a refused bill still
  // counts in `bills`; only an unrefused call reaches the embedded bank.
  bool ImportBill(int source, db::Connection& connection, const XmlDocument& bill, std::string& errorText) override {
    script_.bills.push_back(bill.xml());
    if (script_.duringCall) script_.duringCall(connection);
    if (script_.refusal) return refuse(errorText);
    return real_->ImportBill(source, connection, bill, errorText);
  }
  // Withdrawal records nothing in `bills`, but it runs the scripted change and refusal just as
  // ImportBill does.
  bool DeleteBill(int source, db::Connection& connection, const std::string& payRowGuid,
                  std::string& errorText) override {
    if (script_.duringCall) script_.duringCall(connection);
    if (script_.refusal) return refuse(errorText);
    return real_->DeleteBill(source, connection, payRowGuid, errorText);
  }
  // The pay-ID calls pass straight through: scripts never change or refuse them.
  bool WritePZID(int source, db::Connection& connection, const std::string& payRowGuid, const std::string& module,
                 std::string& errorText) override {
    return real_->WritePZID(source, connection, payRowGuid, module, errorText);
  }
  bool DeletePZID(int source, db::Connection& connection, const std::string& payRowGuid,
                  std::string& errorText) override {
    return real_->DeletePZID(source, connection, payRowGuid, errorText);
  }

 private:
  bool refuse(std::string& errorText) const {
    errorText = *script_.refusal;
    return false;
  }

  Script& script_;
  // Each ScriptedBank owns its own embedded bank, taken from the host when the ScriptedBank is
  // built.
  const std::unique_ptr<BankPay> real_ = EmbeddedHost::instance().bankPay();
};

// The text of the node at `xpath` of a reply document.
std::string replyText(const std::string& document, const std::string& xpath) {
  // The distinct answers "not XML" and "none" make a failed expectation show whether the reply was
  // unreadable or merely lacked the node.
  XmlDocument reply;
  if (!reply.loadXML(document)) return "not XML";
  const XmlNode node = reply.selectSingleNode(xpath);
  return node ? node.text() : "none";
}

class CNetPayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loan 1 is approved; loan 2 is approved here, as approval would leave it.
    account.execute(std::string("UPDATE KX_LoanVouch_Sub SET GUID = '") + kRmbLine +
                    "' WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}' AND strBalanceID = '3'");
    // The filter has no strBalanceID condition, so every line of loan 2 takes kUsdLine.
    account.execute(std::string("UPDATE KX_LoanVouch_Sub SET GUID = '") + kUsdLine + "' WHERE MGuid = '" + kLoan2 +
                    "'");
    account.execute(
        std::string("UPDATE KX_LoanVouch SET strAuditorID = 'demo', blnAudi = 1, intBudPass = 1 WHERE GUID = '") +
        kLoan2 + "'");
    // Logs in through `host`, whose bankPays each serve sets before the request is handled.
    login = account.logIn("demo", "en-us", std::nullopt, &host);
  }

  // Serves `funcs` with a CNetPay paying through the scripted bank; answers the document.
  std::string serve(const std::string& funcs, const std::function<std::unique_ptr<BankPay>()>& factory) {
    XmlDocument document;
    // myHandle writes its replies into this document in place, so its XML afterwards is the
    // answer.
    EXPECT_TRUE(document.loadXML("<req>" + funcs + "</req>"));
    // The factory is replaced on every serve, so one test can install a factory that yields no
    // bank.
    host.bankPays = factory;
    CNetPay().myHandle(login.get(), document);
    return document.xml();
  }
  std::string serve(const std::string& funcs) {
    return serve(funcs, [this] { return std::make_unique<ScriptedBank>(script); });
  }

  // Every row carries the same strtypecode, 301, beside the GUID of its line.
  static std::string pay(const std::string& func, std::initializer_list<const char*> lines) {
    std::string rows;
    for (const char* line : lines) rows += std::string("<row guid='") + line + "' strtypecode='301'/>";
    return "<func name='" + func + "'><in>" + rows + "</in></func>";
  }

  // The first column of every record of `query`, joined by ",".
  std::string column(const std::string& query) const {
    db::Connection connection;
    connection.open(account.connectString());
    db::Recordset rs;
    rs.open(query, connection, db::adOpenStatic);
    std::string text;
    for (; !rs.eof(); rs.moveNext()) {
      const Variant& v = rs.field(0).value();
      text += (text.empty() ? "" : ",") + (v.isNull() ? std::string("-") : CStr(v));
    }
    return text;
  }

  // isnull turns an unsent row's NULL mark into "", so "" means not sent.
  std::string sentBy(const char* line) const {
    return column(std::string("SELECT isnull(strPayID, '') FROM KX_LoanVouch_Sub WHERE GUID = '") + line + "'");
  }
  std::string bills() const { return column("SELECT cPayRowGUID FROM NetBankBills ORDER BY cPayRowGUID"); }
  // "0" means no tempdb table named with a leading T is left, i.e. the bill tables named as
  // GetRndName names them were all dropped.
  std::string billTables() const { return column("SELECT Count(*) FROM tempdb..sysobjects WHERE name LIKE 'T%'"); }

  // Pays loan 2's line afresh, as it stands, and answers the amounts of the one bill the bank
  // was handed: in the currency, in the home currency and the rate.
  struct BillAmounts {
    std::string amount;
    std::string homeAmount;
    std::string rate;
  };
  // Clears the recorded bills, the bank's table and the line's sent and confirmed marks first,
  // because netpay refuses a row already sent or confirmed.
  BillAmounts payTheUsdLineAgain() {
    script.bills.clear();
    account.execute("DELETE FROM NetBankBills");
    account.execute(std::string("UPDATE KX_LoanVouch_Sub SET strPayID = NULL, blnNetOK = 0 WHERE GUID = '") + kUsdLine +
                    "'");
    const std::string document = serve(pay("netpay", {kUsdLine}));
    EXPECT_EQ(replyText(document, "//out"), "") << document;
    if (script.bills.size() != 1) {
      ADD_FAILURE() << script.bills.size() << " bills handed to the bank";
      return {};
    }
    XmlDocument bill;
    EXPECT_TRUE(bill.loadXML(script.bills[0]));
    // The bill is rowset XML; its single z:row is the record whose attributes hold the amounts.
    const XmlNode record = bill.selectSingleNode("//rs:data/z:row");
    return {record.attribute("iAmount_f"), record.attribute("iAmount"), record.attribute("iExchRate")};
  }

  CaseAccount account;
  TestHost host;
  std::unique_ptr<EmbeddedLoginContext> login;
  ScriptedBank::Script script;
};

// Two calls on one connection must give different names, since each bill gets a table of its own.
TEST_F(CNetPayTest, GetRndNameIsTAndNineteenUpperCaseHexDigits) {
  db::Connection connection;
  connection.open(account.connectString());
  const std::string first = CNetPay::GetRndName(connection);
  EXPECT_EQ(first.size(), 20u);
  EXPECT_EQ(first.front(), 'T');
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << first;
  EXPECT_NE(CNetPay::GetRndName(connection), first);
}

// Both rows go in one request: two bills, one record each, both lines marked with the user, both
// rows in NetBankBills (kRmbLine sorts first) and no bill table left.
TEST_F(CNetPayTest, EachRowIsHandedOverWithABillRecordOfItsOwn) {
  const std::string document = serve(pay("netpay", {kRmbLine, kUsdLine}));
  EXPECT_EQ(replyText(document, "//out"), "") << document;
  ASSERT_EQ(script.bills.size(), 2u);

  // The second case's home amount follows from loan 2's rate in the account: 800 in the currency
  // becomes 5742.32.
  const struct {
    const char* line;
    const char* amount;       // in the voucher's currency
    const char* localAmount;  // multiplied by the rate, the currency being multiplied
    const char* currency;
    const char* payingAccount;
  } expected[] = {{kRmbLine, "2000", "2000", "人民币", "512902345610001"},
                  {kUsdLine, "800", "5742.32", "美元", "470858201234"}};
  for (std::size_t i = 0; i < 2; ++i) {
    XmlDocument bill;
    ASSERT_TRUE(bill.loadXML(script.bills[i]));
    const std::vector<XmlNode> records = bill.selectNodes("//rs:data/z:row");
    ASSERT_EQ(records.size(), 1u);
    const XmlNode& record = records.front();
    EXPECT_EQ(record.attribute("iID"), expected[i].line);
    EXPECT_EQ(record.attribute("iAmount_f"), expected[i].amount);
    EXPECT_EQ(record.attribute("iAmount"), expected[i].localAmount);
    EXPECT_EQ(record.attribute("cExch_name"), expected[i].currency);
    EXPECT_EQ(record.attribute("cNatBankAccount"), expected[i].payingAccount);
    EXPECT_EQ(record.attribute("cPerson"), "周建国");
    EXPECT_EQ(sentBy(expected[i].line), "周建国");
  }
  EXPECT_EQ(bills(), std::string(kRmbLine) + "," + kUsdLine);
  EXPECT_EQ(billTables(), "0");
}

// The home amount is compared as text, so trailing zeros are dropped: 0.07 × 100 gives "7".
TEST_F(CNetPayTest, BillAmountsAreExactToTheCent) {
  // Amounts and rates whose products and sums a double carries a bit off the decimal value; the
  // home amount is rounded to the cent (half away from zero) as the voucher's own.
  const struct {
    const char* amount;
    const char* rate;
    const char* localAmount;
  } cases[] = {{"0.1", "3", "0.3"},
               {"1.1", "1.1", "1.21"},
               {"0.07", "100", "7"},
               {"1.005", "1", "1.01"},
               {"999999999.99", "1", "999999999.99"},
               {"12.34", "7.1779", "88.58"},
               {"100.33", "7.1832", "720.69"},
               {"0.07", "7.18", "0.5"}};
  // Worked cases: 12.34 × 7.1779 = 88.575286 rounds to 88.58; 100.33 × 7.1832 = 720.690456 gives
  // 720.69; 0.07 × 7.18 = 0.5026 gives "0.5"; 1.005 rounds half away from zero to 1.01.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    account.execute(std::string("UPDATE KX_LoanVouch_Sub SET dblMoney = ") + c.amount + " WHERE GUID = '" + kUsdLine +
                    "'");
    account.execute(std::string("UPDATE KX_LoanVouch SET fltRate = ") + c.rate + " WHERE GUID = '" + kLoan2 + "'");
    // Each case changes the line's amount and the loan's rate, then pays the line again from a
    // clean state.
    const BillAmounts bill = payTheUsdLineAgain();
    EXPECT_EQ(bill.amount, c.amount);
    EXPECT_EQ(bill.homeAmount, c.localAmount);
    EXPECT_EQ(bill.rate, c.rate);
  }
}

// bcal chooses the rule: 1 multiplies (800 × 7.5 = 6000), 0 divides (800 / 8 = 100), and the home
// currency ignores its rate (800 at 1000 stays 800). The bank's stored iAmount must agree with the
// bill.
TEST_F(CNetPayTest, BillAmountInTheHomeCurrencyFollowsTheCurrencysRule) {
  // Loan 2's line of 800 in the currency and at the rate of each case.
  const struct {
    const char* name;
    const char* currency;
    const char* bcal;
    const char* rate;
    const char* localAmount;
  } cases[] = {{"the home currency at any rate it carries", "人民币", "1", "1000", "800"},
               {"a currency multiplied by its rate", "美元", "1", "7.5", "6000"},
               {"a currency divided by its rate", "美元", "0", "8", "100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bcal change persists across the loop, so each case sets it for the currency it uses.
    account.execute(std::string("UPDATE foreigncurrency SET bcal = ") + c.bcal + " WHERE cexch_name = '" + c.currency +
                    "'");
    account.execute(std::string("UPDATE KX_LoanVouch SET strBill = '") + c.currency + "', fltRate = " + c.rate +
                    " WHERE GUID = '" + kLoan2 + "'");
    const BillAmounts bill = payTheUsdLineAgain();
    EXPECT_EQ(bill.amount, "800");
    EXPECT_EQ(bill.homeAmount, c.localAmount);
    EXPECT_EQ(column("SELECT iAmount FROM NetBankBills"), c.localAmount);
  }
}

// By the time duringCall runs, the current bill is already recorded, so a count of 2 means loan
// 2's line is being imported. strUsed = strUsed changes no value, yet the test expects the row's
// transaction to see it as a change.
TEST_F(CNetPayTest, ARowChangedDuringTheBankCallLeavesNothingBehind) {
  // The second row's loan head changes while the bank takes its bill.
  script.duringCall = [this](db::Connection& connection) {
    if (script.bills.size() == 2) {
      connection.execute(std::string("UPDATE KX_LoanVouch SET strUsed = strUsed WHERE GUID = '") + kLoan2 + "'");
    }
  };
  const std::string document = serve(pay("netpay", {kRmbLine, kUsdLine}));

  // The failure is reported under the func's out with the KXtoNB error id; the first row's
  // payment, done in its own transaction, survives.
  EXPECT_EQ(replyText(document, "//out/error/id"), "Corvane:CNetPay:KXtoNB:9000");
  EXPECT_EQ(replyText(document, "//out/error/text"),
            "The record does not exist or was changed by another user. The operation failed.");
  // The row before stays paid; of the failed row no bill, no mark and no table is left.
  EXPECT_EQ(sentBy(kRmbLine), "周建国");
  EXPECT_EQ(sentBy(kUsdLine), "");
  EXPECT_EQ(bills(), kRmbLine);
  EXPECT_EQ(billTables(), "0");
}

// Pays the line first, then makes every withdrawal call touch loan 2's head; the withdrawal must
// fail with its own text and leave both the bill and the mark.
TEST_F(CNetPayTest, ALoanChangedDuringTheWithdrawalKeepsItsBill) {
  serve(pay("netpay", {kUsdLine}));
  ASSERT_EQ(sentBy(kUsdLine), "周建国");
  script.duringCall = [](db::Connection& connection) {
    connection.execute(std::string("UPDATE KX_LoanVouch SET strUsed = strUsed WHERE GUID = '") + kLoan2 + "'");
  };
  const std::string document = serve(pay("netunpay", {kUsdLine}));

  EXPECT_EQ(replyText(document, "//out/error/text"),
            "The record does not exist or was changed by another user. Refresh and try again.");
  EXPECT_EQ(sentBy(kUsdLine), "周建国");
  EXPECT_EQ(bills(), kUsdLine);
}

// Each case is refused, so it leaves nothing behind and the next case starts clean. An empty bank
// text is answered with the general net-bank message.
TEST_F(CNetPayTest, ABankRefusalIsTheRowsFailureWithTheBanksText) {
  const struct {
    const char* bankText;
    const char* reply;
  } cases[] = {{"The bank is closed.", "The bank is closed."}, {"", "The net bank could not complete the operation."}};
  for (const auto& c : cases) {
    script.refusal = c.bankText;
    const std::string document = serve(pay("netpay", {kRmbLine}));
    EXPECT_EQ(replyText(document, "//out/error/id"), "Corvane:CNetPay:KXtoNB:9000");
    EXPECT_EQ(replyText(document, "//out/error/text"), c.reply);
    EXPECT_EQ(sentBy(kRmbLine), "");
    EXPECT_EQ(bills(), "");
    EXPECT_EQ(billTables(), "0");
  }
}

// A factory yielding no bank fails the whole request at the document's root error, raised by
// myHandle, and no row is marked.
TEST_F(CNetPayTest, ANetBankThatCannotBeCreatedFailsTheWholeRequest) {
  const std::string document = serve(pay("netpay", {kRmbLine}), [] { return std::unique_ptr<BankPay>(); });
  EXPECT_EQ(replyText(document, "/error/id"), "Corvane:CNetPay:myHandle:429");
  EXPECT_EQ(sentBy(kRmbLine), "");
}

}  // namespace
}  // namespace corvane

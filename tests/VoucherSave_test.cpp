// What the save of a voucher does alike for loans and claims, run for each kind. What one kind's
// save does of its own is tested beside it (src/loans/LoanSave_test.cpp, src/claims/ExpenseSave_test.cpp).

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "claims/CExpense.h"
#include "claims/ExpenseSave.h"
#include "loans/LoanSave.h"
#include "support/DemoVoucherRows.h"
#include "support/VoucherTestAccount.h"
#include "vouchers/VoucherSavePipeline.h"

namespace corvane {
namespace {

// A kind of voucher as its save's tests see it.
struct SaveKind {
  const char* name;
  const char* headTable;
  const char* errorSource;           // the save's error ids begin so
  const char* card;                  // its number format's card
  const char* flowType;              // its bill type in the approval flow
  const char* numberPrefix;          // of the numbers the demo's format draws
  const char* takenNumber;           // a number a demo voucher of the kind holds
  int firstFreeNumber;               // the first number after it that the format draws
  const char* typedNumberTakenText;  // the message when a typed number is taken
  const char* storedGuid;            // the demo's saved voucher, not submitted
  Attributes newHead;
  Attributes line;
  Attributes storedHead;        // where the saved voucher's head differs from the new one's
  const char* voucherNumbered;  // a statement storing a voucher numbered `%`
  bool (*save)(FuncCall& call, const VoucherSaveServices& services);
};

// clang-format off
const SaveKind kLoanSave{
    .name = "Loan", .headTable = "KX_LoanVouch", .errorSource = "Corvane:CLoan:SaveVouch", .card = "KX01",
    .flowType = "45", .numberPrefix = "JK", .takenNumber = "JK2026010001", .firstFreeNumber = 4,
    .typedNumberTakenText = "Z7.Corvane.0237", .storedGuid = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}",
    .newHead = newLoanHead(), .line = loanCashLine(),
    .storedHead = {{"strVouchID", "JK2026010002"}, {"strLoanID", "0009"}, {"strDepartID", "04"}},
    .voucherNumbered = "INSERT INTO KX_LoanVouch (GUID, strTypeCode, strVouchID, dtLoanDate, strLoanID, strBill, fltRate, dblMoney, dblOldMoney) VALUES ('{%}', '301', '%', '2026-01-02', '0001', '人民币', 1, 1, 1)",
    .save = [](FuncCall& call, const VoucherSaveServices& services) { return saveLoanVoucherWith(call, services); }};

const SaveKind kClaimSave{
    .name = "Claim", .headTable = "KX_ExpenVouch", .errorSource = "Corvane:CExpense:SaveVouch", .card = "KX03",
    .flowType = "47", .numberPrefix = "BX", .takenNumber = "BX2026010001", .firstFreeNumber = 3,
    .typedNumberTakenText = "Z7.Corvane.0236", .storedGuid = "{7C2E9B40-1D3F-4E6A-8B02-000000000004}",
    .newHead = newClaimHead(), .line = claimOfficeLine(),
    .storedHead = {{"strVouchID", "BX2026010002"}, {"strLoanID", "0009"}, {"strPersonID", "李晓燕"}},
    .voucherNumbered = "INSERT INTO KX_ExpenVouch (GUID, strTypeCode, strVouchID) VALUES ('{%}', '201', '%')",
    .save = [](FuncCall& call, const VoucherSaveServices& services) {
      CExpense claim;
      return saveExpenseVoucherWith(claim, call, services);
    }};
// clang-format on

// Names the kind in a failure's report.
void PrintTo(const SaveKind* kind, std::ostream* out) { *out << kind->name; }

class VoucherSaveTest : public VoucherTestAccount, public ::testing::WithParamInterface<const SaveKind*> {
 protected:
  VoucherSaveTest() : kind_(*GetParam()) {
    host_.approvalFlows = [this] { return std::make_unique<FakeFlow>(flow_); };
  }

  // Saves the voucher; the submission records "GUID number" of the head it is given.
  bool save(const Attributes& head, const std::vector<Attributes>& lines) {
    std::string body;
    for (const Attributes& line : lines) body += rowXml(line);
    FuncCall c = call("<req><func name='savevouch'><in><xml><head>" + rowXml(head) + "</head><body>" + body +
                      "</body></xml></in></func></req>");
    const VoucherSaveServices services{[this](XmlNode row) {
      submitted_.push_back(row.attribute("GUID") + " " + row.attribute("strVouchID"));
      return submitAnswer_;
    }};
    return kind_.save(c, services);
  }
  Attributes newHead(const std::string& number = "") const {
    Attributes row = kind_.newHead;
    if (!number.empty()) row["strVouchID"] = number;
    return row;
  }
  // The head of the demo's saved voucher as its form read it.
  Attributes storedHead() {
    Attributes row = kind_.newHead;
    for (const auto& [name, value] : kind_.storedHead) row[name] = value;
    row["GUID"] = kind_.storedGuid;
    row["ts"] = head("Cast(ts As money)", kind_.storedGuid);
    return row;
  }
  // The number `drawn` places after the first number the format draws.
  std::string drawnNumber(int drawn) const {
    return kind_.numberPrefix + std::string("202601000") + std::to_string(kind_.firstFreeNumber + drawn);
  }
  std::string head(const std::string& column, const std::string& guid) {
    return scalar("Select " + column + " From " + kind_.headTable + " Where GUID = '" + guid + "'");
  }
  std::string newGuid() {
    return scalar(std::string("Select GUID From ") + kind_.headTable + " Where AutoID = (Select Max(AutoID) From " +
                  kind_.headTable + ")");
  }
  // The kind's statement storing a voucher with `number`.
  std::string voucherNumbered(const std::string& number) const {
    std::string statement = kind_.voucherNumbered;
    for (std::size_t at = statement.find('%'); at != std::string::npos; at = statement.find('%', at + number.size()))
      statement.replace(at, 1, number);
    return statement;
  }

  const SaveKind& kind_;
  FlowState flow_;
  std::vector<std::string> submitted_;
  bool submitAnswer_ = true;
};

TEST_P(VoucherSaveTest, ApprovalFlowMustLetAStoredVoucherChange) {
  struct Case {
    bool inFlow;
    bool allowChange;
    bool stored;
  };
  const Case cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inFlow) + std::to_string(c.allowChange));
    flow_ = FlowState{c.inFlow, c.allowChange, "流程已在审批中", {}};
    connection_.beginTrans();
    EXPECT_EQ(save(storedHead(), {kind_.line}), c.stored) << reply_.xml();
    connection_.rollbackTrans();
    const std::string isInFlow = "IsInFlow " + std::string(kind_.flowType) + " " + kind_.storedGuid + " 11";
    const std::string allowChange = "AllowChange " + std::string(kind_.flowType) + " " + kind_.storedGuid + " 11";
    const std::vector<std::string> asked = c.inFlow ? std::vector<std::string>{"SetLogin", isInFlow, allowChange}
                                                    : std::vector<std::string>{"SetLogin", isInFlow};
    EXPECT_EQ(flow_.asked, asked);
    if (!c.stored) {
      EXPECT_EQ(reply_.selectSingleNode("/error/id").text(), kind_.errorSource + std::string(":9000"));
      EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), msg("Z7.Corvane.0196", "流程已在审批中"));
    }
  }
}

TEST_P(VoucherSaveTest, TakenNumbersAreReplacedByDrawnOnes) {
  struct Case {
    const char* name;
    int takenDraws;      // the drawn numbers that are taken before the save
    bool manualNumbers;  // the format lets users type numbers
    std::string stored;  // the voucher's number, or the failure's message
  };
  const Case cases[] = {
      {"the client's number is taken", 0, false, drawnNumber(0)},
      {"four drawn numbers are taken as well", 4, false, drawnNumber(4)},
      {"five drawn numbers are taken as well", 5, false, msg("Z7.Corvane.0239")},
      {"users type numbers by hand", 0, true, msg(kind_.typedNumberTakenText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    for (int n = 0; n < c.takenDraws; ++n) connection_.execute(voucherNumbered(drawnNumber(n)));
    if (c.manualNumbers) {
      connection_.execute(
          "UPDATE BillNumberFormat SET FormatXml = replace(FormatXml, '允许手工修改=\"false\"', '允许手工修改=\"TRUE\"') WHERE CardNumber = '" +
          std::string(kind_.card) + "'");
    }
    const bool ok = save(newHead(kind_.takenNumber), {kind_.line});
    if (c.stored.starts_with(kind_.numberPrefix)) {
      ASSERT_TRUE(ok) << reply_.xml();
      EXPECT_EQ(head("strVouchID", newGuid()), c.stored);
      EXPECT_EQ(reply_.selectSingleNode("/vchno").text(), c.stored) << reply_.xml();
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(reply_.selectSingleNode("/error/text").text(), c.stored) << reply_.xml();
    }
    connection_.rollbackTrans();
  }
}

TEST_P(VoucherSaveTest, SubmitOnSaveHandsTheNewVoucherToTheSubmission) {
  connection_.execute("UPDATE AccInformation SET cValue = 'TRUE' WHERE cSysID = 'KX' AND cID = '105'");
  ASSERT_TRUE(save(newHead(), {kind_.line})) << reply_.xml();
  const std::string guid = newGuid();
  EXPECT_EQ(submitted_, std::vector<std::string>{guid + " " + kind_.newHead.at("strVouchID")});
  EXPECT_EQ(head("Cast(blnAudi As int)", guid), "1");
  EXPECT_EQ(request_.selectSingleNode("//z:row").attribute("GUID"), guid);

  // A renumbered voucher is submitted with the number it was stored with.
  submitted_.clear();
  ASSERT_TRUE(save(newHead(kind_.takenNumber), {kind_.line})) << reply_.xml();
  EXPECT_EQ(head("strVouchID", newGuid()), drawnNumber(0));
  EXPECT_EQ(submitted_, std::vector<std::string>{newGuid() + " " + drawnNumber(0)});

  // A refused submission ends the save without a reply of its own.
  submitAnswer_ = false;
  EXPECT_FALSE(save(newHead(kind_.numberPrefix + std::string("2026010010")), {kind_.line}));
  EXPECT_EQ(reply_.xml(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, VoucherSaveTest, ::testing::Values(&kLoanSave, &kClaimSave),
                         [](const ::testing::TestParamInfo<const SaveKind*>& info) { return info.param->name; });

}  // namespace
}  // namespace corvane

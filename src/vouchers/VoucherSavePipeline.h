#pragma once
// The save ("savevouch") that loans and claims share: request checks, state guards, numbering,
// head and lines, totals, submit on save and the hand-over of the stored voucher to the request's
// "getVouchListID" func. The head's values must lie within the user's data rights (0720 to
// 0724), and a stored voucher outside them answers as one that does not exist (0243). Amounts
// are plain decimal numbers of whole cents that the money columns keep (0730, 0772, naming the
// field and the head or the row), each read where the save first uses it: a line's when the line
// is stored, after its own checks, and the head's only where it is the voucher's amount (a claim
// without lines). The home currency takes only the rate 1 (0752); another currency the account's
// rate for the voucher's date, within its tolerance, or a rate the kind takes besides
// (VoucherSaveSteps::takesRate), else it is refused naming the account's rate (0770, 0771). The
// amount in the home currency (dblOldMoney) is the server's: derived from what the voucher is
// worth in its currency (its amount, or for a loan what its lines lend) by its currency's rule
// (HomeCurrency.h), never taken from the client, and handed so to the limits, the budget and the
// approval flow. Saving a voucher takes back an approval it carries while in entry. Everything
// runs in the request's transaction; the save undoes nothing itself. It asks the approval flow of
// the login object's host. What differs between loans and claims comes in through
// VoucherSaveRules (data) and VoucherSaveSteps (hooks).

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Money.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDocument.h"
#include "request/SaveRows.h"
#include "vouchers/HomeCurrency.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherSave.h"

namespace corvane {

struct FuncCall;

struct VoucherSaveServices {
  // Submits the stored voucher named by the head row; false ends the save without a reply.
  std::function<bool(XmlNode headRow)> submit;
};

// A line's amounts as the request sends them, checked (VoucherSaveSteps::lineAmounts).
struct VoucherLineAmounts {
  Currency money;                  // dblMoney; 0 when not given
  std::optional<Currency> second;  // the kind's second amount, when given
};

// How the lines of a kind carry their amounts.
struct VoucherLineRules {
  const char* secondAmount;     // the second amount's attribute
  bool moneyRequired;           // every line carries dblMoney (type mismatch without it)
  bool negativeAllowed;         // amounts may be below zero (else 0751)
  bool headAmountWithoutLines;  // without lines the voucher's amount is the head's, else 0
};

// The voucher of one save as the request gives it.
struct VoucherSaveRequest {
  XmlNode head;  // in/xml/head, whose markup goes to the numbering
  XmlNode row;   // the head row
  XmlNode body;  // one child per line
  bool submitOnSave = false;
  bool existing = false;  // the row names a stored voucher by its GUID
  std::string guid;
  const VoucherKind* kind = nullptr;
  std::string number;          // the voucher number stored: the row's, or the one drawn for a new voucher
  CurrencyRule currency;       // of strBill
  Factor rate;                 // fltRate
  std::vector<XmlNode> lines;  // the children of `body`
  // The voucher's amount as stored in dblMoney (its lines' total, or the head's where the kind
  // says so), and what it is worth (VoucherSaveSteps::worth) in the home currency (dblOldMoney),
  // known before its lines are read: an amount that cannot be read counts 0 here, and its line or
  // head refuses it when the save reads it.
  Currency amount;
  Currency homeAmount;
};

struct VoucherSaveRules {
  std::string_view className;   // named by the error reply
  const char* usedMissing;      // strUsed absent; null: the head statement requires it (error 91)
  const char* claimantMissing;  // strLoanID absent
  const char* claimantUnknown;  // strLoanID names no person
  const char* staleRowVersion;  // the row's ts is no row version
  const char* typedNumbers;     // a taken number while users type numbers by hand
  bool keepsExpiryDate;         // the head stores dtExpDate
  VoucherLineRules lines;
  // Failure texts naming a constraint answer its message.
  std::span<const ConstraintMessage> constraints;
};

class VoucherSaveSteps {
 public:
  explicit VoucherSaveSteps(const VoucherSaveRules& rules) : rules_(rules) {}
  virtual ~VoucherSaveSteps() = default;
  VoucherSaveSteps(const VoucherSaveSteps&) = delete;
  VoucherSaveSteps& operator=(const VoucherSaveSteps&) = delete;

  const VoucherSaveRules& rules() const { return rules_; }

  // The kind the voucher of the head row is saved as.
  virtual const VoucherKind& kindOf(const XmlNode& row) const = 0;
  // Reads what the kind keeps on the head element.
  virtual void readHeadElement(const XmlNode& /*head*/) {}
  // Whether the kind takes the rate of the head row, in another currency, that is not the
  // account's for the voucher's date (or where the account holds none): by default it does not.
  // Asked after the claimant, the currency and the rate are checked.
  virtual bool takesRate(FuncCall& /*call*/, const XmlNode& /*row*/) { return false; }
  // What the voucher is worth in its currency, which its home amount converts, known before its
  // lines are read (amounts that cannot be read count 0): by default its amount.
  virtual Currency worth(FuncCall& /*call*/, const VoucherSaveRequest& request) { return request.amount; }
  // Checks after the common head checks, with the voucher's amounts known.
  virtual void checkRequest(FuncCall& /*call*/, const VoucherSaveRequest& /*request*/) {}
  // Refuses a stored voucher whose state forbids the change.
  virtual void guardStored(FuncCall& call, const VoucherSaveRequest& request) = 0;
  // Head columns the kind writes after blnAudi.
  virtual voucher::Assignments stateColumns() const { return {}; }
  // A line's number as the kind's messages name it, from its position counted from 0.
  virtual std::string lineNumber(std::size_t index) const = 0;
  // Checks the line at `index` (counted from 0), reading its amounts (lineAmounts) where the kind's
  // checks come to them, and answers the statement that inserts it.
  virtual std::string lineStatement(FuncCall& call, const VoucherSaveRequest& request, std::size_t index) = 0;
  // Writes the head's totals after its lines.
  virtual void storeTotals(FuncCall& call, const VoucherSaveRequest& request) = 0;
  // Whether a voucher goes to its approval flow when the module submits on save.
  virtual bool submittedOnSave() const { return true; }
  // The stored voucher, found after the save.
  virtual void stored(FuncCall& /*call*/, const std::string& /*autoId*/, const std::string& /*strTypeCode*/) {}

 protected:
  // The amounts of the request's line at `index` by the kind's rules: plain amounts (0730, 0772),
  // not negative where the kind forbids it (0751); a claim line without dblMoney is a type mismatch.
  VoucherLineAmounts lineAmounts(const VoucherSaveRequest& request, std::size_t index) const;

 private:
  const VoucherSaveRules& rules_;
};

// True when the voucher was stored; false after a failure, with the save's error reply (or the
// numbering's own reply) in `call.reply`. A renumbered voucher leaves the last number reply there.
bool saveVoucherWith(VoucherSaveSteps& steps, FuncCall& call, const VoucherSaveServices& services);

}  // namespace corvane

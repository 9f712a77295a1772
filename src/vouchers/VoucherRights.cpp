#include "vouchers/VoucherRights.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "request/FuncInput.h"
#include "request/QueryBuilders.h"
#include "request/RequestHost.h"
#include "request/RequestTransaction.h"
#include "request/SqlGateway.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherSave.h"

namespace corvane {

namespace {

constexpr std::string_view kNothingAllowed = "1=2";

// One row right of a voucher head: the business object, the head column it governs and the
// message that refuses a value outside it. As GetAuthSource has it, an item list is a SELECT and
// a voucher without an item always passes.
struct HeadRight {
  const char* object;
  const char* column;
  const char* refusal;
  bool optional;
};

constexpr std::array kHeadRights = {
    HeadRight{"department", "strDepartID", "Z7.Corvane.0720", false},
    HeadRight{"person", "strLoanID", "Z7.Corvane.0721", false},
    HeadRight{"fitem", "strItemID", "Z7.Corvane.0722", true},
    HeadRight{"user", "strPersonID", "Z7.Corvane.0723", false},
};

const VoucherKind& firstKindOf(std::string_view headTable) {
  for (const VoucherKind& kind : kVoucherKinds) {
    if (kind.headTable == headTable) return kind;
  }
  throw RuntimeError(errnum::kInvalidArgument, "No voucher kind keeps its vouchers in " + std::string(headTable) + ".");
}

// The condition on KX_OperationType from the template rights of every card kept in `headTable`.
std::string templateCondition(const LoginContext& login, std::string_view headTable) {
  std::vector<std::string> cardTemplates;
  for (const VoucherKind& kind : kVoucherKinds) {
    if (kind.headTable == headTable) cardTemplates.push_back(GetRowAuth(login, "djmb", std::string(kind.card)));
  }
  return templateTypeCondition(cardTemplates);
}

// "strTypeCode IN ('301','302')": the operation types that meet `types`, a condition on
// KX_OperationType; "1=2" when none does.
std::string allowedTypes(db::Connection& connection, const std::string& types) {
  std::vector<std::string> codes;
  for (db::Recordset rs = sql::open(connection, "Select strCode From KX_OperationType Where " + types); !rs.eof();
       rs.moveNext()) {
    codes.push_back(CStr(rs.field(0).value()));
  }
  return codes.empty() ? std::string(kNothingAllowed) : "strTypeCode IN (" + db::quoteLiterals(codes) + ")";
}

// A condition `make` makes from the rights of `login`'s user, made once per request
// (derivedFromRights); none for an administrator, whom no right restricts, without a look-up.
std::string onceForRestricted(const LoginContext& login, const std::string& key,
                              const std::function<std::string()>& make) {
  return login.IsAdmin() ? std::string() : derivedFromRights(login, key, make);
}

bool valueAllowed(db::Connection& connection, const HeadRight& right, const std::string& allowed,
                  const std::string& value) {
  if (allowed.empty()) return true;
  if (right.optional && value.empty()) return true;
  if (allowed == kNothingAllowed) return false;
  return sql::exists(connection, "Select 1 As found Where " + db::quoteLiteral(value) + " IN (" + allowed + ")");
}

}  // namespace

std::string templateTypeCondition(std::span<const std::string> cardTemplates) {
  std::string condition;
  bool noneAllowed = true;  // every card so far refused
  for (const std::string& templates : cardTemplates) {
    if (templates == kNothingAllowed) {
      if (noneAllowed) condition += " and 1=2";
    } else if (templates.empty()) {
      noneAllowed = false;
    } else {
      const std::string allowed = "(strShowModel in (" + templates + ")) ";
      condition = noneAllowed ? " and " + allowed : condition + " or " + allowed;
      noneAllowed = false;
    }
  }
  if (condition.empty()) return condition;
  return "(" + condition.substr(4) + ")";  // without the leading " and" or " or "
}

std::string claimTypeCondition(const std::string& incomeTemplates, const std::string& expenseTemplates) {
  const std::array cards = {incomeTemplates, expenseTemplates};
  return templateTypeCondition(cards);
}

VoucherRights::VoucherRights(const LoginContext& login, std::string_view headTable)
    : login_(&login), headTable_(firstKindOf(headTable).headTable) {}

const VoucherRights::Conditions& VoucherRights::conditions() const {
  if (!conditions_) {
    conditions_.emplace(Conditions{onceForRestricted(*login_, "row rights", [&] { return getAuthCondition(*login_); }),
                                   onceForRestricted(*login_, "template rights " + headTable_,
                                                     [&] { return templateCondition(*login_, headTable_); })});
  }
  return *conditions_;
}

const std::string& VoucherRights::source(db::Connection& connection) const {
  if (!source_) {
    source_ = login_->IsAdmin()
                  ? headTable_
                  : derivedFromRights(*login_, "source " + headTable_, [&] { return narrowed(connection); });
  }
  return *source_;
}

// The rights version (and the grants, when it moved) and the operation types the template rights
// allow are read together.
std::string VoucherRights::narrowed(db::Connection& connection) const {
  const auto [rows, types] = readTogether(connection, [&] {
    const Conditions& asked = conditions();
    std::string allowed =
        asked.types.empty() ? std::string() : derivedFromRights(*login_, "allowed types " + asked.types, [&] {
          return allowedTypes(connection, asked.types);
        });
    return std::pair(asked.rows, std::move(allowed));
  });
  const std::string condition = rows.empty() || types.empty() ? rows + types : rows + " And " + types;
  return condition.empty() ? headTable_ : "(Select * From " + headTable_ + " Where " + condition + ") As " + headTable_;
}

bool VoucherRights::contains(db::Connection& connection, const std::string& condition) const {
  const auto& [rowRights, typeRights] = conditions();
  const std::string rows = rowRights.empty() ? std::string() : " And " + rowRights;
  const std::string typeAllowed =
      typeRights.empty() ? std::string()
                         : " And Exists (Select strCode From KX_OperationType Where strCode = " + headTable_ +
                               ".strTypeCode And " + typeRights + ")";
  return sql::exists(connection, "Select AutoID From " + headTable_ + " Where " + condition + rows + typeAllowed);
}

// A voucher's form reads its head and then its lines, each asking for the voucher: asked again in
// the request while `connection` wrote nothing, the answer stands (derivedFromRights).
bool VoucherRights::containsId(db::Connection& connection, const std::string& autoId) const {
  const std::string key =
      "holds " + headTable_ + " " + autoId + " after " + std::to_string(sql::changesMade(connection));
  return derivedFromRights(*login_, key,
                           [&] { return std::string(contains(connection, "AutoID = " + autoId) ? "1" : ""); }) == "1";
}

bool VoucherRights::containsGuid(db::Connection& connection, const std::string& guid) const {
  return contains(connection, "GUID = " + db::quoteLiteral(guid));
}

bool VoucherRights::containsLine(db::Connection& connection, const std::string& lineGuid) const {
  return contains(connection, "GUID = (Select MGuid From " + std::string(firstKindOf(headTable_).lineTable) +
                                  " Where GUID = " + db::quoteLiteral(lineGuid) + ")");
}

void requireHeadWithinRights(const LoginContext& login, db::Connection& connection, const XmlNode& row,
                             const VoucherKind& kind) {
  const FuncInput head(row);
  for (const HeadRight& right : kHeadRights) {
    const std::string value = head.optionalAttribute(right.column);
    if (!valueAllowed(connection, right, GetRowAuth(login, right.object), value)) raiseMessage(right.refusal, value);
  }
  const std::string types = templateCondition(login, kind.headTable);
  const std::string type = head.optionalAttribute("strTypeCode");
  if (!types.empty() && !sql::exists(connection, "Select strCode From KX_OperationType Where strCode = " +
                                                     db::quoteLiteral(type) + " And " + types)) {
    raiseMessage("Z7.Corvane.0724", type);
  }
}

bool personWithinRights(const LoginContext& login, db::Connection& connection, const std::string& personCode) {
  const HeadRight& person = kHeadRights[1];
  return personCode.empty() || valueAllowed(connection, person, GetRowAuth(login, person.object), personCode);
}

void requirePersonWithinRights(const LoginContext& login, db::Connection& connection, const std::string& personCode) {
  if (!personWithinRights(login, connection, personCode)) raiseMessage(kHeadRights[1].refusal, personCode);
}

}  // namespace corvane

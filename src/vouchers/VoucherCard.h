#pragma once
// What the voucher-card funcs of loans and claims share: the card of a voucher kind, the module's
// submit-on-save option and the text their error replies give a failure.

#include <cstdint>
#include <string>
#include <string_view>

#include "request/ErrorReply.h"

namespace corvane {

class RuntimeError;
namespace db {
class Connection;
}

// The card of a voucher kind, by the first character of its operation type code: "1" income
// claim "KX02", "2" expense claim "KX03", anything else a loan "KX01".
std::string CardNumber(std::string_view strTypeCode);

// Whether the module submits vouchers to their approval flow on save: option 105 of module KX
// ("blnSubmAudit") holds "true" in any letter case. Message 0210 when the option is missing.
bool submitsOnSave(db::Connection& connection);

// Whether a database failure means "busy or broken, try again": 0x80040E21, 0x80004005,
// 0x80040E31 and 0x8004D013.
bool isRetryLaterError(std::int32_t number);

// The text of a member's error reply: message 0159 for a retry-later failure, else the
// description.
std::string voucherFailureText(const RuntimeError& error);

// How the members of the voucher class `className` answer: their errors described by
// voucherFailureText.
constexpr MemberAnswers voucherMembers(std::string_view className) {
  return {.className = className, .describe = voucherFailureText};
}

// The same text escaped for the request frame's error reply.
std::string dispatcherFailureText(std::int32_t number, const std::string& description);

}  // namespace corvane

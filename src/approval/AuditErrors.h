#pragma once
// How approval's members answer their errors. The four database failures that mean "busy or
// broken, try again", and an error of another kind, are answered with the text of 0159 instead of
// their description.

#include <cstdint>
#include <optional>
#include <string_view>

#include "request/ErrorReply.h"
#include "vouchers/VoucherCard.h"

namespace corvane {

// The source a voucher list names a retry-later failure by: "CExpense:myHandle", as the request
// frame names it; none for any other error.
std::optional<ErrorSource> voucherListRetrySource(std::int32_t number);

// The procedure in the error ids of the voucher list members.
inline constexpr std::string_view kVoucherListProcedure = "recordGet";

// How the voucher list members ("CheckAudit", "AuditVouch") answer, under kVoucherListProcedure:
// "Corvane:CLoan:recordGet:<number>" with the description, a retry-later failure
// "Corvane:CExpense:myHandle:<number>" with 0159.
inline constexpr MemberAnswers kVoucherListMembers{.className = "CLoan",
                                                   .describe = voucherFailureText,
                                                   .namedAs = voucherListRetrySource,
                                                   .describesEveryError = true};

// How the approval's own members answer: "Corvane:CAudit:<procedure>:<number>" with 0159 for a
// retry-later failure, else the description.
inline constexpr MemberAnswers kAuditMembers{
    .className = "CAudit", .describe = voucherFailureText, .describesEveryError = true};

}  // namespace corvane

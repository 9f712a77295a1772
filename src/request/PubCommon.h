#pragma once
// What the public services share: their members answer as CPubMsg (kMembers), and read their
// input with a reader whose errors name what is missing (input). The voucher services that the
// voucher classes serve too answer through it, and the approval class reads its inputs alike.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/RuntimeError.h"
#include "platform/xml/XmlDocument.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"

namespace corvane::pub {

// The class name in the error ids of the public services.
inline constexpr std::string_view kClassName = "CPubMsg";

// How the public services' members answer: "Corvane:CPubMsg:<procedure>:<number>".
inline constexpr MemberAnswers kMembers{.className = kClassName};

// The public services' reader of a func's input: a missing required value raises 91 with a
// description that names it.
inline FuncInput input(const XmlNode& node) { return FuncInput(node, FuncInput::Missing::Named); }

}  // namespace corvane::pub

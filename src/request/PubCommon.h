#pragma once
// What the public services share: a member runs its work and turns any failure into its own
// error reply, and reads its input with a reader whose errors name what is missing. The voucher
// services that the voucher classes serve too answer through it, and the approval class reads its
// inputs alike.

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

// Runs `work` (which writes its reply and answers the member's result); any failure becomes the
// error reply "Corvane:CPubMsg:<procedure>:<number>" with its description, and false.
template <class Work>
bool served(XmlDocument& oXml, std::string_view procedure, Work&& work) {
  return answerAsMember(oXml, kClassName, procedure, std::forward<Work>(work));
}

// Runs `work`, which loads its reply into `call.reply`, and answers true; a run-time error
// becomes the error reply as `served` makes it, with the text of `defaultMessageId` when the
// error has none, and false.
inline bool served(FuncCall& call, std::string_view procedure, const std::string& defaultMessageId,
                   const std::function<void(FuncCall&)>& work) {
  return answerAsMember(
      call.reply, kClassName, procedure,
      [&] {
        work(call);
        return true;
      },
      [&](const RuntimeError& error) {
        return error.description().empty() ? GetResString(defaultMessageId) : error.description();
      });
}

// The public services' reader of a func's input: a missing required value raises 91 with a
// description that names it.
inline FuncInput input(const XmlNode& node) { return FuncInput(node, FuncInput::Missing::Named); }

}  // namespace corvane::pub

/*
 * Builds the text of error replies and runs a member's work so that any failure becomes one.
 * MemberAnswers::run catches a run-time error or another standard exception. It then picks the
 * class and procedure the id names, chooses the description through the class's rule or the
 * caller's, and loads the reply into the member's document. shownDescription swaps the database
 * layer's own wordings for catalogue texts before escaping.
 */
#include "request/ErrorReply.h"

#include <exception>
#include <optional>

#include "platform/com/RuntimeError.h"
#include "platform/tsql/ErrorTexts.h"
#include "platform/xml/XmlDocument.h"
#include "request/Messages.h"
#include "request/Values.h"

namespace corvane {

namespace {

// The descriptions that the database layer words itself, with the catalogue's message that
// tells the user the same in the request's language. They are matched by text alone, since a
// host component may pass a description on without its number.
struct WordedFailure {
  std::string_view description;
  std::string_view messageId;
};

// Each entry maps an exact description to its message id; a description that differs at all, even
// by one trailing space, is shown as it is.
constexpr WordedFailure kWordedFailures[] = {
    {db::kTimeoutText, "Z7.Corvane.0400"},    {db::kReadOnlyText, "Z7.Corvane.0401"},
    {db::kDiskFullText, "Z7.Corvane.0402"},   {db::kPermissionText, "Z7.Corvane.0403"},
    {db::kCannotOpenText, "Z7.Corvane.0407"}, {db::kTooDeepText, "Z7.Corvane.0408"},
};

}  // namespace

std::string shownDescription(std::string_view description) {
  for (const WordedFailure& failure : kWordedFailures) {
    if (failure.description == description) return GetResString(std::string(failure.messageId));
  }
  return std::string(description);
}

std::string errorReplyWithText(std::string_view className, std::string_view procedure, std::int32_t number,
                               std::string_view text) {
  // className, procedure and text are all appended without escaping; ErrorReply escapes the text
  // before it calls here.
  std::string reply(kXmlDeclaration);
  reply += "<error><id>Corvane:";
  reply += className;
  reply += ':';
  reply += procedure;
  reply += ':';
  reply += std::to_string(number);
  reply += "</id><text>";
  reply += text;
  reply += "</text></error>";
  return reply;
}

std::string ErrorReply(std::string_view className, std::string_view procedure, std::int32_t number,
                       std::string_view description) {
  return errorReplyWithText(className, procedure, number, XmlEncode(shownDescription(description)));
}

std::string errorReplyWithoutNumber(std::string_view className, std::string_view procedure,
                                    std::string_view description) {
  std::string reply = "<error><id>Corvane:";
  reply += className;
  reply += ':';
  reply += procedure;
  reply += "</id><text>";
  reply += XmlEncode(std::string(description));
  reply += "</text></error>";
  return reply;
}

std::string FailReply(std::string_view funcName) {
  std::string text(kXmlDeclaration);
  // Uses err and msg elements rather than error and text, under a fixed id prefix; only the name
  // and the catalogue text are escaped.
  text += "<err><id>tobrin:vendor:";
  text += XmlEncode(std::string(funcName));
  text += "</id><msg>";
  text += XmlEncode(GetResString("Z7.Corvane.0002"));
  text += "</msg></err>";
  return text;
}

bool MemberAnswers::run(XmlDocument& reply, std::string_view procedure, const std::function<bool()>& work,
                        const std::function<std::string(const RuntimeError&)>& describedBy) const {
  try {
    return work();
  } catch (const RuntimeError& error) {
    answerError(reply, procedure, error, describedBy);
  } catch (const std::exception& error) {
    // With describesEveryError the exception is wrapped as a kDbUnspecified run-time error, so
    // namedAs and the description rule apply to it; without it, the id names this class and
    // procedure and the text is the exception's own.
    if (describesEveryError) {
      answerError(reply, procedure, RuntimeError(errnum::kDbUnspecified, error.what()), describedBy);
    } else {
      loadReply(reply, ErrorReply(className, procedure, errnum::kDbUnspecified, error.what()));
    }
  }
  // Reached only after an error reply was loaded: a caught failure always answers false.
  return false;
}

void MemberAnswers::answerError(XmlDocument& reply, std::string_view procedure, const RuntimeError& error,
                                const std::function<std::string(const RuntimeError&)>& describedBy) const {
  // namedAs may be null or may return nothing for this number; in either case the member's own
  // class and procedure are named.
  const std::optional<ErrorSource> other = namedAs ? namedAs(error.number()) : std::nullopt;
  const ErrorSource source = other ? *other : ErrorSource{className, procedure};
  loadReply(reply, ErrorReply(source.className, source.procedure, error.number(),
                              describedBy ? describedBy(error) : error.description()));
}

std::string MemberAnswers::failReply(std::string_view handler, std::string_view funcName) const {
  return errorReplyWithoutNumber(className, std::string(handler) + ':' + XmlEncode(std::string(funcName)),
                                 GetResString("Z7.Corvane.0002"));
}

std::function<std::string(const RuntimeError&)> MemberAnswers::describedOr(std::string_view fallbackId) const {
  // describe is copied as a function pointer. An empty result, whether from describe or from the
  // error's own description, is replaced by the fallback message.
  return [describe = describe, fallbackId](const RuntimeError& error) {
    const std::string text = describe ? describe(error) : error.description();
    return text.empty() ? GetResString(std::string(fallbackId)) : text;
  };
}

void loadReply(XmlDocument& reply, std::string_view text) {
  // A malformed text raises kInvalidArgument instead of leaving the document empty.
  if (!reply.loadXML(text)) {
    throw RuntimeError(errnum::kInvalidArgument, "The reply is not well-formed XML.");
  }
}

}  // namespace corvane

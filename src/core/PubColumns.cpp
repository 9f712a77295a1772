/*
 * Two public services read and store a report's column settings through the host's ColumnSet
 * service. RptColumnGet answers the stored settings for a key and mode as XML, and RptColumnSet
 * saves the XML under `in` and answers <success/>. Each first opens the service with the login's
 * connect string and user id. Any failure raises its own message id inside the lambda that
 * pub::kMembers.answer runs.
 */
#include "core/PubColumns.h"

#include "host/Host.h"
#include "host/LoginContext.h"
#include "request/PubCommon.h"
#include "request/RequestFrame.h"

namespace corvane {

namespace {

constexpr std::int32_t kMaxMode = 255;

// An absent or empty mode means 1, while text such as "300" or "-1" throws an overflow error, so
// the cast below never truncates.
std::uint8_t modeOf(const std::string& text) {
  if (text.empty()) return 1;
  const std::int32_t mode = CLng(Variant(text));
  if (mode < 0 || mode > kMaxMode) {
    throw RuntimeError(errnum::kOverflow, "The mode " + text + " is not a number from 0 to 255.");
  }
  return static_cast<std::uint8_t>(mode);
}

std::unique_ptr<ColumnSet> readyService(FuncCall& call, const std::string& messageId) {
  std::unique_ptr<ColumnSet> service = call.host().columnSet();
  if (!service->init(call.login.ConnectString(), call.login.UserId())) raiseMessageNumbered(0, messageId);
  return service;
}

}  // namespace

bool RptColumnGet(FuncCall& call) {
  const std::string message = "Z7.Corvane.0090";
  return pub::kMembers.answer(call.reply, "RptColumnGet", message, [&] {
    const FuncInput in = pub::input(call.func).at("in");
    std::string key = in.text("key");
    std::uint8_t mode = modeOf(in.optionalText("mode"));
    const std::unique_ptr<ColumnSet> service = readyService(call, message);
    const std::string settings = service->getColInfo(key, mode);
    // An empty answer counts as a failure, so a successful reply always carries settings after the
    // declaration.
    if (settings.empty()) raiseMessageNumbered(0, message);
    loadReply(call.reply, std::string(kXmlDeclaration) + settings);
    return true;
  });
}

bool RptColumnSet(FuncCall& call) {
  const std::string message = "Z7.Corvane.0091";
  return pub::kMembers.answer(call.reply, "RptColumnSet", message, [&] {
    const std::string settings = pub::input(call.func).firstElement("in").xml();
    const std::unique_ptr<ColumnSet> service = readyService(call, message);
    if (!service->save(settings)) raiseMessageNumbered(0, message);
    loadReply(call.reply, "<success/>");
    return true;
  });
}

}  // namespace corvane

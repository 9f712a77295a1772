/*
 * Looks message texts up in the request host's catalogue, puts parameters into them, and raises
 * RuntimeErrors whose description is such a text or a component's own reason.
 */
#include "request/Messages.h"

#include <vector>

#include "platform/com/Locale.h"
#include "platform/com/RuntimeError.h"
#include "request/RequestHost.h"

namespace corvane {

namespace {

// p1 to the last parameter given.
std::vector<std::string> parameterList(const std::string& p1, const std::string& p2, const std::string& p3,
                                       const std::string& p4) {
  // Trailing empty parameters are dropped but one always stays: ("3", "", "late", "") gives three
  // parameters, ("3", "", "", "") gives one.
  std::vector<std::string> parameters{p1, p2, p3, p4};
  while (parameters.size() > 1 && parameters.back().empty()) parameters.pop_back();
  return parameters;
}

}  // namespace

std::string GetResString(const std::string& id, const std::string& locale, const std::string& p1, const std::string& p2,
                         const std::string& p3, const std::string& p4) {
  const std::string& useLocale = locale.empty() ? gLocaleID : locale;
  Host& host = requestHost();
  // With p1 empty the catalogue's plain text is returned and p2 to p4 are never read; otherwise
  // the formatter gets the trimmed list.
  if (p1.empty()) return host.messageCatalog()->Messages()->GetText(id, useLocale);
  return host.messageFormatter()->FormatText(id, parameterList(p1, p2, p3, p4), useLocale);
}

void raiseMessage(const std::string& id, const std::string& p1, const std::string& p2, const std::string& p3,
                  const std::string& p4) {
  raiseMessageNumbered(errnum::kBusiness, id, p1, p2, p3, p4);
}

void raiseMessageNumbered(std::int32_t number, const std::string& id, const std::string& p1, const std::string& p2,
                          const std::string& p3, const std::string& p4) {
  throw RuntimeError(number, GetResString(id, "", p1, p2, p3, p4));
}

void raiseMessageFrom(const std::string& source, std::int32_t number, const std::string& id, const std::string& p1) {
  throw RuntimeError(number, GetResString(id, "", p1), source);
}

void raiseRefusal(const std::string& reason, const std::string& id) {
  // raiseMessage does not return, so the component's reason is used only when it is not empty.
  if (reason.empty()) raiseMessage(id);
  raiseBusiness(reason);
}

}  // namespace corvane

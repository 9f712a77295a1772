#pragma once
// The groupings of a report, each named by the text of its message in the request's language.

#include <span>
#include <string>

#include "request/Messages.h"

namespace corvane {

// The grouping of `groupings` whose message (its `messageId`) reads `text`; any other text is
// refused as `source`'s error 1001 with message 0343.
template <class Grouping>
const Grouping& groupingNamed(std::span<const Grouping> groupings, const std::string& text, const std::string& source) {
  for (const Grouping& grouping : groupings) {
    if (GetResString(grouping.messageId) == text) return grouping;
  }
  raiseMessageFrom(source, 1001, "Z7.Corvane.0343", text);
}

}  // namespace corvane

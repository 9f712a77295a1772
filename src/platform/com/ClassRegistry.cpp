#include <algorithm>

#include "platform/com/AsciiText.h"
#include "platform/com/RequestClass.h"
#include "platform/com/RuntimeError.h"

namespace corvane {

namespace {

// ProgIDs compare without regard to ASCII case: a request may name its class in any case
// ("corvane.coperation").
const ClassRegistry::Entry* findEntry(const std::vector<ClassRegistry::Entry>& entries, std::string_view progId) {
  const auto found = std::find_if(entries.begin(), entries.end(), [progId](const ClassRegistry::Entry& entry) {
    return equalsIgnoringCase(entry.progId, progId);
  });
  return found == entries.end() ? nullptr : &*found;
}

}  // namespace

bool ClassRegistry::knows(std::string_view progId) const { return findEntry(entries_, progId) != nullptr; }

std::unique_ptr<RequestClass> ClassRegistry::create(std::string_view progId) const {
  const Entry* entry = findEntry(entries_, progId);
  if (entry == nullptr) {
    throw RuntimeError(errnum::kClassNotRegistered, "Class not registered: " + std::string(progId));
  }
  return entry->create();
}

}  // namespace corvane

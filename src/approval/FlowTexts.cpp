/*
 * Fetches the flow's last error text and removes or replaces a voucher GUID in texts.
 */
#include "approval/FlowTexts.h"

#include "host/ApprovalFlow.h"

namespace corvane {

std::string flowReason(const ApprovalFlowServer& flow) {
  std::string reason;
  flow.LastErrorText(reason);
  return reason;
}

std::string replaceVoucherGuid(std::string text, const std::string& guid, const std::string& replacement) {
  if (guid.empty()) return text;
  // Resuming after the replacement never rescans it.
  for (auto at = text.find(guid); at != std::string::npos; at = text.find(guid, at + replacement.size())) {
    text.replace(at, guid.size(), replacement);
  }
  return text;
}

}  // namespace corvane

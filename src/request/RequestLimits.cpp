#include "request/RequestLimits.h"

#include <algorithm>
#include <string>

#include "platform/com/RuntimeError.h"
#include "request/Messages.h"

namespace corvane {

void checkRequestSize(std::size_t bytes) {
  if (bytes > kMaxRequestBytes) raiseMessage("Z7.Corvane.0404", std::to_string(kMaxRequestBytes));
}

namespace {

// The element after `node` in a walk of the subtree of `top` that takes each element before its
// children and the children from the last to the first; null past the end. `depth` follows it.
XmlNode nextFromTheEnd(XmlNode node, const XmlNode& top, std::size_t& depth) {
  if (XmlNode child = node.lastChild()) {
    ++depth;
    return child;
  }
  for (; node != top; node = node.parent(), --depth) {
    if (XmlNode before = node.previousSibling()) return before;
  }
  return {};
}

}  // namespace

std::vector<XmlNode> funcsWithinLimits(const XmlDocument& document) {
  // The walk meets a func before the funcs it holds and after those that follow it in the
  // document: each goes after the funcs that follow it and before those that hold it.
  std::vector<XmlNode> funcs;        // from the last in document order to the first
  std::vector<std::size_t> holding;  // the depths of the funcs that hold the element walked
  if (document.isEmpty()) return funcs;
  const XmlNode top = document.documentElement();
  std::size_t depth = 1;
  // Walked without recursion, so that a deep document cannot exhaust the stack.
  for (XmlNode node = top; node; node = nextFromTheEnd(node, top, depth)) {
    if (depth > kMaxRequestDepth) raiseMessage("Z7.Corvane.0406", std::to_string(kMaxRequestDepth));
    while (!holding.empty() && holding.back() >= depth) holding.pop_back();
    if (node.name() != "func") continue;
    if (funcs.size() == kMaxRequestFuncs) raiseMessage("Z7.Corvane.0405", std::to_string(kMaxRequestFuncs));
    funcs.insert(funcs.end() - static_cast<std::ptrdiff_t>(holding.size()), node);
    holding.push_back(depth);
  }
  std::reverse(funcs.begin(), funcs.end());
  return funcs;
}

}  // namespace corvane

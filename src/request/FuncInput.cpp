/*
 * Reads a func's request input from one XML node; element lookups go through find, which yields a
 * null node when there is no node, and required reads raise through raiseMissing.
 */
#include "request/FuncInput.h"

#include <optional>
#include <utility>

#include "platform/com/RuntimeError.h"

namespace corvane {

XmlNode FuncInput::find(std::string_view path) const { return node_ ? node_.selectSingleNode(path) : XmlNode(); }

XmlNode FuncInput::element(std::string_view path) const {
  const XmlNode found = find(path);
  // findText and optionalText call find directly, so for them a missing element is no value rather
  // than an error.
  if (!found) raiseMissing("The request has no element '" + std::string(path) + "'.");
  return found;
}

XmlNode FuncInput::firstElement(std::string_view path) const {
  // element raises first when `path` is missing, so this message is only for an element without
  // children.
  const XmlNode first = element(path).firstChild();
  if (!first) raiseMissing("The request's '" + std::string(path) + "' has no element.");
  return first;
}

std::vector<XmlNode> FuncInput::elements(std::string_view path) const {
  return node_ ? node_.selectNodes(path) : std::vector<XmlNode>();
}

std::optional<std::string> FuncInput::findText(std::string_view path) const {
  const XmlNode found = find(path);
  if (!found) return std::nullopt;
  return found.text();
}

std::string FuncInput::attribute(std::string_view name) const {
  // Attribute reads skip the null-node check that find and elements make.
  std::optional<std::string> value = node_.findAttribute(name);
  if (!value) raiseMissing("The request has no attribute '" + std::string(name) + "'.");
  return std::move(*value);
}

std::string FuncInput::optionalAttribute(std::string_view name) const { return node_.attribute(name); }

std::optional<std::string> FuncInput::findAttribute(std::string_view name) const { return node_.findAttribute(name); }

void FuncInput::raiseMissing(std::string description) const {
  if (missing_ == Missing::Named) raiseObjectMissing(std::move(description));
  raiseObjectMissing();
}

}  // namespace corvane

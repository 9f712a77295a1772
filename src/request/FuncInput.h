#pragma once
// The one reader of what a request sends a func: elements found by a path under a node (the func
// element, an element found under it, or a row), their texts and their attributes. One rule holds
// for every value: a required element or attribute that is missing raises object missing (91),
// an optional one reads as empty text (as `GetAttrValue` reads an attribute). The error's description is the reader's
// one setting: the run time's own text, or one that names what is missing (the public services' replies name it).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/XmlDocument.h"

namespace corvane {

class FuncInput {
 public:
  // How the error of a missing required value is described.
  enum class Missing {
    RunTimeText,  // "Object variable or With block variable not set"
    Named,        // "The request has no element 'in'.", "The request has no attribute 'rule'.",
                  // "The request's 'in' has no element."
  };

  explicit FuncInput(XmlNode node, Missing missing = Missing::RunTimeText) : node_(node), missing_(missing) {}

  XmlNode node() const { return node_; }

  // The element that `path` selects under the node.
  XmlNode element(std::string_view path) const;
  // A reader of that element, with the same setting.
  FuncInput at(std::string_view path) const { return FuncInput(element(path), missing_); }
  // The first child element of the element that `path` selects ("in": the func's first input).
  XmlNode firstElement(std::string_view path) const;
  // A reader of that element, with the same setting.
  FuncInput firstAt(std::string_view path) const { return FuncInput(firstElement(path), missing_); }
  // Every element that `path` selects under the node, in document order; none when there is none.
  std::vector<XmlNode> elements(std::string_view path) const;
  // The text of the element that `path` selects.
  std::string text(std::string_view path) const { return element(path).text(); }
  // The same, or empty text when there is no such element.
  std::string optionalText(std::string_view path) const { return findText(path).value_or(std::string()); }
  // The same, or no value when there is no such element (for a sender's "not sent").
  std::optional<std::string> findText(std::string_view path) const;
  // The attribute `name` of the node.
  std::string attribute(std::string_view name) const;
  // The same, or empty text when the node has no such attribute.
  std::string optionalAttribute(std::string_view name) const;
  // The same, or no value when the node has no such attribute (for a sender's "not sent").
  std::optional<std::string> findAttribute(std::string_view name) const;
  // Every attribute of the node in document order, as (name, value): for a func that takes
  // whatever columns or options the request names. Views valid while the request is unchanged.
  std::vector<std::pair<std::string_view, std::string_view>> attributes() const { return node_.attributes(); }

 private:
  // The element that `path` selects under the node; null when there is none (or no node).
  XmlNode find(std::string_view path) const;
  [[noreturn]] void raiseMissing(std::string description) const;

  XmlNode node_;
  Missing missing_;
};

}  // namespace corvane

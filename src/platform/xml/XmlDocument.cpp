#include "platform/xml/XmlDocument.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/RuntimeError.h"

namespace corvane {

// A document's nodes, and the markup that its kept nodes stand for (see "Markup kept as text").
struct XmlStorage {
  // Markup kept as text: `start`, which other documents may keep too (none when null), then `rest`.
  struct Kept {
    std::shared_ptr<const std::string> start;
    std::string rest;

    // The markup in one piece; `scratch` holds it when it is in two.
    std::string_view text(std::string& scratch) const {
      if (!start) return rest;
      scratch.reserve(start->size() + rest.size());
      scratch.append(*start).append(rest);
      return scratch;
    }
  };

  pugi::xml_document document;
  std::unordered_map<const pugi::xml_node_struct*, Kept> kept;
};

namespace {

// Options of the checking pass: escapes stay undecoded so that every `&` can be checked, and
// top-level text is kept (fragment mode) so that it can be refused.
constexpr unsigned kCheckOptions =
    (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_declaration | pugi::parse_fragment;
constexpr unsigned kLoadOptions = pugi::parse_default | pugi::parse_declaration;

bool holdsReferences(std::string_view text) { return text.find('&') != std::string_view::npos; }

// Markup this layer wrote reads back as the nodes it was written from: no line ends or blanks
// are normalized, and text of blanks alone is kept. Markup without a reference in it is read
// without looking for one.
unsigned writtenOptions(std::string_view markup) {
  constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_ws_pcdata;
  return holdsReferences(markup) ? kOptions | pugi::parse_escapes : kOptions;
}

// ---- Writing markup ----
// Nodes are written as pugixml writes them raw (format_raw | format_no_declaration, UTF-8), byte
// for byte, straight into the text: its own writer copies them through a buffer byte by byte.

// The bytes a value does not hold as they are.
using EscapedBytes = std::array<bool, 256>;

constexpr EscapedBytes escapedBytes(bool lineBreaksEscaped, std::string_view markup) {
  EscapedBytes escaped{};
  for (int c = 0; c < 32; ++c) escaped[c] = lineBreaksEscaped || (c != '\t' && c != '\n' && c != '\r');
  for (const char c : markup) escaped[static_cast<unsigned char>(c)] = true;
  return escaped;
}

constexpr EscapedBytes kEscapedInAttributes = escapedBytes(true, "&<\"");
constexpr EscapedBytes kEscapedInText = escapedBytes(false, "&<>");

void appendAttributes(XmlMarkup& markup, const pugi::xml_node& node) {
  for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    markup.appendAttribute(attribute.name(), attribute.value());
  }
}

// A CDATA section cannot hold "]]>": the text is cut after its "]]" into sections of their own.
void appendCdata(XmlMarkup& markup, const char* text) {
  do {
    markup.append("<![CDATA[");
    const char* run = text;
    while (*text != '\0' && !(text[0] == ']' && text[1] == ']' && text[2] == '>')) ++text;
    if (*text != '\0') text += 2;
    markup.append(std::string_view(run, static_cast<std::size_t>(text - run)));
    markup.append("]]>");
  } while (*text != '\0');
}

class MarkupWriter : public pugi::xml_writer {
 public:
  explicit MarkupWriter(XmlMarkup& markup) : markup_(markup) {}
  void write(const void* data, size_t size) override {
    markup_.append(std::string_view(static_cast<const char*>(data), size));
  }

 private:
  XmlMarkup& markup_;
};

void appendKept(XmlMarkup& markup, const XmlStorage& storage, const pugi::xml_node& node) {
  const XmlStorage::Kept& kept = storage.kept.at(node.internal_object());
  if (kept.start) markup.appendHeld(*kept.start);
  markup.appendHeld(kept.rest);
}

// Writes the node itself; answers whether it is an element whose children follow (its start tag
// written, the end tag left to appendMarkup).
bool appendNodeStart(XmlMarkup& markup, const XmlStorage& storage, const pugi::xml_node& node) {
  switch (node.type()) {
    case pugi::node_element:
      markup.append("<");
      markup.append(node.name());
      appendAttributes(markup, node);
      if (node.first_child()) {
        markup.append(">");
        return true;
      }
      markup.append("/>");
      return false;
    case pugi::node_pcdata: markup.appendText(node.value()); return false;
    case pugi::node_cdata: appendCdata(markup, node.value()); return false;
    case pugi::node_pi: appendKept(markup, storage, node); return false;
    case pugi::node_declaration:
      markup.append("<?");
      markup.append(node.name());
      appendAttributes(markup, node);
      markup.append("?>");
      return false;
    default: {
      // Comments and document types, which neither loading nor the handles put into a document.
      MarkupWriter writer(markup);
      node.print(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
      return false;
    }
  }
}

// Appends the markup of `top` and its subtree, in document order without recursion; `storage` is
// their document's.
void appendMarkup(XmlMarkup& markup, const XmlStorage& storage, const pugi::xml_node& top) {
  pugi::xml_node node = top;
  do {
    if (appendNodeStart(markup, storage, node)) {
      node = node.first_child();
      continue;
    }
    while (node != top) {
      if (const pugi::xml_node next = node.next_sibling()) {
        node = next;
        break;
      }
      node = node.parent();
      markup.append("</");
      markup.append(node.name());
      markup.append(">");
    }
  } while (node != top);
}

// Whether XML allows the character `code` in a document: tab, line feed, carriage return and the
// characters from the blank on, but no surrogate, nor U+FFFE or U+FFFF.
constexpr bool isXmlCharacter(std::uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Whether `text` is UTF-8 of characters XML allows, shortest forms only, as UTF-8 demands.
bool holdsOnlyXmlCharacters(std::string_view text) {
  static constexpr std::uint32_t kLeastOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      if (!isXmlCharacter(lead)) return false;
      ++at;
      continue;
    }
    const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || text.size() - at < length) return false;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t next = at + 1; next < at + length; ++next) {
      const auto byte = static_cast<unsigned char>(text[next]);
      if ((byte & 0xC0) != 0x80) return false;
      code = code << 6 | (byte & 0x3F);
    }
    if (code < kLeastOfLength[length] || !isXmlCharacter(code)) return false;
    at += length;
  }
  return true;
}

// The value of a digit in base `base` (10 or 16); none for any other character.
std::optional<std::uint32_t> digitValue(char c, std::uint32_t base) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (base == 16 && c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (base == 16 && c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// Whether `rest`, the text after a `&`, opens a predefined entity reference or a character
// reference to a character XML allows: decoded, a reference to any other would cut the text (a
// NUL) or leave it bytes that are no UTF-8 (a surrogate).
bool startsReference(std::string_view rest) {
  static constexpr std::string_view kNamed[] = {"amp;", "lt;", "gt;", "apos;", "quot;"};
  for (const std::string_view named : kNamed) {
    if (rest.starts_with(named)) return true;
  }
  if (!rest.starts_with('#')) return false;
  rest.remove_prefix(1);
  const std::uint32_t base = rest.starts_with('x') ? 16 : 10;
  if (base == 16) rest.remove_prefix(1);
  constexpr std::uint32_t kBeyondEveryCharacter = 0x110000;
  std::uint32_t code = 0;
  std::size_t digits = 0;
  for (; digits < rest.size(); ++digits) {
    const std::optional<std::uint32_t> digit = digitValue(rest[digits], base);
    if (!digit) break;
    code = std::min(code * base + *digit, kBeyondEveryCharacter);
  }
  return digits > 0 && digits < rest.size() && rest[digits] == ';' && isXmlCharacter(code);
}

// Every `&` of an undecoded text must open a character or predefined entity reference, and the
// text holds no other byte of `stops` (which holds `&`): one scan stops at each of them.
bool hasOnlyWellFormedReferences(const char* text, const char* stops = "&") {
  for (const char* stop = std::strpbrk(text, stops); stop != nullptr; stop = std::strpbrk(stop + 1, stops)) {
    if (*stop != '&' || !startsReference(stop + 1)) return false;
  }
  return true;
}

// `names` is scratch space, kept from element to element so that the walk allocates once.
bool hasWellFormedAttributes(const pugi::xml_node& element, std::vector<std::string_view>& names) {
  names.clear();
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    if (!hasOnlyWellFormedReferences(attribute.value(), "<&")) return false;  // a value holds no `<`
    names.emplace_back(attribute.name());
  }
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// Exactly one element among `first` and the nodes after it, a declaration only in front, no text
// outside the element.
bool hasWellFormedTop(const pugi::xml_node& first) {
  int elements = 0;
  for (pugi::xml_node node = first; node; node = node.next_sibling()) {
    switch (node.type()) {
      case pugi::node_element: ++elements; break;
      case pugi::node_declaration:
        if (node != first) return false;
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata: return false;
      default: break;
    }
  }
  return elements == 1;
}

pugi::xml_node elementFrom(pugi::xml_node node) {
  while (node && node.type() != pugi::node_element) node = node.next_sibling();
  return node;
}

// The node after `node` in document order within the subtree of `top`; null past its end. The
// walks go without recursion, since documents may nest deeply.
pugi::xml_node nextInSubtree(pugi::xml_node node, const pugi::xml_node& top) {
  if (node.first_child()) return node.first_child();
  while (node != top && !node.next_sibling()) node = node.parent();
  return node == top ? pugi::xml_node() : node.next_sibling();
}

// The nodes of a checking pass, `first` and those after it: what the parser lets through but XML
// does not allow.
bool isWellFormed(const pugi::xml_node& first) {
  if (!hasWellFormedTop(first)) return false;
  const pugi::xml_node element = elementFrom(first);
  std::vector<std::string_view> names;
  names.reserve(64);
  for (pugi::xml_node node = element; node; node = nextInSubtree(node, element)) {
    if (node.type() == pugi::node_element && !hasWellFormedAttributes(node, names)) return false;
    if (node.type() == pugi::node_pcdata && !hasOnlyWellFormedReferences(node.value())) {
      return false;
    }
  }
  return true;
}

// Replaces the content of `document` by the parsed `text`; false, leaving it empty, on malformed
// text. pugixml accepts some text that XML does not: a first pass keeps references undecoded so
// that every `&` can be checked, and only a text that holds one is read again to decode them.
bool loadChecked(pugi::xml_document& document, std::string_view text) {
  bool loaded = document.load_buffer(text.data(), text.size(), kCheckOptions, pugi::encoding_utf8) &&
                isWellFormed(document.first_child());
  if (loaded && holdsReferences(text)) {
    loaded = static_cast<bool>(document.load_buffer(text.data(), text.size(), kLoadOptions, pugi::encoding_utf8));
  }
  if (!loaded) document.reset();
  return loaded;
}

// The node after `last` under the document node `root` (the first one for a null `last`).
pugi::xml_node nodeAfter(const pugi::xml_node& root, const pugi::xml_node& last) {
  return last ? last.next_sibling() : root.first_child();
}

void removeAfter(pugi::xml_node root, const pugi::xml_node& last) {
  while (const pugi::xml_node node = nodeAfter(root, last)) root.remove_child(node);
}

// As loadChecked, for a text whose nodes go after those the document node `root` has: answers the
// element of the text, or a null node (appending nothing) on malformed text.
pugi::xml_node appendChecked(pugi::xml_node root, std::string_view text) {
  const pugi::xml_node last = root.last_child();
  bool appended = root.append_buffer(text.data(), text.size(), kCheckOptions, pugi::encoding_utf8) &&
                  isWellFormed(nodeAfter(root, last));
  if (appended && holdsReferences(text)) {
    removeAfter(root, last);
    appended = static_cast<bool>(root.append_buffer(text.data(), text.size(), kLoadOptions, pugi::encoding_utf8));
  }
  if (!appended) {
    removeAfter(root, last);
    return {};
  }
  return elementFrom(nodeAfter(root, last));
}

// The declaration a text loaded beside a host put in front of its element; null when none.
pugi::xml_node declarationBefore(const pugi::xml_node& element) {
  const pugi::xml_node previous = element.previous_sibling();
  return previous.type() == pugi::node_declaration ? previous : pugi::xml_node();
}

// ---- Markup kept as text ----
// Markup this layer wrote is kept as text until its nodes are read: written out, it is copied as
// it is, so that a reply written as text is not read and written again. A processing instruction
// node (which loading never puts into a document) stands for it in the tree, and the storage keeps
// the text by that node, as it was given. A document node whose first child is such a node (the
// mark, which stands for no text) keeps markup below its elements as well; every operation that
// reads children reads it first.

bool isKept(const pugi::xml_node& node) { return node.type() == pugi::node_pi; }

pugi::xml_node keep(XmlStorage& storage, pugi::xml_node parent, XmlStorage::Kept markup) {
  const pugi::xml_node kept = parent.append_child(pugi::node_pi);
  storage.kept.insert_or_assign(kept.internal_object(), std::move(markup));
  return kept;
}

// Lets go of the text of the kept nodes in the subtree of `top`, which is being removed.
void forgetKept(XmlStorage& storage, const pugi::xml_node& top) {
  if (storage.kept.empty()) return;
  for (pugi::xml_node node = top; node; node = nextInSubtree(node, top)) {
    if (isKept(node)) storage.kept.erase(node.internal_object());
  }
}

void removeNode(XmlStorage& storage, pugi::xml_node parent, const pugi::xml_node& node) {
  forgetKept(storage, node);
  parent.remove_child(node);
}

bool keepsMarkupBelow(const pugi::xml_node& root) { return isKept(root.first_child()); }

void markKeptBelow(pugi::xml_node root) {
  if (!keepsMarkupBelow(root)) root.prepend_child(pugi::node_pi);
}

// Replaces kept markup by the element read from it; answers it, or a null node (the kept markup
// removed) when the markup does not read.
pugi::xml_node readKept(XmlStorage& storage, const pugi::xml_node& kept) {
  pugi::xml_node parent = kept.parent();
  const pugi::xml_node last = parent.last_child();
  std::string scratch;
  const std::string_view markup = storage.kept.at(kept.internal_object()).text(scratch);
  pugi::xml_node element;
  if (parent.append_buffer(markup.data(), markup.size(), writtenOptions(markup), pugi::encoding_utf8)) {
    element = elementFrom(nodeAfter(parent, last));
  }
  if (element) parent.insert_move_before(element, kept);
  removeAfter(parent, last);
  removeNode(storage, parent, kept);
  return element;
}

void raiseUnreadMarkup() { throw RuntimeError(errnum::kInvalidArgument, "The markup does not read as XML"); }

// Reads the markup kept among the children of `node` (and all below it when `deep`), once the
// document keeps any below its elements (none while its storage keeps no markup at all). Markup
// kept by a document of its own, under the document node, is left to that document. When `node`
// is the document node and `deep`, nothing is kept below the elements afterwards.
void readKeptBelow(XmlStorage& storage, const pugi::xml_node& node, bool deep) {
  if (storage.kept.empty()) return;
  pugi::xml_node root = node.root();
  if (!keepsMarkupBelow(root)) return;
  std::vector<pugi::xml_node> kept;
  for (pugi::xml_node each = node.first_child(); each; each = deep ? nextInSubtree(each, node) : each.next_sibling()) {
    if (isKept(each) && each.parent().type() == pugi::node_element) kept.push_back(each);
  }
  for (const pugi::xml_node& read : kept) {
    if (!readKept(storage, read)) raiseUnreadMarkup();
  }
  if (node == root && deep) root.remove_child(root.first_child());
}

// Gives the kept nodes of `copy`, a copy of `original`, the text of theirs.
void copyKept(XmlStorage& storage, const pugi::xml_node& copy, const XmlStorage& from, const pugi::xml_node& original) {
  for (pugi::xml_node node = original, copied = copy; node;
       node = nextInSubtree(node, original), copied = nextInSubtree(copied, copy)) {
    if (!isKept(node)) continue;
    XmlStorage::Kept markup = from.kept.at(node.internal_object());  // `from` may be `storage`
    storage.kept.insert_or_assign(copied.internal_object(), std::move(markup));
  }
}

// Places a copy of `node` (of the document `from`) last under `parent` (of `storage`'s); markup
// kept in it stays kept.
pugi::xml_node appendCopy(XmlStorage& storage, pugi::xml_node parent, const XmlStorage& from,
                          const pugi::xml_node& node) {
  const pugi::xml_node copied = parent.append_copy(node);
  if (isKept(node) || keepsMarkupBelow(node.root())) {
    copyKept(storage, copied, from, node);
    markKeptBelow(parent.root());
  }
  return copied;
}

}  // namespace

const char* xmlname::checkedName(std::string_view name) {
  if (!isXmlName(name)) throw RuntimeError(errnum::kInvalidArgument, "Invalid XML name: '" + std::string(name) + "'");
  return name.data();
}

// Converts between handles and pugixml nodes; the only code that sees both sides.
struct XmlNodeAccess {
  static XmlNode wrap(const pugi::xml_node& node, XmlStorage& storage) {
    return XmlNode(node.internal_object(), &storage);
  }
  // The pugixml node of a handle the operation needs; a null handle is the run time's
  // "object missing".
  static pugi::xml_node unwrap(const XmlNode& node) {
    if (node.isNull()) {
      raiseObjectMissing();
    }
    return pugi::xml_node(node.node_);
  }
  // The storage of a handle's document; for a handle that unwrap has taken (not a null one).
  static XmlStorage& storageOf(const XmlNode& node) { return *node.storage_; }
};

namespace {

// A handle to `node` (null for a null node) of the document of `storage`.
XmlNode wrap(const pugi::xml_node& node, XmlStorage& storage) {
  return node ? XmlNodeAccess::wrap(node, storage) : XmlNode();
}
pugi::xml_node unwrap(const XmlNode& node) { return XmlNodeAccess::unwrap(node); }
XmlStorage& storageOf(const XmlNode& node) { return XmlNodeAccess::storageOf(node); }
// As unwrap, for an operation that reads the element's children: markup kept there is read first;
// `deep` when it reads descendants too.
pugi::xml_node unwrapRead(const XmlNode& node, bool deep = false) {
  const pugi::xml_node element = unwrap(node);
  readKeptBelow(storageOf(node), element, deep);
  return element;
}

// The node under the document node that holds `node` (the document node for itself).
pugi::xml_node treeOf(pugi::xml_node node) {
  while (node.parent() && node.parent().type() != pugi::node_document) node = node.parent();
  return node;
}

// Whether the document of `node` keeps more than one element tree (a document built beside it).
bool holdsSeveralTrees(const pugi::xml_node& node) {
  int trees = 0;
  for (const pugi::xml_node& top : node.root().children()) {
    if (top.type() == pugi::node_element && ++trees > 1) return true;
  }
  return false;
}

bool sameTree(const pugi::xml_node& a, const pugi::xml_node& b) {
  return a.root() == b.root() && (!holdsSeveralTrees(a) || treeOf(a) == treeOf(b));
}

// The tree a selection from `context` keeps to; null when the document holds one tree only.
pugi::xml_node selectionTree(const pugi::xml_node& context) {
  return holdsSeveralTrees(context) ? treeOf(context) : pugi::xml_node();
}

void raiseInvalidArgument(const std::string& description) { throw RuntimeError(errnum::kInvalidArgument, description); }

pugi::xml_node checkedPlaced(const pugi::xml_node& placed) {
  if (!placed) raiseInvalidArgument("A node cannot be moved into its own subtree");
  return placed;
}

pugi::xml_node requireChildOf(const pugi::xml_node& parent, const XmlNode& child) {
  const pugi::xml_node node = unwrap(child);
  if (node.parent() != parent) raiseInvalidArgument("The node is not a child of this element");
  return node;
}

// Places `node` last under `parent`: a node of the same element tree moves, any other is copied.
pugi::xml_node appendPlaced(XmlStorage& storage, pugi::xml_node parent, const XmlStorage& from,
                            const pugi::xml_node& node) {
  if (sameTree(parent, node)) return checkedPlaced(parent.append_move(node));
  return appendCopy(storage, parent, from, node);
}

// An XPath of child steps that each name an element as written ("in/id", "rs:data/z:row"), with no
// axis, predicate, wildcard or function: its elements are found by walking the children, without
// compiling it, in document order as XPath gives them.
bool isChildStep(std::string_view step) {
  const std::size_t colon = step.find(':');
  return xmlname::isXmlName(step) && colon != 0 && colon != step.size() - 1 &&
         (colon == std::string_view::npos || step.find(':', colon + 1) == std::string_view::npos);
}

bool isChildPath(std::string_view xpath) {
  for (std::size_t start = 0;;) {
    const std::size_t slash = xpath.find('/', start);
    if (!isChildStep(xpath.substr(start, slash - start))) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

template <class Visit>
bool visitChildPath(XmlStorage& storage, const pugi::xml_node& node, std::string_view path, const Visit& visit);

// Calls `visit` with each element that the child path `path` selects below `parent`, in document
// order, reading the markup kept among the children it walks; stops at the first call that answers
// false, and answers false then.
template <class Visit>
bool visitChildPathBelow(XmlStorage& storage, const pugi::xml_node& parent, std::string_view path, const Visit& visit) {
  readKeptBelow(storage, parent, false);
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (!visitChildPath(storage, child, path, visit)) return false;
  }
  return true;
}

// As visitChildPathBelow, for a path whose first step names `node` itself.
template <class Visit>
bool visitChildPath(XmlStorage& storage, const pugi::xml_node& node, std::string_view path, const Visit& visit) {
  const std::size_t slash = path.find('/');
  if (node.type() != pugi::node_element || path.substr(0, slash) != node.name()) return true;
  if (slash == std::string_view::npos) return visit(node);
  return visitChildPathBelow(storage, node, path.substr(slash + 1), visit);
}

// The walks of a child path for everySelected and firstSelected: below the element `parent`, or
// from `element` itself (none for a null one).
auto childPathBelow(XmlStorage& storage, const pugi::xml_node& parent, std::string_view path) {
  return [&storage, parent, path](const auto& visit) { return visitChildPathBelow(storage, parent, path, visit); };
}
auto childPathFrom(XmlStorage& storage, const pugi::xml_node& element, std::string_view path) {
  return [&storage, element, path](const auto& visit) {
    return !element || visitChildPath(storage, element, path, visit);
  };
}

// The elements that `walk` visits, or only the first of them.
template <class Walk>
std::vector<XmlNode> everySelected(XmlStorage& storage, const Walk& walk) {
  std::vector<XmlNode> selected;
  walk([&](const pugi::xml_node& node) {
    selected.push_back(wrap(node, storage));
    return true;
  });
  return selected;
}
template <class Walk>
XmlNode firstSelected(XmlStorage& storage, const Walk& walk) {
  XmlNode first;
  walk([&](const pugi::xml_node& node) {
    first = wrap(node, storage);
    return false;
  });
  return first;
}

// The selected elements that lie in `tree` (all of them for a null `tree`).
std::vector<XmlNode> selectElements(XmlStorage& storage, const pugi::xml_node& context, std::string_view xpath,
                                    const pugi::xml_node& tree) {
  pugi::xpath_node_set selected;
  try {
    selected = context.select_nodes(std::string(xpath).c_str());
  } catch (const pugi::xpath_exception& error) {
    throw RuntimeError(errnum::kTypeMismatch, "Invalid XPath '" + std::string(xpath) + "': " + error.what());
  }
  selected.sort();
  std::vector<XmlNode> elements;
  for (const pugi::xpath_node& found : selected) {
    if (found.node().type() != pugi::node_element) continue;
    if (!tree || treeOf(found.node()) == tree) elements.push_back(wrap(found.node(), storage));
  }
  return elements;
}

XmlNode firstOf(const std::vector<XmlNode>& elements) { return elements.empty() ? XmlNode() : elements.front(); }

std::string markupOf(const XmlStorage& storage, const pugi::xml_node& node) {
  XmlMarkup markup;
  appendMarkup(markup, storage, node);
  return markup.take();
}

// Markup that does not read as it is written would be written differently once read: a build
// with assertions reads it at once to refuse it where it is made.
void checkWrittenAsXmlWrites([[maybe_unused]] const XmlStorage::Kept& kept) {
#ifndef NDEBUG
  std::string scratch;
  const std::string_view markup = kept.text(scratch);
  XmlStorage read;
  if (!read.document.load_buffer(markup.data(), markup.size(), writtenOptions(markup), pugi::encoding_utf8)) return;
  const pugi::xml_node element = read.document.document_element();
  if (element && markupOf(read, element) != markup) {
    throw std::logic_error("Markup kept as text is not written as xml() writes it: " + std::string(markup));
  }
#endif
}

// pugixml walks the attributes itself for a name that ends in a zero byte, as a short one does
// once copied; a longer one, or one holding a zero byte, is compared here.
pugi::xml_attribute attributeNamed(const pugi::xml_node& element, std::string_view name) {
  constexpr std::size_t kShortName = 64;
  if (name.size() < kShortName && name.find('\0') == std::string_view::npos) {
    std::array<char, kShortName> terminated;
    *std::copy(name.begin(), name.end(), terminated.begin()) = '\0';
    return element.attribute(terminated.data());
  }
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    if (name == attribute.name()) return attribute;
  }
  return {};
}

pugi::xml_node firstElementChild(const pugi::xml_node& node) {
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element) return child;
  }
  return {};
}

// `node` when it is an element, else the nearest element before it; null when there is none.
pugi::xml_node elementFromBack(pugi::xml_node node) {
  while (node && node.type() != pugi::node_element) node = node.previous_sibling();
  return node;
}

}  // namespace

// ---- XmlNode ----

std::string XmlNode::name() const { return unwrap(*this).name(); }

std::string XmlNode::attribute(std::string_view name) const { return attributeNamed(unwrap(*this), name).value(); }

std::optional<std::string> XmlNode::findAttribute(std::string_view name) const {
  const pugi::xml_attribute found = attributeNamed(unwrap(*this), name);
  if (!found) return std::nullopt;
  return std::string(found.value());
}

bool XmlNode::hasAttribute(std::string_view name) const {
  return static_cast<bool>(attributeNamed(unwrap(*this), name));
}

void XmlNode::setAttribute(XmlName name, std::string_view value) {
  pugi::xml_node element = unwrap(*this);
  pugi::xml_attribute attribute = element.attribute(name.c_str());
  if (!attribute) attribute = element.append_attribute(name.c_str());
  attribute.set_value(value.data(), value.size());
}

void XmlNode::appendAttribute(XmlName name, std::string_view value) {
  unwrap(*this).append_attribute(name.c_str()).set_value(value.data(), value.size());
}

std::vector<std::pair<std::string_view, std::string_view>> XmlNode::attributes() const {
  const auto attributes = unwrap(*this).attributes();
  std::vector<std::pair<std::string_view, std::string_view>> all;
  all.reserve(static_cast<std::size_t>(std::distance(attributes.begin(), attributes.end())));
  for (const pugi::xml_attribute& attribute : attributes) {
    all.emplace_back(attribute.name(), attribute.value());
  }
  return all;
}

std::string XmlNode::text() const {
  const pugi::xml_node element = unwrapRead(*this, true);
  std::string text;
  for (pugi::xml_node node = element.first_child(); node; node = nextInSubtree(node, element)) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
  }
  return text;
}

void XmlNode::setText(std::string_view value) {
  pugi::xml_node element = unwrap(*this);
  for (const pugi::xml_node& child : element.children()) forgetKept(storageOf(*this), child);
  element.remove_children();
  if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(value.data(), value.size());
}

XmlNode XmlNode::parent() const {
  const pugi::xml_node up = unwrap(*this).parent();
  return up.type() == pugi::node_element ? wrap(up, storageOf(*this)) : XmlNode();
}

XmlNode XmlNode::firstChild() const {
  const pugi::xml_node element = unwrapRead(*this);
  return wrap(firstElementChild(element), storageOf(*this));
}

XmlNode XmlNode::lastChild() const {
  const pugi::xml_node element = unwrapRead(*this);
  return wrap(elementFromBack(element.last_child()), storageOf(*this));
}

XmlNode XmlNode::previousSibling() const {
  const pugi::xml_node element = unwrap(*this);
  const pugi::xml_node parent = element.parent();
  if (parent.type() != pugi::node_element) return {};
  readKeptBelow(storageOf(*this), parent, false);
  return wrap(elementFromBack(element.previous_sibling()), storageOf(*this));
}

XmlNode XmlNode::child(std::string_view name) const {
  for (const pugi::xml_node& node : unwrapRead(*this).children()) {
    if (node.type() == pugi::node_element && name == node.name()) return wrap(node, storageOf(*this));
  }
  return {};
}

std::vector<XmlNode> XmlNode::children() const {
  std::vector<XmlNode> elements;
  for (const pugi::xml_node& node : unwrapRead(*this).children()) {
    if (node.type() == pugi::node_element) elements.push_back(wrap(node, storageOf(*this)));
  }
  return elements;
}

XmlNode XmlNode::appendElement(XmlName name) {
  const pugi::xml_node appended = unwrap(*this).append_child(name.c_str());
  return wrap(appended, storageOf(*this));
}

XmlNode XmlNode::appendChild(XmlNode node) {
  const pugi::xml_node parent = unwrap(*this);
  const pugi::xml_node appended = unwrap(node);
  return wrap(appendPlaced(storageOf(*this), parent, storageOf(node), appended), storageOf(*this));
}

void XmlNode::adoptElementOf(XmlDocument& document) {
  pugi::xml_node parent = unwrap(*this);
  const pugi::xml_node element(document.element());
  if (!element) return;
  if (document.besideElement_ != nullptr && parent.root() == document.storage_->document) {
    const pugi::xml_node declaration = declarationBefore(element);
    const pugi::xml_node moved = checkedPlaced(parent.append_move(element));
    if (declaration) document.storage_->document.remove_child(declaration);
    document.besideElement_ = nullptr;
    if (isKept(moved)) markKeptBelow(parent.root());
    return;
  }
  appendCopy(storageOf(*this), parent, *document.storage_, element);
  document.clear();
}

void XmlNode::removeChild(XmlNode child) {
  pugi::xml_node element = unwrap(*this);
  removeNode(storageOf(*this), element, requireChildOf(element, child));
}

std::vector<XmlNode> XmlNode::selectNodes(std::string_view xpath) const {
  if (isChildPath(xpath)) {
    return everySelected(storageOf(*this), childPathBelow(storageOf(*this), unwrap(*this), xpath));
  }
  const pugi::xml_node context = unwrapRead(*this, true);
  return selectElements(storageOf(*this), context, xpath, selectionTree(context));
}

XmlNode XmlNode::selectSingleNode(std::string_view xpath) const {
  if (isChildPath(xpath)) {
    return firstSelected(storageOf(*this), childPathBelow(storageOf(*this), unwrap(*this), xpath));
  }
  return firstOf(selectNodes(xpath));
}

std::string XmlNode::xml() const {
  const pugi::xml_node node = unwrap(*this);
  return markupOf(storageOf(*this), node);
}

// ---- XmlDocument ----

XmlDocument::XmlDocument() : own_(std::make_unique<XmlStorage>()), storage_(own_.get()) {}
XmlDocument::XmlDocument(XmlStorage* host) : storage_(host) {}
XmlDocument::~XmlDocument() { release(); }

XmlDocument::XmlDocument(XmlDocument&& other) noexcept
    : own_(std::move(other.own_)),
      storage_(other.storage_),
      besideElement_(std::exchange(other.besideElement_, nullptr)) {}

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept {
  if (this != &other) {
    release();
    own_ = std::move(other.own_);
    storage_ = other.storage_;
    besideElement_ = std::exchange(other.besideElement_, nullptr);
  }
  return *this;
}

XmlDocument XmlDocument::besideOf(XmlDocument& host) { return XmlDocument(host.storage_); }

// Removes what the document keeps in the host's storage, if anything.
void XmlDocument::release() {
  if (besideElement_ == nullptr) return;
  const pugi::xml_node element(besideElement_);
  if (const pugi::xml_node declaration = declarationBefore(element)) storage_->document.remove_child(declaration);
  removeNode(*storage_, storage_->document, element);
  besideElement_ = nullptr;
}

pugi::xml_node_struct* XmlDocument::element() const {
  if (besideElement_ != nullptr) return besideElement_;
  if (!own_) return nullptr;
  // Kept markup is all an own document holds.
  const pugi::xml_node element = own_->document.document_element();
  return element ? element.internal_object() : own_->document.last_child().internal_object();
}

// The element, its markup read when it is kept; raises RuntimeError 5, leaving the document
// empty, when that markup does not read.
pugi::xml_node_struct* XmlDocument::readElement() const {
  const pugi::xml_node element(this->element());
  if (!isKept(element)) return element.internal_object();
  const pugi::xml_node read = readKept(*storage_, element);
  if (!own_) besideElement_ = read.internal_object();
  if (!read) raiseUnreadMarkup();
  return read.internal_object();
}

bool XmlDocument::loadXML(std::string_view text) {
  release();
  if (own_) {
    own_->kept.clear();
    return loadChecked(own_->document, text);
  }
  besideElement_ = appendChecked(storage_->document, text).internal_object();
  return besideElement_ != nullptr;
}

bool XmlDocument::loadRequestXML(std::string_view text) {
  return loadXML(holdsOnlyXmlCharacters(text) ? text : std::string_view());  // empty text is malformed
}

void XmlDocument::loadWrittenXML(std::string markup) { loadWrittenXML(nullptr, std::move(markup)); }

void XmlDocument::loadWrittenXML(std::shared_ptr<const std::string> start, std::string rest) {
  clear();
  XmlStorage::Kept markup{std::move(start), std::move(rest)};
  checkWrittenAsXmlWrites(markup);
  const pugi::xml_node kept = keep(*storage_, storage_->document, std::move(markup));
  if (!own_) besideElement_ = kept.internal_object();
}

// The element's markup, after the declaration in front of it when the document has one.
void XmlDocument::appendTo(XmlMarkup& markup) const {
  const pugi::xml_node element(this->element());
  if (!element) return;
  if (const pugi::xml_node declaration = declarationBefore(element)) appendMarkup(markup, *storage_, declaration);
  appendMarkup(markup, *storage_, element);
}

std::string XmlDocument::xml() const {
  XmlMarkup markup;
  appendTo(markup);
  return markup.take();
}

void XmlDocument::write(std::ostream& out) const {
  XmlMarkup markup;
  appendTo(markup);
  markup.writeTo(out);
}

void XmlDocument::clear() {
  release();
  if (!own_) return;
  own_->document.reset();
  own_->kept.clear();
}

XmlNode XmlDocument::documentElement() const { return wrap(pugi::xml_node(readElement()), *storage_); }

XmlNode XmlDocument::createDocumentElement(XmlName name) {
  if (!isEmpty()) raiseInvalidArgument("The document already has a document element");
  const pugi::xml_node created = storage_->document.append_child(name.c_str());
  if (!own_) besideElement_ = created.internal_object();
  return wrap(created, *storage_);
}

// From the document node, keeping to this document's element tree. A document built beside
// another one shares that one's document node; while it has no element, it keeps to the document
// node itself, under which no element lies (a malformed XPath still raises).
std::vector<XmlNode> XmlDocument::selectNodes(std::string_view xpath) const {
  if (isChildPath(xpath)) {
    return everySelected(*storage_, childPathFrom(*storage_, pugi::xml_node(readElement()), xpath));
  }
  const pugi::xml_node root = storage_->document;
  readElement();
  readKeptBelow(*storage_, root, true);
  if (own_) {
    return selectElements(*storage_, root, xpath,
                          holdsSeveralTrees(root) ? storage_->document.document_element() : pugi::xml_node());
  }
  return selectElements(*storage_, root, xpath, besideElement_ != nullptr ? pugi::xml_node(besideElement_) : root);
}

XmlNode XmlDocument::selectSingleNode(std::string_view xpath) const {
  if (isChildPath(xpath)) {
    return firstSelected(*storage_, childPathFrom(*storage_, pugi::xml_node(readElement()), xpath));
  }
  return firstOf(selectNodes(xpath));
}

// ---- XmlMarkup ----

namespace {

// The longest a byte grows to when escaped: &quot;
constexpr std::size_t kLongestReference = 6;

char* put(char* out, std::string_view text) {
  return std::char_traits<char>::copy(out, text.data(), text.size()) + text.size();
}

// Writes the reference for a byte, other than NUL, that a value does not hold as it is.
char* putReference(char* out, char c) {
  switch (c) {
    case '&': return put(out, "&amp;");
    case '<': return put(out, "&lt;");
    case '>': return put(out, "&gt;");
    case '"': return put(out, "&quot;");
    default: {
      const char reference[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
      return put(out, std::string_view(reference, sizeof reference));
    }
  }
}

// Writes `text` at `out`, the bytes `escaped` marks as references; a NUL ends the text.
char* putEscaped(char* out, std::string_view text, const EscapedBytes& escaped) {
  for (const char c : text) {
    if (!escaped[static_cast<unsigned char>(c)]) {
      *out++ = c;
    } else if (c == '\0') {
      break;
    } else {
      out = putReference(out, c);
    }
  }
  return out;
}

}  // namespace

void XmlMarkup::appendAttribute(std::string_view name, std::string_view value) {
  char* const start = room(name.size() + kLongestReference * value.size() + 4);
  char* out = start;
  *out++ = ' ';
  out = put(out, name);
  *out++ = '=';
  *out++ = '"';
  out = putEscaped(out, value, kEscapedInAttributes);
  *out++ = '"';
  used_ += static_cast<std::size_t>(out - start);
}

void XmlMarkup::appendText(std::string_view text) {
  char* const start = room(kLongestReference * text.size());
  used_ += static_cast<std::size_t>(putEscaped(start, text, kEscapedInText) - start);
}

void XmlMarkup::appendHeld(std::string_view markup) {
  // Shorter markup costs less to copy than to hold.
  constexpr std::size_t kHeldFrom = 256;
  if (markup.size() < kHeldFrom) return append(markup);
  endPiece();
  addPiece(markup);
}

std::string XmlMarkup::take() {
  std::string markup;
  if (pieces_.empty()) {
    markup.assign(last_.get() + start_, used_ - start_);
  } else {
    endPiece();
    std::size_t size = 0;
    for (const std::string_view piece : pieces_) size += piece.size();
    markup.reserve(size);
    for (const std::string_view piece : pieces_) markup.append(piece);
  }
  clear();
  return markup;
}

// The pieces go out as they lie, the texts held among them included: the whole text is never
// copied into one.
void XmlMarkup::writeTo(std::ostream& out) {
  endPiece();
  for (const std::string_view piece : pieces_) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  clear();
}

void XmlMarkup::clear() {
  pieces_.clear();
  full_.clear();
  start_ = used_ = 0;
}

void XmlMarkup::endPiece() {
  if (used_ > start_) addPiece(std::string_view(last_.get() + start_, used_ - start_));
  start_ = used_;
}

void XmlMarkup::addPiece(std::string_view piece) {
  // A document's text holds a few texts held, each between two pieces of its own.
  constexpr std::size_t kFewPieces = 16;
  if (pieces_.empty()) pieces_.reserve(kFewPieces);
  pieces_.push_back(piece);
}

char* XmlMarkup::addBlock(std::size_t size) {
  constexpr std::size_t kFirstBlock = 1024;
  endPiece();
  if (last_) full_.push_back(std::move(last_));
  capacity_ = std::max(2 * capacity_, size + kFirstBlock);
  last_ = std::make_unique_for_overwrite<char[]>(capacity_);
  start_ = used_ = 0;
  return last_.get();
}

std::string escapeXml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '>': escaped += "&gt;"; break;
      case '<': escaped += "&lt;"; break;
      case '\'': escaped += "&apos;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace corvane

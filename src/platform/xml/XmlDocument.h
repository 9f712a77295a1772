#pragma once
// A small DOM facade: the document operations the request classes perform on request and reply
// documents. Element names are matched as written, prefixes included ("rs:data", "z:row").
// Text written through this layer is escaped on output whatever it holds.
//
// Errors: any operation on a null node raises RuntimeError 91 (object missing); a name that is
// not an XML name, or a node argument that cannot go where it is asked to (an ancestor moved
// into its own subtree, a node to remove that is not a child) raises RuntimeError 5.
//
// A document may be built beside another one (XmlDocument::besideOf): its element is kept in the
// other document's storage as a tree of its own. Each element tree answers for itself: XPath
// results stay within the tree of the context, a node appended from another tree is copied, and
// a document's text is its own tree's.

#include <array>
#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}  // namespace pugi

namespace corvane {

class XmlDocument;
class XmlMarkup;
struct XmlNodeAccess;
struct XmlStorage;

namespace xmlname {

// The bytes a name may hold: ASCII letters, digits and _ : - ., and every byte beyond ASCII
// (names such as 单据编号). Looked up in a table, since whole record sets are written name by name.
inline constexpr std::array<bool, 256> kNameBytes = [] {
  std::array<bool, 256> bytes{};
  for (int c = 0; c < 256; ++c) {
    bytes[c] = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == ':' || c == '-' || c == '.';
  }
  return bytes;
}();

// Element and attribute names cannot be escaped, so a name that would not read back is refused.
constexpr bool isXmlName(std::string_view name) {
  if (name.empty()) return false;
  const char first = name.front();
  if ((first >= '0' && first <= '9') || first == '-' || first == '.') return false;
  for (const char c : name) {
    if (!kNameBytes[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

// The NUL-terminated text of `name`; raises RuntimeError 5 for a name that is not an XML name.
const char* checkedName(std::string_view name);

}  // namespace xmlname

// The name of an element or attribute to write, checked once and handed to the document without
// a copy. A literal is checked while compiling (a bad one does not compile); a run-time text is
// checked when the XmlName is made (RuntimeError 5) and must outlive it.
class XmlName {
 public:
  template <std::size_t N>
  consteval XmlName(const char (&literal)[N]) : text_(literal) {
    if (!xmlname::isXmlName(std::string_view(literal, N - 1))) literalIsNotAnXmlName();
  }
  template <class Text>
  requires std::same_as<Text, const char*> XmlName(Text name) : text_(xmlname::checkedName(name)) {}
  XmlName(const std::string& name) : text_(xmlname::checkedName(name)) {}

  const char* c_str() const { return text_; }

 private:
  // Declared only: reaching it while compiling a literal's name fails the build.
  static void literalIsNotAnXmlName();
  const char* text_;
};

// A handle to an element of a document (or no element: a null node). Handles stay valid while
// the element is in its document (removing it or destroying the document invalidates them);
// copying a handle does not copy the element.
class XmlNode {
 public:
  XmlNode() = default;

  bool isNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const XmlNode& other) const { return node_ == other.node_; }

  std::string name() const;

  // Attribute text; empty when the attribute is missing.
  std::string attribute(std::string_view name) const;
  std::optional<std::string> findAttribute(std::string_view name) const;
  bool hasAttribute(std::string_view name) const;
  void setAttribute(XmlName name, std::string_view value);
  // As setAttribute, for an attribute the element does not have yet (writers of whole elements):
  // it is added last without looking for one of the same name. Adding one the element has
  // already gives the element the name twice.
  void appendAttribute(XmlName name, std::string_view value);
  // All attributes in document order, as (name, value): views of the element's own texts, valid
  // until the element's attributes change.
  std::vector<std::pair<std::string_view, std::string_view>> attributes() const;

  // The text of the element and its descendants, concatenated.
  std::string text() const;
  // Replaces the element's children by one text node.
  void setText(std::string_view value);

  XmlNode parent() const;                      // null for the document element
  XmlNode firstChild() const;                  // first child element
  XmlNode lastChild() const;                   // last child element
  XmlNode previousSibling() const;             // the element before this one; null for the first
  XmlNode child(std::string_view name) const;  // first child element with that name
  std::vector<XmlNode> children() const;       // child elements in order

  XmlNode appendElement(XmlName name);
  // Appends `node` as last child. A node of this element tree moves; a node of another document
  // or tree is copied into this one (the original stays where it was). Returns the appended node.
  XmlNode appendChild(XmlNode node);
  // Appends `document`'s element as last child and leaves `document` empty; does nothing for an
  // empty document. The element moves when `document` was built beside this node's document
  // (XmlDocument::besideOf), and is copied otherwise; markup it keeps as text stays kept.
  void adoptElementOf(XmlDocument& document);
  // Removes `child` and its subtree; handles into it become invalid.
  void removeChild(XmlNode child);

  // XPath 1.0, relative to this element; only the selected elements are returned, in document
  // order. An XPath that selects nothing gives an empty list or a null node. A malformed XPath,
  // or one whose result is not a node set, raises RuntimeError 13.
  std::vector<XmlNode> selectNodes(std::string_view xpath) const;
  XmlNode selectSingleNode(std::string_view xpath) const;

  // The element's markup, without declaration or indentation.
  std::string xml() const;

 private:
  friend struct XmlNodeAccess;
  XmlNode(pugi::xml_node_struct* node, XmlStorage* storage) : node_(node), storage_(storage) {}
  pugi::xml_node_struct* node_ = nullptr;
  XmlStorage* storage_ = nullptr;  // of the document the element is in
};

// A moved-from document may only be assigned to or destroyed.
class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // An empty document whose element is kept in `host`'s storage, beside host's element, so that
  // XmlNode::adoptElementOf moves it into `host` without a copy. It behaves as a document of its
  // own (see the top of this file). `host`, which must have its element, must not be loaded,
  // cleared, moved or destroyed while this document holds an element.
  static XmlDocument besideOf(XmlDocument& host);

  // Replaces the content by the parsed UTF-8 text. On malformed text (no single document
  // element, text outside it, unclosed or mismatched tags, a repeated attribute, a bare `&` or
  // `<` where markup is not allowed, a character reference to a character XML does not allow,
  // such as `&#0;`, `&#1;`, `&#xD800;` or `&#xFFFE;`) answers false and leaves the document
  // empty; never throws.
  // Text nodes of white space only, comments and processing instructions are dropped.
  bool loadXML(std::string_view text);
  // As loadXML, for a document that comes from outside, a request: its bytes must also be UTF-8 of
  // characters XML allows. The parser takes any bytes, and a raw control character, a surrogate or
  // bytes that are no UTF-8 would be stored as sent and answered back as markup that does not
  // read. Documents this program builds from stored values are read by loadXML as they are.
  bool loadRequestXML(std::string_view text);
  // Replaces the content by `markup` of an element that this program wrote as xml() writes it
  // (XmlMarkup), to read back the nodes it was written from: no line ends or blanks are
  // normalized, and none of loadXML's checks are made. The markup is kept as text until its nodes
  // are read (by an operation that reads the element or its children, here or where the element
  // was adopted); written out before, it is copied as it is. Reading markup that holds no element
  // or does not read at all raises RuntimeError 5, and leaves the document empty. The document
  // keeps the text it is given, not a copy.
  void loadWrittenXML(std::string markup);
  // As loadWrittenXML(*start + rest), keeping `start` shared rather than copied: the start of
  // many texts (a record set's schema) is kept once for every document that keeps it.
  void loadWrittenXML(std::shared_ptr<const std::string> start, std::string rest);
  // The document's text: empty for an empty document, else its markup without indentation (a
  // declaration only if the loaded text had one).
  std::string xml() const;
  // Writes the text xml() gives to `out`, piece by piece, without joining it into one text first.
  void write(std::ostream& out) const;
  bool isEmpty() const { return element() == nullptr; }
  void clear();

  XmlNode documentElement() const;
  // Creates the document element when the document is empty; raises when it already has one.
  XmlNode createDocumentElement(XmlName name);

  // XPath from the document root ("//func", "rs:data/z:row" relative to the root).
  std::vector<XmlNode> selectNodes(std::string_view xpath) const;
  XmlNode selectSingleNode(std::string_view xpath) const;

 private:
  friend class XmlNode;
  explicit XmlDocument(XmlStorage* host);
  void release();
  void appendTo(XmlMarkup& markup) const;
  // The element, or the node that keeps its markup; readElement reads that markup.
  pugi::xml_node_struct* element() const;
  pugi::xml_node_struct* readElement() const;

  std::unique_ptr<XmlStorage> own_;  // null while built beside a host
  XmlStorage* storage_;              // own_, or the host's storage
  // The element kept in the host's storage; a declaration loaded with it is right in front of it.
  // Read for the document's const operations too.
  mutable pugi::xml_node_struct* besideElement_ = nullptr;
};

// Markup as XmlDocument::xml writes it, appended piece by piece: a document's text, or text for
// XmlDocument::loadWrittenXML. Pieces are copied into blocks that stay where they are, each block
// larger than the one before, and the blocks (and the texts held, see appendHeld) into the text at
// the end.
class XmlMarkup {
 public:
  // Appends `markup` as it is.
  void append(std::string_view markup) {
    std::char_traits<char>::copy(room(markup.size()), markup.data(), markup.size());
    used_ += markup.size();
  }
  // As append, for markup that stays where it is, unchanged, until take(): a long one is copied
  // only into the text that take() makes.
  void appendHeld(std::string_view markup);
  // Appends ` name="value"` with the value escaped, and text between tags escaped, as xml()
  // writes them; like a value in a document, either ends at its first NUL.
  void appendAttribute(std::string_view name, std::string_view value);
  void appendText(std::string_view text);
  // The markup appended; leaves this empty.
  std::string take();
  // Writes the markup appended to `out`, piece by piece; leaves this empty.
  void writeTo(std::ostream& out);

 private:
  // Where `size` more bytes go, in the last block.
  char* room(std::size_t size) { return capacity_ - used_ >= size ? last_.get() + used_ : addBlock(size); }
  char* addBlock(std::size_t size);
  // Ends the piece that the last block holds since `start_`.
  void endPiece();
  void addPiece(std::string_view piece);
  void clear();

  std::vector<std::string_view> pieces_;       // the markup before the last piece, in order
  std::vector<std::unique_ptr<char[]>> full_;  // the blocks before the last one
  std::unique_ptr<char[]> last_;
  std::size_t start_ = 0;  // of the last piece, in the last block
  std::size_t used_ = 0;   // of the last block
  std::size_t capacity_ = 0;
};

// `text` with & > < ' " written as &amp; &gt; &lt; &apos; &quot;, for replies built as text.
std::string escapeXml(std::string_view text);

}  // namespace corvane

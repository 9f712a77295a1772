/*
 * Tests XmlDocument, XmlNode and XmlMarkup with gtest. The areas covered are loading, refusing
 * malformed text, writing markup that matches pugixml's raw writer byte for byte, escaping,
 * element navigation, moving and copying nodes, XPath selection, and documents built beside a host
 * document. Small helpers build inputs and expected outputs: loaded, markupOf, utf8,
 * pugixmlMarkup, everyByte, buildReply and the Selector pair. Most beside tests compare the host's
 * xml() with a fresh load of kHost to show that work on the other document left the host
 * unchanged. Errors are read through errorNumberOf, which the tests expect to return 0 when
 * nothing is raised.
 */
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <pugixml.hpp>
#include <sstream>

#include "platform/com/RuntimeError.h"
#include "support/ErrorNumber.h"

namespace corvane {
namespace {

// Loads `text` into a fresh document and records a gtest failure, tagged with the text, if loadXML
// refuses it. The document is returned either way, so a refused load hands back whatever the
// refusal left, which the malformed-text test shows is an empty document.
XmlDocument loaded(std::string_view text) {
  XmlDocument document;
  EXPECT_TRUE(document.loadXML(text)) << text;
  return document;
}

// A request document, for documents built beside it.
constexpr const char* kHost = "<req><func name='get'><in><x id='in'/></in><out><keep/></out></func></req>";

// Maps each node to its xml() in selection order. Selections then compare as vectors of strings,
// and an empty selection equals an empty vector.
std::vector<std::string> markupOf(const std::vector<XmlNode>& nodes) {
  std::vector<std::string> markup;
  for (const XmlNode& node : nodes) markup.push_back(node.xml());
  return markup;
}

// ---- loading and writing ----

TEST(XmlDocumentTest, LoadThenWriteGivesRawMarkup) {
  // Each case pairs input text with the exact markup xml() must give after loading.
  struct Case {
    const char* text;
    const char* xml;
  };
  // The cases show the following. A BOM and blanks around the root are dropped. Whitespace-only
  // text between elements is dropped, but text with other characters keeps its blanks. A
  // declaration is kept with double quotes. References are decoded and then re-escaped. A comment
  // is dropped while CDATA is kept. A newline in an attribute is written as &#10; and a tab as
  // &#09;.
  static const Case kCases[] = {
      {"<a/>", "<a/>"},
      {"\xEF\xBB\xBF<a/>", "<a/>"},
      {"  <a/>\n", "<a/>"},
      {"<a>\n  <b>x</b>\n  <c/>\n</a>", "<a><b>x</b><c/></a>"},
      {"<a> x </a>", "<a> x </a>"},
      {"<?xml version='1.0' encoding='utf-8'?><error><id>Corvane:COperation:myHandle:0</id>"
       "<text>x</text></error>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><error><id>Corvane:COperation:myHandle:0</id>"
       "<text>x</text></error>"},
      {"<req><func name=\"get\" goon=\"1\"><in><xml><rs:data><z:row P=\"1\" strName=\"a\"/>"
       "</rs:data></xml></in><out/></func></req>",
       "<req><func name=\"get\" goon=\"1\"><in><xml><rs:data><z:row P=\"1\" strName=\"a\"/>"
       "</rs:data></xml></in><out/></func></req>"},
      {"<单据 前缀='A'>编号</单据>", "<单据 前缀=\"A\">编号</单据>"},
      {"<a b='x&apos;y&quot;'>&lt;&amp;&gt;&#65;&#x4e2d;</a>", "<a b=\"x'y&quot;\">&lt;&amp;&gt;A中</a>"},
      {"<!-- note --><a><![CDATA[<x>&]]></a>", "<a><![CDATA[<x>&]]></a>"},
      {"<a b='1&#10;2&#9;3'/>", "<a b=\"1&#10;2&#09;3\"/>"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(loaded(c.text).xml(), c.xml) << c.text;
  }
}

// Each entry must be refused, and the refusal must also wipe what the document held before.
TEST(XmlDocumentTest, MalformedTextIsRefusedAndLeavesTheDocumentEmpty) {
  static const char* const kMalformed[] = {
      "",
      "   ",
      "<a>",
      "<a></b>",
      "<a><b></a></b>",
      "text",
      "<a b='1' b='2'/>",
      "<a/><b/>",
      "<a/>text",
      "text<a/>",
      "<a/><?xml version='1.0'?>",
      "<a b=1/>",
      "<a b='<'/>",
      "<a b='&'/>",
      "<a>&</a>",
      "<a>R&D</a>",
      "<a>&foo;</a>",
      "<a>&#;</a>",
      "<a>&#x;</a>",
      "<a>&#12</a>",
      "<a>1 < 2</a>",
      "<1a/>",
      "<a",
  };
  // Every iteration starts from a document holding `<old/>`, so a refusal that left the old tree
  // in place would show in the isEmpty and xml checks.
  for (const char* text : kMalformed) {
    XmlDocument document = loaded("<old/>");
    EXPECT_FALSE(document.loadXML(text)) << text;
    EXPECT_TRUE(document.isEmpty()) << text;
    EXPECT_EQ(document.xml(), "") << text;
  }
}

// The UTF-8 bytes of the character `code`.
std::string utf8(std::uint32_t code) {
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  if (code < 0x800) return {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
  if (code < 0x10000) {
    return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
  }
  return {static_cast<char>(0xF0 | code >> 18), static_cast<char>(0x80 | (code >> 12 & 0x3F)),
          static_cast<char>(0x80 | (code >> 6 & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
}

// A character reference, decimal or hexadecimal, in character data or in an attribute value, to a
// character XML does not allow is malformed: decoded, `&#0;` would cut the text and a surrogate
// would leave bytes that are no UTF-8. One to an allowed character reads as that character.
TEST(XmlDocumentTest, ACharacterReferenceMustNameACharacterXmlAllows) {
  // `code` is 64 bits wide, so references beyond 32 bits can be written. `allowed` says whether
  // both loads must accept the reference.
  struct Case {
    std::uint64_t code;
    bool allowed;
  };
  // clang-format off
  static const Case kCases[] = {
      {0x0, false}, {0x1, false}, {0x8, false}, {0x9, true}, {0xA, true}, {0xB, false}, {0xC, false},
      {0xD, true}, {0xE, false}, {0x1F, false}, {0x20, true}, {0x41, true}, {0x4E2D, true}, {0xD7FF, true},
      {0xD800, false}, {0xDBFF, false}, {0xDC00, false}, {0xDFFF, false}, {0xE000, true}, {0xFFFD, true},
      {0xFFFE, false}, {0xFFFF, false}, {0x10000, true}, {0x10FFFF, true}, {0x110000, false},
      {0xFFFFFFFF, false}, {0x10000000041, false},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // Hex digits are upper case while the `x` stays lower case, so 0x4E2D is tried as `&#20013;`
    // and as `&#x4E2D;`.
    std::ostringstream hex;
    hex << std::hex << std::uppercase << c.code;
    for (const std::string& reference : {"&#" + std::to_string(c.code) + ";", "&#x" + hex.str() + ";"}) {
      // The reference sits between `before` and `after`, so a decoder that stopped at it or
      // damaged the bytes around it would fail the comparison.
      const std::string value = "before" + reference + "after";
      XmlDocument text;
      XmlDocument attribute;
      // The same value is loaded as element content and as an attribute value, each in its own
      // document, so one refusal cannot hide the other.
      EXPECT_EQ(text.loadXML("<a>" + value + "</a>"), c.allowed) << value;
      EXPECT_EQ(attribute.loadXML("<a v='" + value + "'/>"), c.allowed) << value;
      // A refused reference leaves nothing to read back.
      if (!c.allowed) continue;
      // Every allowed code is at most 0x10FFFF, so the cast to 32 bits loses nothing here.
      const std::string expected = "before" + utf8(static_cast<std::uint32_t>(c.code)) + "after";
      EXPECT_EQ(attribute.documentElement().attribute("v"), expected) << value;
      EXPECT_EQ(text.documentElement().text(), expected) << value;
    }
  }
  // leading zeros and small hexadecimal digits count as the number they write; an upper-case X
  // opens no hexadecimal reference
  EXPECT_EQ(loaded("<a v='&#x00000041;&#0000066;&#x4e2d;'/>").documentElement().attribute("v"), "AB中");
  // Loading `&#X41;` must fail even though `&#x41;` would read as `A`.
  XmlDocument upperX;
  EXPECT_FALSE(upperX.loadXML("<a>&#X41;</a>"));
  // the reference is checked where a document is read beside another one too
  XmlDocument host = loaded(kHost);
  // The document built beside the host starts empty and loads through the same reference checks.
  XmlDocument beside = XmlDocument::besideOf(host);
  EXPECT_FALSE(beside.loadXML("<reply>before&#0;after</reply>"));
  // After a refused load the beside document is empty, and the next line shows it still accepts a
  // valid load afterwards.
  EXPECT_TRUE(beside.isEmpty());
  EXPECT_TRUE(beside.loadXML("<reply>before&#x10FFFF;after</reply>"));
}

// A request is UTF-8 of characters XML allows, written as they are too: a raw control character,
// a surrogate, U+FFFE, bytes that are no UTF-8 or a longer form than UTF-8 allows is malformed, in
// character data and attribute values alike; a tab, the line ends and the other characters up to
// U+10FFFF read as sent. A document built from stored values reads them as they are.
TEST(XmlDocumentTest, ARequestsBytesMustBeUtf8OfCharactersXmlAllows) {
  // `bytes` is raw input, not references, and goes unchanged into the request text.
  struct Case {
    const char* bytes;
    bool allowed;
  };
  static const Case kCases[] = {
      {"\t", true},
      {"\r\n", true},
      {"中", true},
      {"\xEF\xBF\xBD", true},      // U+FFFD
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\xF0\x9F\x98\x80", true},  // U+1F600
      {"\x01", false},
      {"\x1F", false},
      {"\xED\xA0\x80", false},          // a surrogate
      {"\xEF\xBF\xBE", false},          // U+FFFE
      {"\xF4\x90\x80\x80", false},      // beyond U+10FFFF
      {"\xC0\xAF", false},              // `/` in two bytes
      {"\xE0\x80\xAF", false},          // `/` in three bytes
      {"\xF8\x88\x80\x80\x80", false},  // no UTF-8 lead
      {"\xFF", false},
      {"\x80", false},          // a continuation alone
      {"\xE4\xB8", false},      // cut short
      {"\xE4\x41\xAD", false},  // a continuation missing
  };
  for (const Case& c : kCases) {
    const std::string value = std::string("before") + c.bytes + "after";
    XmlDocument text;
    XmlDocument attribute;
    // loadRequestXML is the loader that checks the bytes themselves, in both text and attribute
    // values.
    EXPECT_EQ(text.loadRequestXML("<a>" + value + "</a>"), c.allowed) << value;
    EXPECT_EQ(attribute.loadRequestXML("<a v='" + value + "'/>"), c.allowed) << value;
    // Plain loadXML accepts every one of these byte sequences, so each refusal here comes from
    // loadRequestXML alone.
    EXPECT_TRUE(XmlDocument().loadXML("<a>" + value + "</a>")) << value;
    if (!c.allowed) {
      // A refused request leaves the text document empty.
      EXPECT_TRUE(text.isEmpty()) << value;
      continue;
    }
    // `\r\n` reads back as a single `\n` because line ends are normalised on reading. Every other
    // allowed sequence reads back byte for byte.
    EXPECT_EQ(text.documentElement().text(), c.bytes == std::string("\r\n") ? "before\nafter" : value);
  }
}

TEST(XmlDocumentTest, EmptyDocumentWritesNothingAndCreatesItsElement) {
  XmlDocument document;
  EXPECT_TRUE(document.isEmpty());
  EXPECT_EQ(document.xml(), "");
  // createDocumentElement returns the new root, so appendElement can be chained onto it.
  document.createDocumentElement("reply").appendElement("rs:data");
  EXPECT_EQ(document.xml(), "<reply><rs:data/></reply>");
  // A second root is refused with error 5 while one already exists.
  EXPECT_EQ(errorNumberOf([&] { document.createDocumentElement("other"); }), 5);
  // clear returns the document to the empty state, in which xml() gives the empty string.
  document.clear();
  EXPECT_TRUE(document.isEmpty());
  EXPECT_EQ(document.xml(), "");
}

// ---- escaping ----

struct HostileValue {
  const char* value;
  // The only false entry is `"cr\r\nlf"`: written raw in text and reread through loadXML, its CR
  // comes back as a line end.
  bool textKeepsIt;  // a carriage return in text is read back as a line end, as XML demands
};

// Values full of markup characters, quotes, blanks, `]]>`, already-escaped text and non-ASCII
// text. They are shared by the escaping tests and by WrittenMarkupReadsBackAsItWasWritten, which
// matches them to the selected elements by index.
const HostileValue kHostileValues[] = {
    {"", true},
    {"R&D", true},
    {"<tag attr='x'>", true},
    {"x > y", true},
    {"it's", true},
    {"say \"hi\"", true},
    {"both ' and \"", true},
    {"line1\nline2", true},
    {"tab\there", true},
    {"  padded  ", true},
    {"cr\r\nlf", false},
    {"]]>", true},
    {"&amp; already escaped &#65;", true},
    {"单据编号 前缀", true},
    {"' \" < > & \n \t 中", true},
};

// Each value is written as an attribute, the output is reloaded with loadXML, and the attribute
// must equal the raw value. The CR case is included here, so attribute values keep it.
TEST(XmlDocumentTest, AttributeValuesRoundTripWhateverTheyHold) {
  for (const HostileValue& hostile : kHostileValues) {
    XmlDocument document;
    document.createDocumentElement("a").setAttribute("v", hostile.value);
    const XmlDocument reread = loaded(document.xml());
    EXPECT_EQ(reread.documentElement().attribute("v"), hostile.value) << document.xml();
  }
}

TEST(XmlDocumentTest, TextRoundTripsWhateverItHolds) {
  for (const HostileValue& hostile : kHostileValues) {
    // The CR case is skipped for text because it would come back normalised.
    if (!hostile.textKeepsIt) continue;
    XmlDocument document;
    // The text goes into a child `b`; reading the root's text still returns it because text()
    // joins the text of descendants.
    document.createDocumentElement("a").appendElement("b").setText(hostile.value);
    const XmlDocument reread = loaded(document.xml());
    EXPECT_EQ(reread.documentElement().text(), hostile.value) << document.xml();
  }
}

TEST(XmlDocumentTest, WrittenMarkupEscapesMarkupCharactersAndKeepsUtf8) {
  XmlDocument document;
  XmlNode element = document.createDocumentElement("单据");
  element.setAttribute("前缀", "a'b\"c\nd\te<&>");
  element.setText("x<y & '中'>");
  // In the attribute, `"` becomes `&quot;`, a newline `&#10;`, a tab `&#09;`, and `<` and `&` are
  // escaped while `>` and `'` stay as they are. In the text, `<`, `&` and `>` are escaped and
  // quotes stay.
  EXPECT_EQ(document.xml(), "<单据 前缀=\"a'b&quot;c&#10;d&#09;e&lt;&amp;>\">x&lt;y &amp; '中'&gt;</单据>");
  // With no declaration, the root's markup is the whole document's markup.
  EXPECT_EQ(element.xml(), document.xml());
}

// The markup pugixml's own writer gives the text loaded as loadXML loads it: the markup written
// before this layer wrote its own, which must not change by a byte.
std::string pugixmlMarkup(std::string_view text) {
  // The load uses parse_default plus parse_declaration, so a declaration is kept as loadXML keeps
  // it. format_no_declaration only stops save from adding a declaration of its own; a parsed
  // declaration is still written.
  pugi::xml_document document;
  EXPECT_TRUE(document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration,
                                   pugi::encoding_utf8))
      << text;
  std::ostringstream markup;
  document.save(markup, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return markup.str();
}

// Every byte from 1 to 255 once, as markup: the ones markup cannot hold as they are as references,
// but for the control characters that no reference may name, which the parser takes as they are.
std::string everyByte() {
  std::string text;
  // 255 bytes in all, starting at 1. Tab, LF, CR, `&`, `<` and `"` go in as decimal references,
  // since the attribute is double-quoted. Every other byte is written raw, including control
  // characters and bytes 0x80 to 0xFF.
  for (int c = 1; c < 256; ++c) {
    if (c == '\t' || c == '\n' || c == '\r' || c == '&' || c == '<' || c == '"') {
      text += "&#" + std::to_string(c) + ";";
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

TEST(XmlDocumentTest, MarkupIsWrittenByteForByteAsPugixmlWritesIt) {
  const std::string bytes = everyByte();
  const std::string kTexts[] = {
      "<a v=\"" + bytes + "\">" + bytes + "</a>",
      "<?xml version='1.0' encoding='utf-8'?><req><func name='x' goon=''><in/><out>text<b>1</b> "
      "<c/></out></func></req>",
      "<a><![CDATA[<x> & ]]]]><![CDATA[>]]><![CDATA[]]>tail<b> <c>  </c></b></a>",
      "<单据 前缀='编号'><rs:data><z:row P='1' Q=''/></rs:data></单据>",
  };
  for (const std::string& text : kTexts) {
    const XmlDocument document = loaded(text);
    EXPECT_EQ(document.xml(), pugixmlMarkup(text)) << text;
    pugi::xml_document expected;
    // This load omits parse_declaration because only elements are compared below.
    expected.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    const pugi::xpath_node_set expectedElements = expected.select_nodes("//*");
    const std::vector<XmlNode> elements = document.selectNodes("//*");
    // ASSERT stops the test here, so the index loop never reads past the shorter list.
    ASSERT_EQ(elements.size(), expectedElements.size()) << text;
    for (std::size_t index = 0; index < elements.size(); ++index) {
      std::ostringstream markup;
      expectedElements[index].node().print(markup, "", pugi::format_raw, pugi::encoding_utf8);
      EXPECT_EQ(elements[index].xml(), markup.str()) << text;
    }
  }
}

// XmlMarkup writes an attribute as a leading space, the name, `=` and a double-quoted escaped
// value. Text keeps quotes and tab, LF and CR as they are but escapes `<`, `&` and `>`. Control
// characters become two-digit references in both, and the value is cut at an embedded NUL.
TEST(XmlMarkupTest, EscapesValuesAndTextAsDocumentsWriteThem) {
  struct Case {
    std::string value;
    const char* attribute;
    const char* text;
  };
  const Case kCases[] = {
      {"", " v=\"\"", ""},
      {"plain 中文", " v=\"plain 中文\"", "plain 中文"},
      {"a\"b'c", " v=\"a&quot;b'c\"", "a\"b'c"},
      {"<&>", " v=\"&lt;&amp;>\"", "&lt;&amp;&gt;"},
      {"\t\n\r", " v=\"&#09;&#10;&#13;\"", "\t\n\r"},
      {"\x01\x1f ", " v=\"&#01;&#31; \"", "&#01;&#31; "},
      {std::string("a\0b", 3), " v=\"a\"", "a"},
  };
  for (const Case& c : kCases) {
    XmlMarkup attribute;
    attribute.appendAttribute("v", c.value);
    EXPECT_EQ(attribute.take(), c.attribute) << c.value;
    XmlMarkup text;
    text.appendText(c.value);
    EXPECT_EQ(text.take(), c.text) << c.value;
  }
}

// 3000 pieces are appended as plain text of length piece % 97, from 0 to 96, each followed by an
// attribute. Every seventh piece, 429 in all, also appends a held string of up to 599 letters. The
// test then checks that take returns everything in order and starts afresh.
TEST(XmlMarkupTest, KeepsLongMarkupWholeAndInOrder) {
  XmlMarkup markup;
  std::string expected;
  std::vector<std::string> held;
  // Reserving 3000 means emplace_back never reallocates, so each string passed to appendHeld stays
  // at its address until take().
  held.reserve(3000);
  for (int piece = 0; piece < 3000; ++piece) {
    const std::string text(static_cast<std::size_t>(piece % 97), static_cast<char>('a' + piece % 26));
    markup.append(text);
    markup.appendAttribute("n", std::to_string(piece));
    expected += text + " n=\"" + std::to_string(piece) + "\"";
    if (piece % 7 == 0) {
      held.emplace_back(static_cast<std::size_t>(piece % 600), static_cast<char>('A' + piece % 26));
      markup.appendHeld(held.back());
      expected += held.back();
    }
  }
  // 100000 characters that need no escaping go through appendText in one call.
  const std::string large(100000, 'x');
  markup.appendText(large);
  expected += large;
  EXPECT_EQ(markup.take(), expected);
  // take leaves the markup empty, and appending afterwards starts a new text.
  EXPECT_EQ(markup.take(), "");
  markup.append("<a/>");
  EXPECT_EQ(markup.take(), "<a/>");
}

// Written out piece by piece, a document's text is the one xml() gives: its declaration, markup
// kept as text (held, shared or not), markup in many blocks, and the last piece included.
TEST(XmlDocumentTest, WritesTheTextXmlGives) {
  // Each long value needs far more than one block of output, so write has to join many pieces.
  const std::string longValue(100000, 'v');
  const std::string longKept = "<kept>" + std::string(3000, 'k') + "</kept>";
  XmlDocument host = loaded(kHost);
  std::vector<XmlDocument> documents;
  // The six documents are: empty; loaded with a declaration; edited after loading with a long
  // attribute; written beside the host in two parts; and a host with adopted written markup
  // followed by an element.
  documents.emplace_back();
  documents.push_back(loaded("<?xml version='1.0' encoding='UTF-8'?><a b='&lt;'>t</a>"));
  documents.push_back(loaded("<a/>"));
  documents.back().documentElement().setAttribute("long", longValue);
  documents.back().documentElement().appendElement("after").setText("x&y");
  documents.push_back(XmlDocument::besideOf(host));
  // The shared start holds 500 `s` characters, and the rest closes the tree.
  documents.back().loadWrittenXML(std::make_shared<const std::string>("<r><s>" + std::string(500, 's') + "</s>"),
                                  "<z/></r>");
  documents.push_back(loaded(kHost));
  XmlDocument kept;
  // `kept` holds written markup as text; adopting it puts that text under `out`.
  kept.loadWrittenXML(longKept);
  documents.back().selectSingleNode("req/func/out").adoptElementOf(kept);
  // The appended element follows the kept text, so the last piece written is markup built after
  // adoption.
  documents.back().documentElement().appendElement("tail");
  for (const XmlDocument& document : documents) {
    std::ostringstream out;
    document.write(out);
    EXPECT_EQ(out.str(), document.xml());
  }
  std::ostringstream out;
  documents[1].write(out);
  // The declaration is written with double quotes and keeps the encoding name's case as loaded.
  EXPECT_EQ(out.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"&lt;\">t</a>");
}

// Markup written by this program reads back as the nodes it was written from, line ends and
// blanks as they were, alone or beside a host.
TEST(XmlDocumentTest, WrittenMarkupReadsBackAsItWasWritten) {
  // The same check runs for a standalone reader and for one built beside a host.
  for (const bool beside : {false, true}) {
    XmlDocument host = loaded(kHost);
    XmlDocument written;
    XmlNode root = written.createDocumentElement("a");
    for (const HostileValue& hostile : kHostileValues) {
      XmlNode value = root.appendElement("v");
      value.setAttribute("v", hostile.value);
      // Each hostile value goes in both as an attribute and as text, in one `v` element per value.
      value.setText(hostile.value);
    }
    XmlDocument read = beside ? XmlDocument::besideOf(host) : XmlDocument();
    // The markup is kept as written text, so xml() returns it unchanged before any node is read.
    read.loadWrittenXML(written.xml());
    EXPECT_EQ(read.xml(), written.xml());
    const std::vector<XmlNode> values = read.selectNodes("a/v");
    ASSERT_EQ(values.size(), std::size(kHostileValues));
    for (std::size_t index = 0; index < values.size(); ++index) {
      EXPECT_EQ(values[index].attribute("v"), kHostileValues[index].value);
      // Unlike rereading through loadXML, the `"cr\r\nlf"` text is expected back here with its CR
      // intact.
      EXPECT_EQ(values[index].text(), kHostileValues[index].value);
    }
    // Building and reading the beside document must not touch the host's text.
    EXPECT_EQ(host.xml(), loaded(kHost).xml());
  }
}

// Kept as text, such markup is refused when its nodes are read.
TEST(XmlDocumentTest, WrittenMarkupThatDoesNotReadIsRefused) {
  // Each markup fails to read: empty, unclosed, an unterminated tag, bare text, and an end tag
  // alone.
  for (const char* markup : {"", "<a>", "<a b='1'", "text", "</a>"}) {
    for (const bool beside : {false, true}) {
      XmlDocument host = loaded(kHost);
      XmlDocument read = beside ? XmlDocument::besideOf(host) : XmlDocument();
      // Loading `<old/>` first shows that later markup replaces it rather than adding to it.
      read.loadWrittenXML("<old/>");
      read.loadWrittenXML(markup);
      // loadWrittenXML reports nothing itself; the failure comes at the first read, as error 5,
      // and leaves the document empty.
      EXPECT_EQ(errorNumberOf([&] { read.documentElement(); }), 5) << markup;
      EXPECT_TRUE(read.isEmpty()) << markup;
      EXPECT_EQ(host.xml(), loaded(kHost).xml()) << markup;
    }
  }
}

TEST(XmlDocumentTest, NamesThatCannotBeWrittenAreRefused) {
  // Names that are empty, hold a blank or markup characters, or start with a digit or `-`.
  static const char* const kBadNames[] = {"", "a b", "1a", "-a", "a<b", "a\"", "a=b", "a/b", "a&b"};
  XmlDocument document;
  XmlNode root = document.createDocumentElement("root");
  for (const char* name : kBadNames) {
    EXPECT_EQ(errorNumberOf([&] { root.appendElement(name); }), 5) << name;
    EXPECT_EQ(errorNumberOf([&] { root.setAttribute(name, "x"); }), 5) << name;
    EXPECT_EQ(errorNumberOf([&] { root.appendAttribute(name, "x"); }), 5) << name;
  }
  // Every refusal leaves the document exactly as it was.
  EXPECT_EQ(document.xml(), "<root/>");
}

// The names are std::string values built at run time, including one with an embedded NUL, and each
// must be checked over its full length.
TEST(XmlDocumentTest, NamesMadeAtRunTimeAreCheckedWhole) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case kCases[] = {
      {"单据编号", true},
      {"c12_", true},
      {"rs:name", true},
      {"", false},
      {"1a", false},
      {"a b", false},
      {std::string("a\0b", 3), false},
      {"a\tb", false},
  };
  for (const Case& c : kCases) {
    XmlDocument document;
    XmlNode root = document.createDocumentElement("root");
    EXPECT_EQ(errorNumberOf([&] { root.appendAttribute(c.name, "1"); }), c.valid ? 0 : 5) << c.name;
    EXPECT_EQ(errorNumberOf([&] { root.appendElement(c.name); }), c.valid ? 0 : 5) << c.name;
    // A valid name ends up both as an attribute of root and as an element below it. A refused one
    // leaves `<root/>`.
    EXPECT_EQ(document.xml(), c.valid ? "<root " + c.name + "=\"1\"><" + c.name + "/></root>" : "<root/>") << c.name;
  }
}

// Markup given in two parts is kept as the one text they make, its start shared, not copied.
TEST(XmlDocumentTest, WrittenMarkupInTwoPartsIsKeptAsOneText) {
  struct Case {
    const char* start;
    const char* rest;
  };
  // The split falls mid-document, at the very start (empty start) and at the very end (empty
  // rest).
  static const Case kCases[] = {
      {"<a><s n=\"1\"/>", "<r>&amp;</r></a>"},
      {"", "<a><s n=\"1\"/><r>&amp;</r></a>"},
      {"<a><s n=\"1\"/><r>&amp;</r></a>", ""},
  };
  for (const Case& c : kCases) {
    const std::string whole = std::string(c.start) + c.rest;
    const auto start = std::make_shared<const std::string>(c.start);
    XmlDocument host = loaded(kHost);
    XmlDocument beside = XmlDocument::besideOf(host);
    XmlDocument alone;
    beside.loadWrittenXML(start, c.rest);
    alone.loadWrittenXML(start, c.rest);
    for (const XmlDocument* document : {&beside, &alone}) {
      // Written markup is compared before and after a node read; the read decodes `&amp;` to `&`
      // without changing the kept text.
      EXPECT_EQ(document->xml(), whole);
      EXPECT_EQ(document->selectSingleNode("a/r").text(), "&") << whole;
      EXPECT_EQ(document->xml(), whole);
    }
    EXPECT_EQ(*start, c.start);
    EXPECT_EQ(host.xml(), loaded(kHost).xml());
  }
}

// ---- element handles ----

TEST(XmlNodeTest, AttributesKeepTheirOrderAndCanBeChanged) {
  XmlDocument document = loaded("<z:row P='1' strName='a' 前缀='X'/>");
  XmlNode row = document.documentElement();
  EXPECT_EQ(row.name(), "z:row");
  EXPECT_EQ(row.attribute("strName"), "a");
  // attribute returns "" for a missing name, while findAttribute tells missing (nullopt) apart
  // from an empty value.
  EXPECT_EQ(row.attribute("missing"), "");
  EXPECT_EQ(row.findAttribute("前缀"), std::optional<std::string>("X"));
  EXPECT_EQ(row.findAttribute("missing"), std::nullopt);
  EXPECT_TRUE(row.hasAttribute("P"));
  // Attribute lookup is case-sensitive.
  EXPECT_FALSE(row.hasAttribute("p"));

  row.setAttribute("strName", "b");  // an existing attribute keeps its place
  // A new name passed to setAttribute is placed last, even with an empty value.
  row.setAttribute("empty", "");
  using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;
  EXPECT_EQ(row.attributes(), (Attributes{{"P", "1"}, {"strName", "b"}, {"前缀", "X"}, {"empty", ""}}));
  EXPECT_TRUE(row.hasAttribute("empty"));

  row.appendAttribute("new", "a&b");  // added last, without looking for one of its name
  EXPECT_EQ(row.attributes().back(), (std::pair<std::string_view, std::string_view>{"new", "a&b"}));
  // The `&` in the appended value is escaped on writing.
  EXPECT_EQ(row.xml(), "<z:row P=\"1\" strName=\"b\" 前缀=\"X\" empty=\"\" new=\"a&amp;b\"/>");
}

TEST(XmlNodeTest, TextJoinsDescendantsAndSetTextReplacesChildren) {
  XmlDocument document = loaded("<a>x<b>y<c>z</c></b><![CDATA[<w>]]><d/>v</a>");
  XmlNode root = document.documentElement();
  // text() joins text and CDATA from every descendant in document order.
  EXPECT_EQ(root.text(), "xyz<w>v");
  EXPECT_EQ(root.child("b").text(), "yz");
  EXPECT_EQ(root.child("d").text(), "");

  // setText on `b` replaces its text and its `c` child with a single text node.
  root.child("b").setText("new");
  EXPECT_EQ(document.xml(), "<a>x<b>new</b><![CDATA[<w>]]><d/>v</a>");
  root.setText("");
  // Setting empty text leaves no children, so the root is written self-closing.
  EXPECT_EQ(document.xml(), "<a/>");
}

TEST(XmlNodeTest, NavigationSeesElementsOnly) {
  XmlDocument document = loaded("<a>text<b n='1'/>more<c/><b n='2'/></a>");
  XmlNode root = document.documentElement();
  // The root's parent is reported null, not the document.
  EXPECT_TRUE(root.parent().isNull());
  EXPECT_EQ(root.firstChild().attribute("n"), "1");
  EXPECT_EQ(root.child("b").attribute("n"), "1");
  EXPECT_TRUE(root.child("missing").isNull());
  // The text nodes `text` and `more` are skipped; only elements are listed.
  EXPECT_EQ(markupOf(root.children()), (std::vector<std::string>{"<b n=\"1\"/>", "<c/>", "<b n=\"2\"/>"}));
  // Handles compare equal when they name the same element.
  EXPECT_EQ(root.child("c").parent(), root);
  EXPECT_TRUE(root.child("c").firstChild().isNull());
  EXPECT_TRUE(root.child("c").children().empty());
  EXPECT_EQ(root.lastChild().attribute("n"), "2");
  EXPECT_EQ(root.lastChild().previousSibling(), root.child("c"));
  EXPECT_TRUE(root.firstChild().previousSibling().isNull());
  EXPECT_TRUE(root.previousSibling().isNull());
  EXPECT_TRUE(root.child("c").lastChild().isNull());
}

TEST(XmlNodeTest, EveryOperationOnANullNodeRaisesObjectMissing) {
  XmlDocument document = loaded("<a><b/></a>");
  XmlNode other = document.documentElement().child("b");
  // `other` is a real element, so appendChild fails only because its target is null.
  const std::function<void(XmlNode)> kOperations[] = {
      [](XmlNode n) { n.name(); },
      [](XmlNode n) { n.attribute("x"); },
      [](XmlNode n) { n.setAttribute("x", "1"); },
      [](XmlNode n) { n.attributes(); },
      [](XmlNode n) { n.text(); },
      [](XmlNode n) { n.setText("x"); },
      [](XmlNode n) { n.parent(); },
      [](XmlNode n) { n.children(); },
      [](XmlNode n) { n.lastChild(); },
      [](XmlNode n) { n.previousSibling(); },
      [](XmlNode n) { n.appendElement("x"); },
      [&](XmlNode n) { n.appendChild(other); },
      [](XmlNode n) { n.selectNodes("x"); },
      [](XmlNode n) { n.selectSingleNode("x"); },
      [](XmlNode n) { n.xml(); },
  };
  for (const auto& operation : kOperations) {
    // Each operation is given a default XmlNode, which is null.
    EXPECT_EQ(errorNumberOf([&] { operation(XmlNode()); }), errnum::kObjectMissing);
  }
  // A null argument to appendChild is refused with the same error.
  EXPECT_EQ(errorNumberOf([&] { document.documentElement().appendChild(XmlNode()); }), errnum::kObjectMissing);
}

// ---- moving and copying ----

TEST(XmlNodeTest, AppendingFromAnotherDocumentCopiesAndLeavesTheSource) {
  XmlDocument target = loaded("<reply><out/></reply>");
  XmlDocument source = loaded("<error><id>9000</id><text>R&amp;D</text></error>");
  // appendChild returns the copy inside `target`, not the source element.
  XmlNode appended = target.documentElement().child("out").appendChild(source.documentElement());
  EXPECT_EQ(target.xml(), "<reply><out><error><id>9000</id><text>R&amp;D</text></error></out></reply>");
  EXPECT_EQ(source.xml(), "<error><id>9000</id><text>R&amp;D</text></error>");
  EXPECT_EQ(appended.parent(), target.documentElement().child("out"));

  // The copy is independent of its source.
  source.documentElement().child("id").setText("1");
  EXPECT_EQ(appended.child("id").text(), "9000");
}

TEST(XmlNodeTest, AppendingWithinTheDocumentMoves) {
  XmlDocument document = loaded("<a><b><x/></b><c/></a>");
  XmlNode root = document.documentElement();
  XmlNode x = root.child("b").child("x");
  // Within one document, appendChild moves the node and returns the same handle.
  EXPECT_EQ(root.child("c").appendChild(x), x);
  EXPECT_EQ(document.xml(), "<a><b/><c><x/></c></a>");
}

TEST(XmlNodeTest, RemovingAChildLeavesItsSiblings) {
  XmlDocument document = loaded("<r><a/><b><x/></b><c/></r>");
  XmlNode root = document.documentElement();
  // The removed child takes its subtree with it.
  root.removeChild(root.child("b"));
  EXPECT_EQ(document.xml(), "<r><a/><c/></r>");
}

TEST(XmlNodeTest, MisplacedNodesAreRefusedWithoutChangingTheDocument) {
  XmlDocument document = loaded("<r><a><b/></a><c/></r>");
  XmlNode root = document.documentElement();
  XmlNode a = root.child("a");
  XmlNode b = a.child("b");
  // The refused cases are: appending an ancestor into its descendant, appending the root,
  // appending a node into itself, and removing an element that is a grandchild rather than a
  // child.
  const std::function<void()> kMisplaced[] = {
      [&] { b.appendChild(a); },
      [&] { b.appendChild(root); },
      [&] { a.appendChild(a); },
      [&] { root.removeChild(b); },
  };
  for (const auto& misplaced : kMisplaced) {
    EXPECT_EQ(errorNumberOf(misplaced), 5);
    EXPECT_EQ(document.xml(), "<r><a><b/></a><c/></r>");
  }
}

// ---- XPath ----

constexpr const char* kRequest =
    "<req>"
    "<func name='get' goon='1'><in><xml>"
    "<head><z:row cID='100' 单据编号='A-1'/></head>"
    "<rs:data><z:row P='1' cID='101'/><z:row P='2' cID='102'>t</z:row></rs:data>"
    "</xml></in><out/></func>"
    "<func name='save'><in><id>7</id></in></func>"
    "<单据 前缀='X'><明细 行='1'/><明细 行='2'/></单据>"
    "</req>";

// Prefixed names match as literal text with no namespace lookup, so `rs:data/row`, `data/z:row`
// and upper-case names find nothing. Only elements are ever returned.
TEST(XmlXPathTest, SelectionsFromTheDocumentMatchNamesAsWritten) {
  struct Case {
    const char* xpath;
    std::vector<std::string> selected;
  };
  static const Case kCases[] = {
      {"//rs:data/z:row", {"<z:row P=\"1\" cID=\"101\"/>", "<z:row P=\"2\" cID=\"102\">t</z:row>"}},
      {"req/func/in/xml/rs:data/z:row[@P='2']", {"<z:row P=\"2\" cID=\"102\">t</z:row>"}},
      {"//z:row[@cID='101']", {"<z:row P=\"1\" cID=\"101\"/>"}},
      {"//z:row[@单据编号]", {"<z:row cID=\"100\" 单据编号=\"A-1\"/>"}},
      {"//单据[@前缀='X']/明细[@行='2']", {"<明细 行=\"2\"/>"}},
      {"//func[@name='save']/in/id", {"<id>7</id>"}},
      {"//func[2]/in/*", {"<id>7</id>"}},
      {"//z:row[@cID='999']", {}},
      {"//rs:data/row", {}},
      {"//data/z:row", {}},
      {"//Z:ROW", {}},
      {"//z:row/@cID", {}},    // attributes are not elements
      {"//z:row/text()", {}},  // nor is text
  };
  const XmlDocument document = loaded(kRequest);
  for (const Case& c : kCases) {
    EXPECT_EQ(markupOf(document.selectNodes(c.xpath)), c.selected) << c.xpath;
    // selectSingleNode gives the first match in document order, or a null node when there is none.
    const XmlNode first = document.selectSingleNode(c.xpath);
    if (c.selected.empty()) {
      EXPECT_TRUE(first.isNull()) << c.xpath;
    } else {
      EXPECT_EQ(first.xml(), c.selected.front()) << c.xpath;
    }
  }
}

// Relative paths start at the `get` func. `..` reaches the root, and from there the `save` func's
// children.
TEST(XmlXPathTest, SelectionsFromAnElementAreRelativeToIt) {
  struct Case {
    const char* xpath;
    std::vector<std::string> selected;
  };
  static const Case kCases[] = {
      {"in/xml/head/z:row", {"<z:row cID=\"100\" 单据编号=\"A-1\"/>"}},
      {"in/xml/rs:data/z:row[last()]", {"<z:row P=\"2\" cID=\"102\">t</z:row>"}},
      {"out", {"<out/>"}},
      {"in/id", {}},  // belongs to the other func
      {"../func[@name='save']/in/id", {"<id>7</id>"}},
  };
  const XmlDocument document = loaded(kRequest);
  const XmlNode func = document.selectSingleNode("//func[@name='get']");
  ASSERT_FALSE(func.isNull());
  for (const Case& c : kCases) {
    EXPECT_EQ(markupOf(func.selectNodes(c.xpath)), c.selected) << c.xpath;
  }
  // `..` from a func selects the root element.
  EXPECT_EQ(func.selectSingleNode(".."), document.documentElement());
}

TEST(XmlXPathTest, SelectedNodesCanBeEditedInPlace) {
  XmlDocument document = loaded(kRequest);
  // Selected handles point into the document, so these edits are visible to later selections.
  for (XmlNode row : document.selectNodes("//rs:data/z:row")) row.setAttribute("checked", "1");
  XmlNode out = document.selectSingleNode("//func[@name='get']/out");
  out.appendElement("z:row").setAttribute("ok", "1");
  EXPECT_EQ(document.selectNodes("//z:row[@checked='1']").size(), 2U);
  EXPECT_EQ(document.selectSingleNode("//out/z:row").attribute("ok"), "1");
}

TEST(XmlXPathTest, MalformedXPathRaisesTypeMismatch) {
  // The list holds syntax errors, empty steps and prefixes, and an expression that yields a number
  // rather than nodes.
  static const char* const kMalformed[] = {
      "",    "//[", "z:row[", "//z:row[@cID='1'", "///", "count(//z:row)", "//z:row]", "@",
      "in/", ":in", "in:",    "z:row:x"};
  const XmlDocument document = loaded(kRequest);
  for (const char* xpath : kMalformed) {
    try {
      document.selectNodes(xpath);
      // Reached only when no error was raised.
      ADD_FAILURE() << "no error for " << xpath;
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), errnum::kTypeMismatch) << xpath;
      // The description must quote the XPath that failed.
      EXPECT_NE(error.description().find(xpath), std::string::npos) << error.description();
    }
    // Selecting from an element refuses the same paths.
    EXPECT_EQ(errorNumberOf([&] { document.documentElement().selectSingleNode(xpath); }), errnum::kTypeMismatch)
        << xpath;
  }
}

// ---- documents built beside another one ----

// The reply a func builds, in `reply`: an element tree with names the host uses as well.
void buildReply(XmlDocument& reply) {
  // Its `x` element and `z:row` share names with elements in the host, so a selection that strayed
  // into the other tree would show.
  XmlNode root = reply.createDocumentElement("reply");
  root.appendElement("x").setAttribute("id", "reply");
  XmlNode row = root.appendElement("rs:data").appendElement("z:row");
  row.appendAttribute("P", "1");
  // The attribute name is passed as std::string, so this call uses the run-time-name overload.
  row.appendAttribute(std::string("单据编号"), "A-1");
}

constexpr const char* kReplyText =
    "<reply><x id=\"reply\"/><rs:data><z:row P=\"1\" 单据编号=\"A-1\"/></rs:data></reply>";

// The beside and standalone replies must select the same results for every path.
TEST(XmlBesideTest, SelectionsKeepToTheOwnTreeAsInADocumentOfItsOwn) {
  XmlDocument host = loaded(kHost);
  XmlDocument beside = XmlDocument::besideOf(host);
  buildReply(beside);
  XmlDocument alone;
  buildReply(alone);
  struct Case {
    const char* xpath;
    std::vector<std::string> selected;
  };
  static const Case kCases[] = {
      {"//x", {"<x id=\"reply\"/>"}},
      {"/reply/x", {"<x id=\"reply\"/>"}},
      {"reply/rs:data/z:row", {"<z:row P=\"1\" 单据编号=\"A-1\"/>"}},
      {"/*", {kReplyText}},
      {"//keep", {}},
      {"/req", {}},
      {"//x[@id='in']", {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(markupOf(beside.selectNodes(c.xpath)), c.selected) << c.xpath;
    EXPECT_EQ(markupOf(alone.selectNodes(c.xpath)), c.selected) << c.xpath;
    // Absolute paths are also run from the inner `rs:data` element.
    if (c.xpath[0] == '/') {  // an absolute path reads the same from any element of the tree
      EXPECT_EQ(markupOf(beside.documentElement().child("rs:data").selectNodes(c.xpath)), c.selected) << c.xpath;
    }
  }
  // The host's selections do not see the reply either.
  EXPECT_EQ(markupOf(host.selectNodes("//x")), std::vector<std::string>{"<x id=\"in\"/>"});
  // Even `//x` from a host element sees only the host's tree.
  EXPECT_EQ(markupOf(host.selectSingleNode("//func").selectNodes("//x")), std::vector<std::string>{"<x id=\"in\"/>"});
  EXPECT_EQ(host.documentElement().name(), "req");
}

TEST(XmlBesideTest, TheDocumentAndItsHostKeepTheirOwnText) {
  XmlDocument host = loaded(kHost);
  XmlDocument beside = XmlDocument::besideOf(host);
  EXPECT_TRUE(beside.isEmpty());
  EXPECT_EQ(beside.xml(), "");
  // An empty beside document selects nothing but still rejects malformed XPath.
  EXPECT_TRUE(beside.selectNodes("//*").empty());
  EXPECT_EQ(errorNumberOf([&] { beside.selectNodes("//["); }), errnum::kTypeMismatch);
  buildReply(beside);
  EXPECT_EQ(beside.xml(), kReplyText);
  // The beside root reports no parent, as a standalone root does.
  EXPECT_TRUE(beside.documentElement().parent().isNull());
  EXPECT_EQ(errorNumberOf([&] { beside.createDocumentElement("other"); }), 5);
  EXPECT_EQ(host.xml(), loaded(kHost).xml());
}

TEST(XmlBesideTest, NodesBetweenTheTreesAreCopiedAndWithinOneMoved) {
  XmlDocument host = loaded(kHost);
  XmlDocument beside = XmlDocument::besideOf(host);
  buildReply(beside);
  XmlNode reply = beside.documentElement();
  // A node taken from the host is copied: the handle differs and the host keeps its text.
  const XmlNode copied = reply.appendChild(host.selectSingleNode("//in"));
  EXPECT_NE(copied, host.selectSingleNode("//in"));
  EXPECT_EQ(host.xml(), loaded(kHost).xml());
  // Within the beside tree, the `x` element is moved, not copied.
  reply.child("rs:data").appendChild(reply.child("x"));
  EXPECT_EQ(
      beside.xml(),
      "<reply><rs:data><z:row P=\"1\" 单据编号=\"A-1\"/><x id=\"reply\"/></rs:data><in><x id=\"in\"/></in></reply>");
  // Appending from the beside document into the host leaves the beside text unchanged, so the node
  // is copied, not moved.
  host.selectSingleNode("//out").appendChild(reply.child("in"));
  EXPECT_EQ(
      beside.xml(),
      "<reply><rs:data><z:row P=\"1\" 单据编号=\"A-1\"/><x id=\"reply\"/></rs:data><in><x id=\"in\"/></in></reply>");
}

TEST(XmlBesideTest, LoadingBesideReadsAsLoadingAlone) {
  struct Case {
    const char* text;
    // An empty expected string marks a load that must be refused.
    const char* xml;  // empty: refused
  };
  static const Case kCases[] = {
      {"<?xml version='1.0'?><reply a='1'/>", "<?xml version=\"1.0\"?><reply a=\"1\"/>"},
      {"<reply>R&amp;D&#65;</reply>", "<reply>R&amp;DA</reply>"},
      {"  <reply><x/></reply>\n", "<reply><x/></reply>"},
      {"<reply>R&D</reply>", ""},
      {"<reply a='<'/>", ""},
      {"<a/><b/>", ""},
      {"<a/>text", ""},
      {"<a><b></a>", ""},
      {"", ""},
  };
  for (const Case& c : kCases) {
    XmlDocument host = loaded(kHost);
    XmlDocument beside = XmlDocument::besideOf(host);
    buildReply(beside);
    XmlDocument alone;
    // Loading replaces the tree buildReply made beside the host.
    EXPECT_EQ(beside.loadXML(c.text), *c.xml != '\0') << c.text;
    EXPECT_EQ(alone.loadXML(c.text), *c.xml != '\0') << c.text;
    EXPECT_EQ(beside.xml(), c.xml) << c.text;
    EXPECT_EQ(alone.xml(), c.xml) << c.text;
    EXPECT_EQ(host.xml(), loaded(kHost).xml()) << c.text;
    // buildReply's `x` must be gone, so the count depends only on the loaded text.
    EXPECT_EQ(beside.selectNodes("//x").size(),
              std::string_view(c.xml).find("<x/>") != std::string_view::npos ? 1U : 0U)
        << c.text;
  }
}

// Adopting gives the host the same text whichever way the reply was made, after the children `out`
// already has, and leaves the reply empty.
TEST(XmlBesideTest, AdoptingAppendsTheElementAndEmptiesTheReply) {
  // The reply goes after `<keep/>`. The declaration of the loaded case does not appear in the
  // host.
  const std::string adopted =
      "<req><func name=\"get\"><in><x id=\"in\"/></in><out><keep/>" + std::string(kReplyText) + "</out></func></req>";
  struct Case {
    const char* how;
    std::function<void(XmlDocument& host, XmlDocument& reply)> make;
    std::string hostText;
  };
  const Case kCases[] = {
      {"built beside",
       [](XmlDocument& host, XmlDocument& reply) {
         // The reply is replaced by a document built beside this host.
         reply = XmlDocument::besideOf(host);
         buildReply(reply);
       },
       adopted},
      {"built alone", [](XmlDocument&, XmlDocument& reply) { buildReply(reply); }, adopted},
      {"loaded beside",
       [](XmlDocument& host, XmlDocument& reply) {
         reply = XmlDocument::besideOf(host);
         EXPECT_TRUE(reply.loadXML(std::string("<?xml version='1.0'?>") + kReplyText));
       },
       adopted},
      {"written beside",
       [](XmlDocument& host, XmlDocument& reply) {
         reply = XmlDocument::besideOf(host);
         reply.loadWrittenXML(kReplyText);
       },
       adopted},
      {"cleared beside",
       [](XmlDocument& host, XmlDocument& reply) {
         reply = XmlDocument::besideOf(host);
         buildReply(reply);
         // Clearing leaves nothing to adopt, so the host keeps its original text.
         reply.clear();
       },
       loaded(kHost).xml()},
      {"left empty", [](XmlDocument& host, XmlDocument& reply) { reply = XmlDocument::besideOf(host); },
       loaded(kHost).xml()},
  };
  for (const Case& c : kCases) {
    XmlDocument host = loaded(kHost);
    XmlDocument reply;
    c.make(host, reply);
    // Recorded before adoption, because adopting empties the reply.
    const bool hadElement = !reply.isEmpty();
    host.selectSingleNode("//out").adoptElementOf(reply);
    EXPECT_TRUE(reply.isEmpty()) << c.how;
    EXPECT_EQ(host.xml(), c.hostText) << c.how;
    // An adopted reply adds its `x` to the host's; an empty one adds nothing.
    EXPECT_EQ(host.selectNodes("//x").size(), hadElement ? 2U : 1U) << c.how;
  }
}

TEST(XmlBesideTest, AMovedDocumentStaysBesideItsHost) {
  XmlDocument host = loaded(kHost);
  XmlDocument beside = XmlDocument::besideOf(host);
  buildReply(beside);
  // Move construction keeps the link to the host: selections still see only the moved document's
  // own tree, and adoption still works.
  XmlDocument moved = std::move(beside);
  EXPECT_EQ(moved.xml(), kReplyText);
  EXPECT_EQ(moved.selectNodes("//x").size(), 1U);
  host.selectSingleNode("//out").adoptElementOf(moved);
  EXPECT_TRUE(moved.isEmpty());
  EXPECT_EQ(host.selectNodes("//out/reply/x").size(), 1U);
}

// Written markup adopted into a host stays text until the host's nodes are read: written out as it
// is, and read by whatever reads the children it is among, through handles taken before too.
TEST(XmlBesideTest, AdoptedWrittenMarkupIsReadWhereItsNodesAreAskedFor) {
  const std::string adopted =
      "<req><func name=\"get\"><in><x id=\"in\"/></in><out><keep/>" + std::string(kReplyText) + "</out></func></req>";
  // Seven ways to read `out` or the host. Each must see exactly one adopted reply. The first
  // discounts `<keep/>`, and the text read counts 1 because the reply holds no text.
  const std::function<std::size_t(XmlNode out, XmlDocument & host)> kReads[] = {
      [](XmlNode out, XmlDocument&) { return out.children().size() - 1; },
      [](XmlNode out, XmlDocument&) { return out.child("reply").isNull() ? 0U : 1U; },
      [](XmlNode out, XmlDocument&) { return out.lastChild().name() == "reply" ? 1U : 0U; },
      [](XmlNode out, XmlDocument&) { return out.selectNodes("reply/rs:data/z:row").size(); },
      [](XmlNode out, XmlDocument&) { return out.text().empty() ? 1U : 0U; },
      [](XmlNode, XmlDocument& host) { return host.selectNodes("//z:row[@P='1']").size(); },
      [&adopted](XmlNode out, XmlDocument&) {
        // Copying `out` into another document must write the same markup that `out` has in a
        // freshly loaded adopted text.
        XmlDocument other = loaded("<other/>");
        other.documentElement().appendChild(out);
        EXPECT_EQ(other.xml(), "<other>" + loaded(adopted).selectSingleNode("//out").xml() + "</other>");
        return other.selectNodes("//z:row").size();
      },
  };
  for (std::size_t index = 0; index < std::size(kReads); ++index) {
    XmlDocument host = loaded(kHost);
    // The `out` handle is taken before adoption and must still reach the adopted nodes.
    XmlNode out = host.selectSingleNode("//out");
    XmlDocument reply = XmlDocument::besideOf(host);
    reply.loadWrittenXML(kReplyText);
    out.adoptElementOf(reply);
    EXPECT_EQ(host.xml(), adopted) << index;
    EXPECT_EQ(kReads[index](out, host), 1U) << index;
    // Reading the nodes leaves the host's written text unchanged.
    EXPECT_EQ(host.xml(), adopted) << index;
    EXPECT_EQ(host.selectNodes("//out/reply/x").size(), 1U) << index;
  }
}

// A request served so far: a reply adopted as written markup, and a second one being built beside.
struct ServedRequest {
  // The host nests elements that share the name `a` at several depths, beside two funcs and
  // non-ASCII elements.
  XmlDocument host = loaded(
      "<req><func name='get'><in><a><a><a n='1'/></a><a n='2'/></a><a><a n='3'/></a></in><out/></func>"
      "<func name='save'><in><a n='4'/></in></func><单据><明细 行='1'/><明细 行='2'/></单据></req>");
  // Members initialise in declaration order, so `host` exists before besideOf is given it.
  XmlDocument beside = XmlDocument::besideOf(host);

  ServedRequest() {
    XmlDocument reply = XmlDocument::besideOf(host);
    reply.loadWrittenXML(kReplyText);
    // The first func's `out` receives the reply as written markup, and `beside` then gets a tree
    // built element by element.
    host.documentElement().child("func").child("out").adoptElementOf(reply);
    buildReply(beside);
  }
};

// The selections of a document or an element.
struct Selector {
  // `every` returns all matches and `first` returns the first match or a null node.
  std::function<std::vector<XmlNode>(const std::string&)> every;
  std::function<XmlNode(const std::string&)> first;
};
Selector selectorOf(const XmlDocument& document) {
  // Captures the document by reference, so the document must outlive the Selector.
  return {[&document](const std::string& xpath) { return document.selectNodes(xpath); },
          [&document](const std::string& xpath) { return document.selectSingleNode(xpath); }};
}
Selector selectorOf(XmlNode element) {
  // Captures the element handle by value.
  return {[element](const std::string& xpath) { return element.selectNodes(xpath); },
          [element](const std::string& xpath) { return element.selectSingleNode(xpath); }};
}

// A path of child names alone is walked rather than compiled: it selects what the XPath engine
// selects for the same path after "./", where nested elements share a name, among markup kept as
// text (read only where the walk goes), and in a document built beside another.
TEST(XmlBesideTest, ChildPathsSelectWhatTheXPathEngineSelects) {
  // The contexts are: host, beside document, host root, the first func, and the beside root.
  const std::function<Selector(ServedRequest&)> kContexts[] = {
      [](ServedRequest& served) { return selectorOf(served.host); },
      [](ServedRequest& served) { return selectorOf(served.beside); },
      [](ServedRequest& served) { return selectorOf(served.host.documentElement()); },
      [](ServedRequest& served) { return selectorOf(served.host.documentElement().child("func")); },
      [](ServedRequest& served) { return selectorOf(served.beside.documentElement()); },
  };
  static const char* const kPaths[] = {
      "req",   "req/func",    "req/func/in/a/a", "func/in/a",     "in/a/a",    "a/a/a", "func/out/reply/x",
      "reply", "out/reply/x", "reply/rs:data",   "rs:data/z:row", "单据/明细", "x",     "req/missing/x",
  };
  for (const char* path : kPaths) {
    for (std::size_t index = 0; index < std::size(kContexts); ++index) {
      const std::string compiled = std::string("./") + path;
      // Each side gets its own fresh request, so a read made on one side cannot change what the
      // other side reads.
      ServedRequest walked;
      ServedRequest engine;
      EXPECT_EQ(markupOf(kContexts[index](walked).every(path)), markupOf(kContexts[index](engine).every(compiled)))
          << path << " " << index;
      // Both reads must leave the host's written text the same.
      EXPECT_EQ(walked.host.xml(), engine.host.xml()) << path << " " << index;
      ServedRequest walkedFirst;
      ServedRequest engineFirst;
      const XmlNode first = kContexts[index](walkedFirst).first(path);
      const XmlNode engineFirstNode = kContexts[index](engineFirst).first(compiled);
      // A null node is compared as "" because xml() on a null node raises.
      EXPECT_EQ(first.isNull() ? "" : first.xml(), engineFirstNode.isNull() ? "" : engineFirstNode.xml())
          << path << " " << index;
    }
  }
}

// The element before one is read from the markup kept among them, and the document elements of
// a host and of a document built beside it are not siblings.
TEST(XmlBesideTest, PreviousSiblingsAreReadFromKeptMarkup) {
  XmlDocument host = loaded(kHost);
  XmlDocument reply = XmlDocument::besideOf(host);
  reply.loadWrittenXML(kReplyText);
  XmlNode out = host.selectSingleNode("//out");
  out.adoptElementOf(reply);
  // The element appended after the adopted markup finds the reply as its previous sibling.
  EXPECT_EQ(out.appendElement("after").previousSibling().xml(), kReplyText);
  XmlDocument beside = XmlDocument::besideOf(host);
  buildReply(beside);
  // The beside root has no previous sibling, even though its host has a root.
  EXPECT_TRUE(beside.documentElement().previousSibling().isNull());
}

// Written markup copied into another document is that document's own: it is written and read
// there once the document it came from is gone, whatever became of the other copies.
TEST(XmlBesideTest, CopiedWrittenMarkupOutlivesItsSource) {
  XmlDocument other = loaded("<other/>");
  {
    XmlDocument host = loaded(kHost);
    XmlDocument reply = XmlDocument::besideOf(host);
    reply.loadWrittenXML(kReplyText);
    XmlNode out = host.selectSingleNode("//out");
    out.adoptElementOf(reply);
    XmlNode root = other.documentElement();
    // Each appendChild from the host copies `out` into `other`.
    root.appendChild(out);
    // The second copy is removed at once, leaving only the first.
    root.removeChild(root.appendChild(out));
    // Replacing `out`'s children in the host does not change the copy in `other`.
    out.setText("replaced");
    EXPECT_EQ(host.xml(), "<req><func name=\"get\"><in><x id=\"in\"/></in><out>replaced</out></func></req>");
  }
  const std::string copied = "<other><out><keep/>" + std::string(kReplyText) + "</out></other>";
  EXPECT_EQ(other.xml(), copied);
  // The copied markup is written, then read as nodes, then written again unchanged.
  EXPECT_EQ(other.selectNodes("//z:row").size(), 1U);
  EXPECT_EQ(other.xml(), copied);
}

}  // namespace
}  // namespace corvane

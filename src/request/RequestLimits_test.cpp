#include "request/RequestLimits.h"

#include <gtest/gtest.h>

#include "platform/xml/XmlDocument.h"

namespace corvane {
namespace {

std::vector<std::string> markupOf(const std::vector<XmlNode>& nodes) {
  std::vector<std::string> markup;
  for (const XmlNode& node : nodes) markup.push_back(node.xml());
  return markup;
}

// The funcs come in document order, as "//func" selects them, however they are nested in each
// other and in other elements.
TEST(RequestLimits, FuncsComeInDocumentOrder) {
  static const char* const kRequests[] = {
      "<req/>",
      "<req><func n='1'/><a/><func n='2'/></req>",
      "<func n='1'><func n='2'/><func n='3'/></func>",
      "<req><func n='1'><in><func n='2'><func n='3'/></func></in><func n='4'/></func><func n='5'/></req>",
      "<req><a><func n='1'/></a><func n='2'><b><func n='3'/></b></func><a><b><func n='4'/></b></a></req>",
      "<req><func n='1'><in/></func><x><func n='2'><func n='3'><func n='4'/></func></func></x><func n='5'/></req>",
  };
  for (const char* request : kRequests) {
    XmlDocument document;
    ASSERT_TRUE(document.loadXML(request)) << request;
    EXPECT_EQ(markupOf(funcsWithinLimits(document)), markupOf(document.selectNodes("//func"))) << request;
  }
  EXPECT_TRUE(funcsWithinLimits(XmlDocument()).empty());
}

}  // namespace
}  // namespace corvane

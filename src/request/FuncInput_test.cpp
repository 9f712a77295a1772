/*
 * Tests FuncInput against one fixed func document: present values, missing optional values that
 * read as empty or as no value, and missing required values that raise 91 with a description
 * chosen by the reader's setting.
 */
#include "request/FuncInput.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/com/RuntimeError.h"

namespace corvane {
namespace {

// The description every missing required value carries under Missing::RunTimeText.
constexpr const char* kRunTimeText = "Object variable or With block variable not set";

class FuncInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // in holds three children (type with text, the element empty, and row with a filled and a
    // blank attribute); bare holds an in without children, for the firstElement cases.
    ASSERT_TRUE(document_.loadXML(
        R"(<func name="f"><in><type>1</type><empty/><row rule="1,2" blank=""/></in><bare><in/></bare></func>)"));
  }

  XmlNode func() const { return document_.documentElement(); }

  XmlDocument document_;
};

TEST_F(FuncInputTest, ReadsWhatIsThere) {
  const FuncInput input(func());
  EXPECT_EQ(input.text("in/type"), "1");
  EXPECT_EQ(input.text("in/empty"), "");
  EXPECT_EQ(input.optionalText("in/type"), "1");
  EXPECT_EQ(input.firstElement("in").name(), "type");
  EXPECT_EQ(input.firstAt("in").node().text(), "1");
  EXPECT_EQ(input.at("in").element("row").attribute("rule"), "1,2");
  EXPECT_EQ(FuncInput(input.element("in/row")).attribute("rule"), "1,2");
  // An attribute that is present but blank reads as empty text, not as missing.
  EXPECT_EQ(FuncInput(input.element("in/row")).attribute("blank"), "");
}

TEST_F(FuncInputTest, MissingOptionalValuesReadAsEmptyText) {
  EXPECT_EQ(FuncInput(func()).optionalText("in/none"), "");
  // A missing parent on the path reads the same as a missing leaf.
  EXPECT_EQ(FuncInput(func()).optionalText("none/type"), "");
  EXPECT_EQ(FuncInput(XmlNode()).optionalText("in"), "");
  EXPECT_EQ(FuncInput(func()).findText("in/none"), std::nullopt);
  // findText tells an empty element (empty text) from a missing one (no value).
  EXPECT_EQ(FuncInput(func()).findText("in/empty"), std::optional<std::string>(""));
  EXPECT_EQ(FuncInput(func()).findText("in/type"), std::optional<std::string>("1"));
  EXPECT_EQ(FuncInput(func()).at("in/row").optionalAttribute("pos"), "");
  EXPECT_EQ(FuncInput(func()).at("in/row").optionalAttribute("rule"), "1,2");
  EXPECT_EQ(FuncInput(func()).at("in/row").findAttribute("pos"), std::nullopt);
  EXPECT_EQ(FuncInput(func()).at("in/row").findAttribute("blank"), std::optional<std::string>(""));
  EXPECT_TRUE(FuncInput(func()).elements("in/none").empty());
  EXPECT_TRUE(FuncInput(XmlNode()).elements("in").empty());
  ASSERT_EQ(FuncInput(func()).elements("in/*").size(), 3u);
  EXPECT_EQ(FuncInput(func()).elements("in/*")[2].name(), "row");
  using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;
  // attributes keeps document order and includes the blank attribute.
  EXPECT_EQ(FuncInput(func()).at("in/row").attributes(), (Attributes{{"rule", "1,2"}, {"blank", ""}}));
  EXPECT_EQ(FuncInput(func()).at("in/type").attributes(), Attributes{});
}

// Every missing required value raises 91; only the description depends on the reader's setting.
TEST_F(FuncInputTest, MissingRequiredValuesRaiseObjectMissing) {
  // what names a case in failure messages; namedText is the description expected under
  // Missing::Named.
  struct Case {
    const char* what;
    std::function<void(const FuncInput&)> read;
    const char* namedText;
  };
  // The two firstElement cases differ: bare's in exists without children, while bare/in has no in
  // below it, so element raises before the first-child check.
  const Case cases[] = {
      {"element", [](const FuncInput& in) { in.text("in/none"); }, "The request has no element 'in/none'."},
      {"element of a missing parent", [](const FuncInput& in) { in.at("none").element("type"); },
       "The request has no element 'none'."},
      {"first element of an empty in", [](const FuncInput& in) { in.at("bare").firstElement("in"); },
       "The request's 'in' has no element."},
      {"first element of a missing in", [](const FuncInput& in) { in.at("bare/in").firstElement("in"); },
       "The request has no element 'in'."},
      {"attribute", [](const FuncInput& in) { in.at("in/row").attribute("pos"); },
       "The request has no attribute 'pos'."},
      {"attribute of the first element", [](const FuncInput& in) { in.firstAt("in").attribute("pos"); },
       "The request has no attribute 'pos'."},
  };
  for (const Case& c : cases) {
    // Every case runs under both settings, and at and firstAt pass the setting on to the readers
    // they return.
    for (const FuncInput::Missing missing : {FuncInput::Missing::RunTimeText, FuncInput::Missing::Named}) {
      const FuncInput input(func(), missing);
      try {
        c.read(input);
        // Reached only when the read returned instead of raising.
        ADD_FAILURE() << c.what << " raised nothing";
      } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), errnum::kObjectMissing) << c.what;
        EXPECT_EQ(error.description(), missing == FuncInput::Missing::Named ? c.namedText : kRunTimeText) << c.what;
      }
    }
  }
}

// An attribute is read of a node the request must have sent, optional or not.
TEST_F(FuncInputTest, AttributeOfNoNodeIsMissing) {
  // Even optionalAttribute and findAttribute raise for a reader with no node, unlike optionalText
  // and elements, which read a null node as empty.
  const std::function<void(const FuncInput&)> reads[] = {
      [](const FuncInput& in) { in.attribute("GUID"); },
      [](const FuncInput& in) { in.optionalAttribute("GUID"); },
      [](const FuncInput& in) { in.findAttribute("GUID"); },
  };
  for (const auto& read : reads) {
    try {
      read(FuncInput(XmlNode()));
      ADD_FAILURE() << "raised nothing";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), errnum::kObjectMissing);
      EXPECT_EQ(error.description(), kRunTimeText);
    }
  }
}

}  // namespace
}  // namespace corvane

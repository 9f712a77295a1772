/*
 * Checks how normalisedChequeNumber treats a cheque number. Blanks at either end are trimmed:
 * spaces, tabs and ideographic spaces. Letter case and blanks inside the number are kept. Control
 * characters anywhere are refused, and so are characters in the full-width range U+FF01 to U+FF5E.
 * Every refusal has to arrive as a business error. Each case's outcome is reduced to one string,
 * so a single table can hold both kept numbers and refusal texts.
 */
#include "vouchers/ChequeNumbers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com/RuntimeError.h"
#include "support/ScopedLocale.h"

namespace corvane {
namespace {

// What normalisedChequeNumber makes of a number: the number kept, or the refusal's description.
std::string outcome(const std::string& text) {
  // A refusal is turned into text instead of failing the test, so refused and kept numbers compare
  // the same way against `expected`.
  try {
    return normalisedChequeNumber(text);
  } catch (const RuntimeError& error) {
    // Every refusal must be a business error; the number being tried is printed beside any other
    // error number.
    EXPECT_EQ(error.number(), errnum::kBusiness) << text;
    return "refused: " + error.description();
  }
}

TEST(NormalisedChequeNumber, TrimsBlanksAndRefusesControlAndFullWidthCharacters) {
  // The refusal texts in the table are the English ones, so the descriptions are read under en-us.
  const ScopedLocale locale("en-us");
  const std::string control =
      "refused: A cheque number cannot hold a tab, a line break or any other control "
      "character within it.";
  // Tabs at the ends are trimmed, but a line break or carriage return at the end is refused:
  // "ZP0777\n" is refused and "ZP0777\t" comes back as "ZP0777".
  struct Case {
    const char* name;
    std::string text;
    // Either the kept number or "refused: " followed by the error's description.
    std::string expected;
  };
  // clang-format off
  const Case cases[] = {
      {"plain",                       "ZP0777",                       "ZP0777"},
      {"letter case kept",            "zp0777",                       "zp0777"},
      {"trailing blank",              "ZP0777 ",                      "ZP0777"},
      {"leading blank",               " ZP0777",                      "ZP0777"},
      {"tabs",                        "\tZP0777\t",                   "ZP0777"},
      {"ideographic spaces",          "\u3000ZP0777\u3000\u3000",     "ZP0777"},
      {"blanks of every kind",        " \t\u3000 ZP0777 \u3000\t ",   "ZP0777"},
      {"a blank within stays",        " ZP 0777 ",                    "ZP 0777"},
      {"empty",                       "",                             ""},
      {"blanks alone",                " \t\u3000",                    ""},
      {"Chinese text",                "转账支票001",                  "转账支票001"},
      {"a tab within",                "ZP07\t77",                     control},
      {"a line break at the end",     "ZP0777\n",                     control},
      {"a carriage return",           "ZP0777\r",                     control},
      {"NUL",                         std::string("ZP\0" "0777", 7),  control},
      {"DEL",                         "ZP0777\x7F",                   control},
      {"a C1 control",                "ZP0777\u0085",                 control},
      {"no-break space is no control","ZP0777\u00A0",                 "ZP0777\u00A0"},
      {"full-width letters",          "\uFF3A\uFF300777",             "refused: Cheque number \uFF3A\uFF300777 holds full-width characters. Write it in half-width letters and digits."},
      {"full-width digit",            "ZP077\uFF17",                  "refused: Cheque number ZP077\uFF17 holds full-width characters. Write it in half-width letters and digits."},
      {"first full-width sign",       "ZP0777\uFF01",                 "refused: Cheque number ZP0777\uFF01 holds full-width characters. Write it in half-width letters and digits."},
      {"last full-width sign",        "\uFF5EZP0777",                 "refused: Cheque number \uFF5EZP0777 holds full-width characters. Write it in half-width letters and digits."},
      {"beside the full-width range", "ZP0777\uFF00\uFF5F",           "ZP0777\uFF00\uFF5F"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace corvane

/*
 * Checks the amount rules through the public functions: which texts plainAmount takes and the
 * scaled values they give, the English wording of each refusal naming field, row and text, and the
 * 10^13 limit for request texts and server-derived amounts alike.
 */
#include "request/Amounts.h"

#include <gtest/gtest.h>

#include "platform/com/RuntimeError.h"
#include "support/ScopedLocale.h"

namespace corvane {
namespace {

TEST(Amounts, PlainDecimalNumbersOfWholeCents) {
  struct Case {
    const char* text;
    std::int64_t scaled;  // ten-thousandths
  };
  // A sign, a bare leading or trailing point, zeros past the cent and leading zeros are all taken;
  // the two largest sizes sit one cent under the limit, which scaled by 10^4 is 99999999999999900.
  static const Case accepted[] = {
      {"300", 3000000},
      {"300.00", 3000000},
      {"0.01", 100},
      {"-1000", -10000000},
      {"+5", 50000},
      {".5", 5000},
      {"5.", 50000},
      {"1.2300", 12300},
      {"0", 0},
      {"007", 70000},
      {"9999999999999.99", 99999999999999900},
      {"-9999999999999.99", -99999999999999900},
  };
  for (const Case& c : accepted) {
    const std::optional<Currency> amount = plainAmount(c.text);
    ASSERT_TRUE(amount) << c.text;
    EXPECT_EQ(amount->scaled(), c.scaled) << c.text;
  }
  // Each text here must give nothing: blanks, separators, exponents, full-width digits, hex, words
  // and a nonzero third decimal, as well as the sizes at the end.
  static const char* const refused[] = {
      "",
      "NaN",
      "nan",
      "inf",
      "-inf",
      "0x12C",
      "300,00",
      "1,000",
      "３００",
      " 300",
      "300 ",
      "1e3",
      "0.005",
      "0.001",
      "0.0001",
      "0.00001",
      "-",
      ".",
      "1.2.3",
      "12abc",
      "$300",
      // Beyond what the money columns keep to the cent: stored, they read back otherwise.
      "10000000000000",
      "-10000000000000.00",
      "922337203685477.58",
      "922337203685478",
      "99999999999999999999",
  };
  for (const char* text : refused) EXPECT_FALSE(plainAmount(text)) << text;
}

TEST(Amounts, RefusalsNameTheFieldTheRowAndTheText) {
  const ScopedLocale english("en-us");
  try {
    requireAmount("0.005", "dblMoney", AmountRow::row(2));
    FAIL() << "0.005 was taken";
  } catch (const RuntimeError& error) {
    // Only this case checks the error number; the others check just the wording.
    EXPECT_EQ(error.number(), 9000);
    EXPECT_EQ(error.description(),
              "The dblMoney of row 2 is not a valid amount: 0.005. An amount is a decimal number with at most two "
              "decimals.");
  }
  EXPECT_EQ(requirePositiveAmount("0.01", "dblRetValue", AmountRow::row(1)).scaled(), 100);
  // Zero and both negative forms fail the above-zero check with the same wording, each echoing its
  // text as sent.
  for (const char* text : {"0", "-1000", "-0.01"}) {
    try {
      requirePositiveAmount(text, "dblRetValue", AmountRow::row(1));
      FAIL() << text << " was taken";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.description(), std::string("The dblRetValue of row 1 must be above zero: ") + text + ".");
    }
  }
  // Zero is the boundary: the non-negative form takes it and the positive form refuses it.
  EXPECT_EQ(requireNonNegativeAmount("0", "dblMoney", AmountRow::row(1)).scaled(), 0);
  try {
    requireNonNegativeAmount("-4000", "dblMoney", AmountRow::row(2));
    FAIL() << "-4000 was taken";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.description(), "The dblMoney of row 2 must not be negative: -4000.");
  }
  try {
    // The head's label takes the place of "row n" in the same message.
    requireAmount("NaN", "dblMoney", AmountRow::head());
    FAIL() << "NaN was taken";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.description(),
              "The dblMoney of the head is not a valid amount: NaN. An amount is a decimal number with at most two "
              "decimals.");
  }
}

TEST(Amounts, WhatTheMoneyColumnsCannotKeepIsRefused) {
  const ScopedLocale english("en-us");
  const std::string beyond = " is beyond the amounts that are kept to the cent: ";
  const std::string limit = ". An amount must be less than 10,000,000,000,000 in size.";
  struct Case {
    const char* text;
    const char* refusal;  // empty: taken
  };
  // Only the first case is taken; exactly 10^13 and both larger texts get the size refusal, which
  // shows the text as it was sent.
  const Case cases[] = {{"9999999999999.99", ""},
                        {"922337203685477.58", "922337203685477.58"},
                        {"-10000000000000", "-10000000000000"},
                        {"99999999999999999999", "99999999999999999999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      requireAmount(c.text, "dblMoney", AmountRow::row(3));
      // Reached only when requireAmount returned, which should happen just for the case that
      // expects no refusal.
      EXPECT_STREQ(c.refusal, "");
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.description(), "The dblMoney of row 3" + beyond + c.refusal + limit);
    }
  }
  // An amount the server derives (a total, a home amount) is held to the same limit.
  EXPECT_EQ(requireKeptAmount(Currency::fromScaled(-99999999999999900), "dblOldMoney", AmountRow::head()).toString(),
            "-9999999999999.99");
  try {
    // Scaled 10^17 is an amount of 10^13, the first size refused, and the refusal shows toString's
    // text.
    requireKeptAmount(Currency::fromScaled(100000000000000000), "dblOldMoney", AmountRow::head());
    FAIL() << "10^13 was kept";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.description(), "The dblOldMoney of the head" + beyond + "10000000000000" + limit);
  }
}

}  // namespace
}  // namespace corvane

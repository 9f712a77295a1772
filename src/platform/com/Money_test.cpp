/*
 * Tests the money arithmetic on cases where binary doubles go wrong: totals of lines, comparisons
 * with limits, rounding of halves, scaling by rates and quantities, tolerances between rates, and
 * inputs that read as zero or overflow. Each amount is read from a text Variant through
 * currencyOf, the way request values arrive. Alongside the exact result, most tests also compute
 * the double result, so each case shows it is one where the binary answer differs.
 */
#include "platform/com/Money.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/RuntimeError.h"

namespace corvane {
namespace {

Currency money(const char* text) { return currencyOf(Variant(text)); }

Currency total(const std::vector<const char*>& amounts) {
  Currency sum;
  for (const char* amount : amounts) sum = sum + money(amount);
  return sum;
}

// std::stod gives the binary reading that the exact total is set against.
double doubleTotal(const std::vector<const char*>& amounts) {
  double sum = 0;
  for (const char* amount : amounts) sum += std::stod(amount);
  return sum;
}

// Each case is one a double gets wrong (or, where marked, only just right): the exact total
// must come out, whatever the binary sum is.
TEST(Money, TotalsOfLinesAreExact) {
  struct Case {
    std::vector<const char*> amounts;
    const char* exact;
    // False marks the one case the double happens to get right, so a case cannot silently stop
    // showing the difference.
    bool doubleIsWrong;
  };
  const Case cases[] = {
      {{"0.1", "0.2"}, "0.3", true},
      {{"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"}, "1", true},
      {{"999999999.99", "0.01"}, "1000000000", false},
      {{"999999999.99", "0.07"}, "1000000000.06", true},
      {{"123456789.12", "0.01"}, "123456789.13", true},
      {{"99999999999999.99", "0.02"}, "100000000000000.01", true},
      {{"0.7", "0.1", "-0.8"}, "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exact);
    EXPECT_EQ(total(c.amounts).toString(), c.exact);
    // Comparing the double sum with != means a case whose binary sum lands exactly on the total
    // must be marked false.
    EXPECT_EQ(doubleTotal(c.amounts) != std::stod(c.exact), c.doubleIsWrong);
  }
}

// What a borrower owes against his amount limit: equal is within the limit.
TEST(Money, LimitsCompareExactly) {
  struct Case {
    std::vector<const char*> owed;
    const char* limit;
    bool broken;
  };
  const Case cases[] = {
      {{"0.1", "0.2"}, "0.3", false},
      {{"999999999.99", "0.07"}, "1000000000.06", false},
      {{"999999999.99", "0.08"}, "1000000000.06", true},
      {{"0.7", "0.1"}, "0.7999", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    // Strictly greater means a total equal to the limit stays within it. 999999999.99 + 0.08 is
    // 1000000000.07 and breaks a limit of 1000000000.06.
    EXPECT_EQ(total(c.owed) > money(c.limit), c.broken);
  }
  // The first two a double reads as broken.
  EXPECT_GT(doubleTotal({"0.1", "0.2"}), 0.3);
  EXPECT_GT(doubleTotal({"999999999.99", "0.07"}), 1000000000.06);
}

TEST(Money, HalvesRoundExactly) {
  struct Case {
    const char* amount;
    const char* money;  // read: half to even at the fourth decimal
    const char* cents;  // in a message: half away from zero
  };
  const Case cases[] = {
      {"2.00015", "2.0002", "2.00"},    {"2.00025", "2.0002", "2.00"},
      {"-2.00025", "-2.0002", "-2.00"}, {"1.005", "1.005", "1.01"},
      {"2.675", "2.675", "2.68"},       {"-1.005", "-1.005", "-1.01"},
      {"1.0049", "1.0049", "1.00"},     {"1234567.125", "1234567.125", "1234567.13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // Reading rounds half to even at the fourth decimal, so "2.00015" and "2.00025" both read
    // 2.0002.
    EXPECT_EQ(money(c.amount).toString(), c.money);
    EXPECT_EQ(twoDecimals(money(c.amount)), c.cents);
    // rounded to 2 decimals must agree, as a Currency, with the text that twoDecimals gives.
    EXPECT_EQ(rounded(money(c.amount), 2), money(c.cents));
  }
  // A double has 2.675 and 1.005 just below the half.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 2.675);
  EXPECT_STREQ(text, "2.67");
  EXPECT_EQ(groupedTwoDecimals(money("1234567.125")), "1,234,567.13");
  // Fewer than four whole digits get no comma, and the sign does not count as a digit.
  EXPECT_EQ(groupedTwoDecimals(money("-999.5")), "-999.50");
}

TEST(Money, RatesAndQuantitiesScaleExactly) {
  struct Case {
    const char* amount;
    const char* factor;
    bool divide;
    int decimals;
    Rounding rounding;
    const char* result;
  };
  // 0.01 × 0.5 is 0.005 and rounds away from zero to 0.01, or to -0.01 when negative. 10 / 3
  // rounded Up gives 3.3334, while an exact 100.01 / 1 is unchanged.
  const Case cases[] = {
      {"20", "7.5", false, 2, Rounding::HalfAwayFromZero, "150"},
      {"100", "1.15", false, 2, Rounding::HalfAwayFromZero, "115"},
      {"333.33", "3", false, 2, Rounding::HalfAwayFromZero, "999.99"},
      {"100", "4.35", false, 4, Rounding::HalfAwayFromZero, "435"},
      {"0.01", "0.5", false, 2, Rounding::HalfAwayFromZero, "0.01"},
      {"-0.01", "0.5", false, 2, Rounding::HalfAwayFromZero, "-0.01"},
      {"1500", "20", true, 2, Rounding::HalfAwayFromZero, "75"},
      {"100", "3", true, 2, Rounding::HalfAwayFromZero, "33.33"},
      {"200", "3", true, 2, Rounding::HalfAwayFromZero, "66.67"},
      {"10", "3", true, 4, Rounding::Up, "3.3334"},
      {"100.01", "1", true, 4, Rounding::Up, "100.01"},
      {"60", "50", false, 4, Rounding::HalfAwayFromZero, "3000"},
      {"100", "6.8312345", false, 2, Rounding::HalfAwayFromZero, "683.12"},
      {"100", "1e-2", false, 4, Rounding::HalfAwayFromZero, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.amount) + (c.divide ? " / " : " * ") + c.factor);
    const Factor factor = *Factor::parse(c.factor);
    const Currency result = c.divide ? factor.divides(money(c.amount), c.decimals, c.rounding)
                                     : factor.times(money(c.amount), c.decimals, c.rounding);
    EXPECT_EQ(result.toString(), c.result);
  }
  // 50 as a percent is 0.5, and 0.5 × 60 is 30.
  EXPECT_EQ(Factor::parse("50")->percent().times(money("60"), 4).toString(), "30");
  // Every spelling here reduces to a mantissa equal to 10^scale.
  for (const char* one : {"1", "1.00", "+1.0", "1e0", "0.1e1", "100e-2"})
    EXPECT_TRUE(Factor::parse(one)->isOne()) << one;
  for (const char* other : {"0", "-1", "1.0001", "10", "0.1", "1000"})
    EXPECT_FALSE(Factor::parse(other)->isOne()) << other;
  EXPECT_NE(100 * 1.15, 115.0);  // what the binary product gives instead
}

// A rate within its tolerance of another, exactly: 7.19 is 0.01 from 7.18, though the binary
// difference of the two is a little more.
TEST(Money, FactorsWithinATolerance) {
  struct Case {
    const char* factor;
    const char* other;
    const char* tolerance;
    bool within;
  };
  // "7.18000000000000001" has exactly 18 significant digits, so it is kept in full and misses 7.18
  // at zero tolerance. An empty tolerance reads as 0, and the last two cases use the widest scales
  // without overflow.
  const Case cases[] = {
      {"7.19", "7.18", "0.01", true},
      {"7.17", "7.18", "0.01", true},
      {"7.1901", "7.18", "0.01", false},
      {"7.1779", "7.18", "0.01", true},
      {"0.000001", "7.18", "0.01", false},
      {"7.18", "7.18", "0", true},
      {"7.18000000000000001", "7.18", "0", false},
      {"7.18", "7.180", "", true},
      {"7.2", "7.18", "-0.05", true},  // a tolerance counts by its size
      {"-7.18", "7.18", "14.36", true},
      {"-7.18", "7.18", "14.35", false},
      {"999999999999999999", "0.000000000000000001", "999999999999999999", true},
      {"1e-18", "-999999999999999999", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.factor) + " ~ " + c.other + " within " + c.tolerance);
    // Factor::of reads through a Variant, so texts that are no number, including the empty
    // tolerance, become 0 instead of nothing.
    EXPECT_EQ(Factor::of(Variant(c.factor)).within(Factor::of(Variant(c.other)), Factor::of(Variant(c.tolerance))),
              c.within);
  }
  EXPECT_GT(7.19 - 7.18, 0.01);  // what the binary difference gives instead
  // 50 percent and 0.5 are equal at zero tolerance even though their scales differ.
  EXPECT_TRUE(Factor::parse("50")->percent().within(*Factor::parse("0.5"), Factor()));
}

TEST(Money, WhatIsNoNumberCountsZeroAndWhatIsTooBigOverflows) {
  // "12abc" counts zero too, because the whole text must be a number.
  for (const char* text : {"", "abc", "12abc"}) {
    EXPECT_EQ(currencyOf(Variant(text)), Currency()) << text;
    EXPECT_EQ(Factor::of(Variant(text)).sign(), 0) << text;
  }
  EXPECT_EQ(currencyOf(Variant::null()), Currency());
  // The second point ends the digits and is no exponent mark, so the parse gives nothing.
  EXPECT_FALSE(Factor::parse("1.2.3"));
  EXPECT_EQ(Factor::parse(" -7.5 ")->sign(), -1);
  try {
    currencyOf(Variant("1e30"));
    ADD_FAILURE() << "no overflow";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), errnum::kOverflow);
  }
  try {
    // Nineteen whole digits exceed the limit of eighteen.
    Factor::parse("9999999999999999999");
    ADD_FAILURE() << "no overflow";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), errnum::kOverflow);
  }
}

}  // namespace
}  // namespace corvane

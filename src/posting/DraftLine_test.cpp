/*
 * Checks draftLineSources. Braced GUIDs come out in list order, upper-cased, with trailing text
 * dropped. coutid is added last even when it repeats one of them, and two empty inputs give no
 * sources.
 */
#include "posting/DraftLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr const char* kOwnLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";
constexpr const char* kOutsideClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000004}";

TEST(LedgerLineSources, AreTheMergedOnesInOrderThenTheLinesOwnInUpperCase) {
  EXPECT_EQ(draftLineSources("{3a6f0c21-5b1e-4c8a-9d01-000000000001}",
                             "{7C2E9B40-1D3F-4E6A-8B02-000000000004},{3A6F0C21-5B1E-4C8A-9D01-000000000001} x"),
            (std::vector<std::string>{kOutsideClaim, kOwnLoan, kOwnLoan}));
  EXPECT_TRUE(draftLineSources("", "").empty());
}

}  // namespace
}  // namespace corvane

#include "platform/com/TextHash.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace corvane {
namespace {

// Every byte of a text takes part, whatever its length and wherever the byte stands: the words
// read for the tail overlap, and a byte the reads missed would let two texts share a hash.
TEST(TextHash, EveryByteOfEveryLengthChangesTheHash) {
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    const std::size_t hash = hashText(text);
    EXPECT_EQ(hashText(std::string(text)), hash) << "the same text, length " << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string changed = text;
      changed[at] = static_cast<char>(changed[at] ^ 0x01);
      EXPECT_NE(hashText(changed), hash) << "length " << length << ", byte " << at;
    }
    EXPECT_NE(hashText(text + '\0'), hash) << "a zero byte added to length " << length;
  }
}

// Texts that differ only in a value, as the texts of one statement do, spread over the hashes.
TEST(TextHash, TextsOfOneStatementSpread) {
  std::unordered_set<std::size_t> hashes;
  for (int value = 0; value < 20000; ++value) {
    hashes.insert(hashText("SELECT strVouchID FROM KX_LoanVouch WHERE strVouchID = N'" + std::to_string(value) + "'"));
  }
  EXPECT_EQ(hashes.size(), 20000U);
}

TEST(TextHash, AMapFindsATextByAView) {
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> kept{{"SELECT 1", 1}, {"SELECT 2", 2}};
  const std::string_view view = "SELECT 2";
  ASSERT_NE(kept.find(view), kept.end());
  EXPECT_EQ(kept.find(view)->second, 2);
  EXPECT_EQ(kept.find(std::string_view("SELECT 3")), kept.end());
}

}  // namespace
}  // namespace corvane

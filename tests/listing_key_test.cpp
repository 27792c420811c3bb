#include "audit/listing_key.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace dl {
namespace {

TEST(ListingKey, BothShapes) {
  struct Case {
    std::string line, key;
  } cases[] = {
      {"MODEM.DOC   4096 notes", "MODEM    DOC"},
      {"A.B         12 notes", "A        B  "},
      {"MODEM    DOC 4096 notes", "MODEM    DOC"},
      {"README", "README "},
      {"MODEM.C", "MODEM    C"},
      {"MODEM    DOC.X", "MODEM    DOC"},  // a dot past column 12: columnar
      {"ABCDEFGHI.TX", "ABCDEFGHI TX"},    // name past 8 is kept whole
      {".HIDDEN", "         HID"},
      {"\tTAB.TXT", "\tTAB     TXT"},
      {"mixed.Txt", "mixed    Txt"},
      {"X", "X "},
  };
  for (const Case& c : cases) EXPECT_EQ(listing_key(c.line), c.key) << c.line;
}

// The key made in place is the steps' key, for every line: dots anywhere in
// or past the 12 columns, short lines, long names, blanks.
TEST(ListingKey, MadeInPlaceAsTheStepsMakeIt) {
  std::mt19937 random(2026);
  const char alphabet[] = {'A', 'z', '9', '.', ' ', '-', '\x81'};
  TextValue key;
  for (int i = 0; i < 20000; ++i) {
    TextValue line;
    const std::size_t length = random() % 20;
    for (std::size_t at = 0; at < length; ++at) line += alphabet[random() % sizeof alphabet];
    listing_key_into(line, key);
    ASSERT_EQ(key, listing_key(line)) << '"' << line << '"';
  }
}

TEST(ListingKey, WhichLinesNameAFile) {
  EXPECT_TRUE(names_a_file("MODEM.DOC"));
  EXPECT_TRUE(names_a_file("\tTAB.TXT"));
  EXPECT_TRUE(
      names_a_file("\x7f"
                   "X"));
  EXPECT_FALSE(names_a_file(""));
  EXPECT_FALSE(names_a_file(" continued description"));
  EXPECT_FALSE(names_a_file("* comment"));
  EXPECT_FALSE(
      names_a_file("\x80"
                   "BOX"));
  EXPECT_FALSE(names_a_file("\xff"));
}

}  // namespace
}  // namespace dl

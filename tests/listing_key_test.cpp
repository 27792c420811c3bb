#include "audit/listing_key.h"

#include <gtest/gtest.h>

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

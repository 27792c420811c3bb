// Which member of an archive describes it, and its text as the lines of a
// description: the tables of archive_description.h.
#include "audit/archive_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dl {
namespace {

// The whole name has to match, whatever its case. A leading "./" still counts as the top level,
// while a directory before either kind of slash does not.
TEST(DescriptionRank, TopLevelMemberInAnyCase) {
  struct Case {
    const char* name;
    DescriptionRank rank;
  } cases[] = {
      {"FILE_ID.DIZ", DescriptionRank::FileIdDiz},   {"file_id.diz", DescriptionRank::FileIdDiz},
      {"./File_Id.Diz", DescriptionRank::FileIdDiz}, {"DESC.SDI", DescriptionRank::DescSdi},
      {"desc.sdi", DescriptionRank::DescSdi},        {"DOCS/FILE_ID.DIZ", DescriptionRank::None},
      {"DOCS\\FILE_ID.DIZ", DescriptionRank::None},  {"FILE_ID.DIZ.BAK", DescriptionRank::None},
      {"XFILE_ID.DIZ", DescriptionRank::None},       {"", DescriptionRank::None},
  };
  for (const Case& c : cases) EXPECT_EQ(description_rank(c.name), c.rank) << c.name;
}

// CR, LF and the pair each end a line. Blanks at the end of a line and empty lines at the end of
// the text go, so "TWO\r\r\n" adds no third line, but an empty line at the start stays. 0x1A ends
// the text.
TEST(DescriptionOfText, LinesAsTheConventionHasThem) {
  const std::string wide(kDescriptionWidth, 'w');
  std::string eleven;
  // One line more than the ten that are kept, so LINE11 is dropped and cut is set.
  for (int n = 1; n <= 11; ++n) eleven += "LINE" + std::to_string(n) + "\r\n";
  struct Case {
    std::string text;
    std::vector<TextValue> lines;
    bool cut;
  } cases[] = {
      {"ONE\r\nTWO\r\n", {"ONE", "TWO"}, false},
      {"ONE\nTWO", {"ONE", "TWO"}, false},
      {"ONE\rTWO\r\r\n", {"ONE", "TWO"}, false},
      {"ONE   \r\n\r\n  \r\n", {"ONE"}, false},
      {"\r\nONE", {"", "ONE"}, false},
      {"ONE\r\n\x1aTWO", {"ONE"}, false},
      {"\x80\xb3 box\tTAB \xfe", {"\x80\xb3 box\tTAB \xfe"}, false},
      {eleven,
       {"LINE1", "LINE2", "LINE3", "LINE4", "LINE5", "LINE6", "LINE7", "LINE8", "LINE9", "LINE10"},
       true},
      {wide + "\r\n", {wide}, false},
      {wide + "x\r\n", {wide}, true},
      {wide + "   \r\n", {wide}, false},
      {"", {}, false},
  };
  // In the rows built from wide, one "x" past the width sets cut, but three blanks there do not:
  // nothing is lost with them.
  for (const Case& c : cases) {
    ArchiveDescription description = description_of_text("FILE_ID.DIZ", c.text, true);
    EXPECT_EQ(description.lines, c.lines) << c.text;
    EXPECT_EQ(description.cut, c.cut) << c.text;
    EXPECT_EQ(description.member, "FILE_ID.DIZ");
  }
  // The same short text that fits easily is still marked cut when the last argument is false.
  EXPECT_TRUE(description_of_text("FILE_ID.DIZ", "ONE", false).cut);
}

}  // namespace
}  // namespace dl

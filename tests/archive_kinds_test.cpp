// The extensions of archives, and the old formats known by their first bytes:
// the tables of archive_kinds.h.
#include "audit/archive_kinds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dl {
namespace {

// A key is eight characters of name, a blank and three of extension, filled with blanks: "FILE
// 7Z " has twelve.
TEST(ArchiveExtension, FromTheKeysExtension) {
  for (const char* key :
       {"FILE     ZIP", "FILE     zip", "FILE     7Z ", "FILE     TGZ", "F        ARJ",
        "F        ARC", "F        LZH", "F        LHA", "F        RAR", "F        ZOO",
        "F        PAK", "F        CAB", "F        GZ "}) {
    EXPECT_TRUE(has_archive_extension(key)) << key;
  }
  // "ZIP" standing in the name part is no extension, and the four characters of "FILE" end before
  // the extension would begin, which has to be refused as well.
  for (const char* key : {"FILE     EXE", "FILE     ZI ", "ZIP         ", "FILE", "FILE     Z  "}) {
    EXPECT_FALSE(has_archive_extension(key)) << key;
  }
}

TEST(UnreadFormat, ByTheFirstBytes) {
  // The size goes along with the pointer, so bytes of 0x00 count as part of the data.
  auto format = [](const std::string& bytes) {
    return unread_format(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  };
  // The 13 bytes of the name field: eight characters and five of 0x00.
  const std::string name("NUMS.TXT\0\0\0\0\0", 13);
  const std::string zoo_mark("\xdc\xa7\xc4\xfd", 4);
  // The two bytes after the mark are a size, low byte first: 0x29 0x00 is 41.
  EXPECT_EQ(format(std::string("\x60\xea\x29\x00", 4)), "ARJ");
  EXPECT_EQ(format("\x1a\x08" + name), "ARC");
  EXPECT_EQ(format("\x1a\x01" + name), "ARC");
  EXPECT_EQ(format("\x1a\x0b" + name), "PAK");
  // Joined as a plain literal, the text ends at its first 0x00, so the mark lands at 18. The next
  // line gives the length 20 and puts it in its place.
  EXPECT_EQ(format("ZOO 2.10 Archive.\x1a\0\0" + zoo_mark), std::nullopt);  // the mark not at 20
  EXPECT_EQ(format(std::string("ZOO 2.10 Archive.\x1a\0\0", 20) + zoo_mark), "ZOO");

  EXPECT_EQ(format(std::string("\x60\xea\0\0", 4)), std::nullopt);      // no basic header
  EXPECT_EQ(format(std::string("\x60\xea\x29\x0b", 4)), std::nullopt);  // one over 2600
  EXPECT_EQ(format("\x1a\x00" + name), std::nullopt);                   // ARC's end mark alone
  EXPECT_EQ(format("\x1a\x0c" + name), std::nullopt);
  // A name field that starts with 0x00 is an empty name.
  EXPECT_EQ(format(std::string("\x1a\x08\0NUMS.TXT\0\0\0\0", 15)), std::nullopt);
  EXPECT_EQ(format("\x1a\x08NAME WITH BLANKS"), std::nullopt);
  // The literal is split so that the letters A to F are not read as more digits of \x08. Thirteen
  // characters leave no room for the 0x00 that has to end the name within its field.
  EXPECT_EQ(format(std::string("\x1a\x08"
                               "ABCDEFGHIJKLM\0",
                               16)),
            std::nullopt);  // 13 characters
  EXPECT_EQ(format("\x1a"), std::nullopt);
  EXPECT_EQ(format(""), std::nullopt);
  EXPECT_EQ(format("plain text\r\n"), std::nullopt);
}

}  // namespace
}  // namespace dl

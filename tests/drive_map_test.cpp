/*
 * Checks the parse of a letter=directory text and the map of drives; the parser and set() both
 * take a lower-case letter as its capital.
 */
#include "host/disk/drive_map.h"

#include <gtest/gtest.h>

#include <optional>

namespace dl::host {
namespace {

TEST(DriveMap, ParsesLetterEqualsDirectory) {
  std::optional<DriveMapping> mapping = parse_drive_mapping("d=rel/dir");
  ASSERT_TRUE(mapping);
  EXPECT_EQ(mapping->letter, 'D');
  EXPECT_EQ(mapping->directory, "rel/dir");
  // Refused are Z, a digit, two letters, and a text with the letter, the sign or the directory
  // missing.
  for (const char* text : {"Z=/x", "CD=/x", "C=", "C/x", "=x", "", "1=/x"}) {
    EXPECT_EQ(parse_drive_mapping(text), std::nullopt) << text;
  }
}

TEST(DriveMap, UnmappedLettersHaveNoDirectory) {
  DriveMap drives;
  drives.set('c', "/srv/c");
  EXPECT_TRUE(drives.has('C'));
  EXPECT_EQ(drives.directory('C'), "/srv/c");
  EXPECT_FALSE(drives.has('D'));
  EXPECT_FALSE(drives.has('Z'));
  EXPECT_EQ(drives.directory('D'), "");
}

}  // namespace
}  // namespace dl::host

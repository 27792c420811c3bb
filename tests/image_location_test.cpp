/*
 * Checks how a host path given for a drive becomes a directory or a place inside a disk image.
 * parse_image_selector turns text such as "2/FILES" into a partition number and directory names,
 * and drive_target looks for such text after an "@" in a whole path. The second test creates two
 * empty files first, because the answer depends on what exists on the host.
 */
#include "host/disk/fat/image_location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace dl::host::fat {
namespace {

using test::TempDirectory;
using test::write_host_file;

TEST(ImageLocation, Selectors) {
  struct Case {
    const char* selector;
    int partition;
    std::vector<std::string> directory;
  };
  // Without a number the partition is 0. Names are put in upper case, empty parts are dropped, and
  // ".." removes the name before it, so "/./A/../B" leaves just B.
  const Case good[] = {
      {"2", 2, {}},
      {"/FILES/DL", 0, {"FILES", "DL"}},
      {"\\files\\dl", 0, {"FILES", "DL"}},
      {"12/DL", 12, {"DL"}},
      {"2/", 2, {}},
      {"/", 0, {}},
      {"/./A/../B", 0, {"B"}},
      {"1//A.B/", 1, {"A.B"}},
  };
  for (const Case& c : good) {
    std::optional<ImageLocation> location = parse_image_selector(c.selector);
    ASSERT_TRUE(location) << c.selector;
    EXPECT_EQ(location->partition, c.partition) << c.selector;
    EXPECT_EQ(location->directory, c.directory) << c.selector;
  }
  for (const char* selector : {"", "0", "x", "2x", "1000", "/A B", "/LONGDIRNAME", "/.."}) {
    EXPECT_FALSE(parse_image_selector(selector)) << selector;
  }
}

TEST(ImageLocation, WhatADrivePathNames) {
  TempDirectory dir;
  write_host_file(dir / "board.img", "");
  write_host_file(dir / "odd@1", "");
  auto target = [&](const std::string& path) { return drive_target(dir / path); };
  EXPECT_EQ(drive_target(dir.path()).kind, DriveKind::Directory);
  EXPECT_EQ(target("missing").kind, DriveKind::Directory);
  EXPECT_EQ(target("missing@2").kind, DriveKind::Directory);
  // The part before "@" is "board.img/x", which does not exist, so the "@2" selects nothing.
  EXPECT_EQ(target("board.img/x@2").kind, DriveKind::Directory);

  DriveTarget whole = target("board.img");
  EXPECT_EQ(whole.kind, DriveKind::Image);
  EXPECT_EQ(whole.image.image, dir / "board.img");
  EXPECT_EQ(whole.image.partition, 0);

  DriveTarget chosen = target("board.img@2/files/dl");
  EXPECT_EQ(chosen.kind, DriveKind::Image);
  EXPECT_EQ(chosen.image.image, dir / "board.img");
  EXPECT_EQ(chosen.image.partition, 2);
  EXPECT_EQ(chosen.image.directory, (std::vector<std::string>{"FILES", "DL"}));

  EXPECT_EQ(target("board.img@x").kind, DriveKind::BadSelector);
  EXPECT_EQ(target("odd@1").image.image, dir / "odd@1") << "an existing path is taken whole";
  EXPECT_EQ(target("odd@1@/A").image.image, dir / "odd@1");
}

}  // namespace
}  // namespace dl::host::fat

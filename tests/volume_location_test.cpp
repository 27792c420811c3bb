/*
 * Builds small partitioned disk images in memory and checks which volume a partition number leads
 * to, or which code the attempt fails with. A case joins sectors in disk order, with
 * `partition_table` giving one 512-byte sector and `volume_with` a 64-sector volume holding one
 * named file. `drive_of` writes the bytes to a scratch file and wraps it in an `ImageDrive`, and
 * `list()` then gives the file name that shows which volume was found. Start sectors in the tables
 * must agree with the order of the joined pieces, so changing one piece shifts all that follow it.
 */
#include "host/disk/fat/volume_location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "host/disk/fat/image_drive.h"
#include "host/disk/fat/image_location.h"
#include "support/expect_code.h"
#include "support/fat_image.h"
#include "support/temp_directory.h"

// The partition chosen is seen through the drive made of it: the one file of
// its volume, or the failure of the mount.
namespace dl::host::fat {
namespace {

using test::code_of;
using test::partition_table;
using test::TempDirectory;
using test::volume_with;
using test::write_host_file;

// An image with these bytes in a scratch file, as the drive of `partition`.
ImageDrive drive_of(const TempDirectory& dir, const std::string& bytes,
                    std::vector<std::string> directory = {}, int partition = 0) {
  // Each call replaces the same board.img, so a test can go from one image to the next in one
  // directory. The directory object must outlive the drive, which is given only a path.
  write_host_file(dir / "board.img", bytes);
  return ImageDrive(ImageLocation{dir / "board.img", partition, std::move(directory)});
}

// As long as one volume, so it can fill a 64-sector partition that has no FAT and keep later start
// sectors right.
const std::string kEmptySectors(64 * 512, '\0');

// Number 0 takes the first FAT partition, 1 to 4 name the slots of the table, and 5 upwards count
// the logical partitions along the chain.
TEST(VolumeLocation, PicksAPartitionOfTheTable) {
  // Entries are type, first sector, sector count. The table is sector 0, the blank partition fills
  // 1 to 64 and the volume starts at 65, as slot 2 says.
  const std::string primary =
      partition_table({{0x83, 1, 64}, {0x01, 65, 64}}) + kEmptySectors + volume_with("FIRST      ");
  TempDirectory dir;
  EXPECT_EQ(drive_of(dir, primary).list(), std::vector<std::string>{"FIRST"});
  EXPECT_EQ(drive_of(dir, primary, {}, 2).list(), std::vector<std::string>{"FIRST"});
  // An explicit choice never moves on to another slot: slot 2 would mount, yet choosing slot 1
  // fails. A partition that exists but can't be mounted is a media error, while one that does not
  // exist is "not ready".
  EXPECT_EQ(code_of([&] { drive_of(dir, primary, {}, 1).list(); }), kDiskMediaError)
      << "no FAT in it";
  EXPECT_EQ(code_of([&] { drive_of(dir, primary, {}, 3).list(); }), kDiskNotReady)
      << "an empty slot";
  EXPECT_EQ(code_of([&] { drive_of(dir, primary, {}, 5).list(); }), kDiskNotReady)
      << "no extended partition";

  // Logical partitions: each link counts its partition from itself and the
  // next link from the extended partition.
  const std::string logical =
      partition_table({{0x05, 1, 130}}) + partition_table({{0x01, 1, 64}, {0x05, 65, 65}}) +
      volume_with("LOGIC5     ") + partition_table({{0x0E, 1, 64}}) + volume_with("LOGIC6     ");
  EXPECT_EQ(drive_of(dir, logical).list(), std::vector<std::string>{"LOGIC5"});
  EXPECT_EQ(drive_of(dir, logical, {}, 5).list(), std::vector<std::string>{"LOGIC5"});
  EXPECT_EQ(drive_of(dir, logical, {}, 6).list(), std::vector<std::string>{"LOGIC6"});
  // The link at sector 66 names no further link, so the chain ends properly after 6 and number 7
  // is merely absent.
  EXPECT_CODE(kDiskNotReady, drive_of(dir, logical, {}, 7).list());
  EXPECT_EQ(code_of([&] { drive_of(dir, logical, {}, 1).list(); }), kDiskNotReady)
      << "the extended partition";
}

TEST(VolumeLocation, DamagedPartitionTablesAreMediaErrors) {
  struct Case {
    const char* what;
    std::string bytes;
    int partition;
  };
  std::string bad_status = partition_table({{0x01, 1, 64}}) + volume_with("FIRST      ");
  // Byte 446 is the status byte of the first slot, where 0x00 and 0x80 are the usual values. The
  // rest of the image is sound, so this byte alone causes the failure.
  bad_status[446] = 0x12;
  const Case cases[] = {
      {"a partition past the end", partition_table({{0x01, 1, 65}}) + volume_with("A          "),
       1},
      {"a partition at sector 0", partition_table({{0x01, 0, 64}}) + kEmptySectors, 0},
      {"no FAT partition", partition_table({{0x83, 1, 64}}) + kEmptySectors, 0},
      {"a status byte of 0x12", bad_status, 0},
      {"a volume larger than its partition",
       partition_table({{0x01, 1, 63}}) + volume_with("A          "), 0},
      {"an extended chain that loops",
       partition_table({{0x05, 1, 66}}) + partition_table({{0x01, 1, 64}, {0x05, 0, 1}}) +
           volume_with("A          ") + partition_table({{0x05, 0, 1}}),
       6},
      {"a link back to the first",
       partition_table({{0x05, 1, 130}}) + partition_table({{0x01, 1, 64}, {0x05, 65, 65}}) +
           volume_with("A          ") + partition_table({{0x01, 1, 64}, {0x05, 65, 65}}) +
           volume_with("B          "),
       7},
      {"a logical partition outside the extended one",
       partition_table({{0x05, 1, 64}}) + partition_table({{0x01, 1, 64}}) +
           volume_with("A          "),
       5},
  };
  // The images differ in size and damage but must all give the same code; `c.what` tells which one
  // did not.
  for (const Case& c : cases) {
    TempDirectory dir;
    EXPECT_EQ(code_of([&] { drive_of(dir, c.bytes, {}, c.partition).list(); }), kDiskMediaError)
        << c.what;
  }
}

// Damage counts only when the search has to rely on it. Most images here appear more than once,
// with a choice that avoids the bad entry and one that meets it.
TEST(VolumeLocation, OnlyTheWayToTheChosenPartitionIsJudged) {
  struct Case {
    const char* what;
    std::string bytes;
    int partition;
    const char* listed;  // the one file of the volume found, or null: 72
  };
  // The image is 65 sectors long, 0 to 64, so slot 4 starts just past its end. The zero entries
  // keep slots 2 and 3 empty and put the bad entry in the last slot.
  const std::string far_slot_4 =
      partition_table({{0x01, 1, 64}, {0, 0, 0}, {0, 0, 0}, {0x83, 65, 1000}}) +
      volume_with("FIRST      ");
  // With number 0 the search must pass over slot 1 by its type, without failing on its range, to
  // reach slot 2.
  const std::string far_linux_first =
      partition_table({{0x83, 100, 1000}, {0x01, 1, 64}}) + volume_with("SECOND     ");
  // The extended partition is sectors 65-66; its one logical partition would
  // reach past both.
  const std::string broken_chain = partition_table({{0x01, 1, 64}, {0x05, 65, 2}}) +
                                   volume_with("FIRST      ") + partition_table({{0x01, 1, 64}}) +
                                   std::string(512, '\0');
  // Logical 5 (not FAT) is far larger than the extended partition; logical 6
  // is sound.
  const std::string far_logical_5 =
      partition_table({{0x05, 1, 130}}) + partition_table({{0x83, 1, 200}, {0x05, 65, 65}}) +
      kEmptySectors + partition_table({{0x01, 1, 64}}) + volume_with("LOGIC6     ");
  // The chain loops back to its second link, after logical 6.
  const std::string loop_after_6 =
      partition_table({{0x05, 1, 130}}) + partition_table({{0x01, 1, 64}, {0x05, 65, 65}}) +
      volume_with("LOGIC5     ") + partition_table({{0x01, 1, 64}, {0x05, 65, 65}}) +
      volume_with("LOGIC6     ");
  // The logical partition itself, sectors 66 to 129, lies within the 130-sector image. Only the
  // extended partition that holds it reaches too far, and that is enough to fail number 5 but not
  // slot 1.
  const std::string far_extended = partition_table({{0x01, 1, 64}, {0x05, 65, 1000}}) +
                                   volume_with("FIRST      ") + partition_table({{0x01, 1, 64}}) +
                                   volume_with("LOGIC5     ");
  const Case cases[] = {
      {"slot 4 past the end, slot 1 chosen", far_slot_4, 1, "FIRST"},
      {"slot 4 past the end, the first FAT partition", far_slot_4, 0, "FIRST"},
      {"slot 4 past the end, slot 4 chosen", far_slot_4, 4, nullptr},
      {"a Linux partition past the end before the first FAT one", far_linux_first, 0, "SECOND"},
      {"the same, chosen", far_linux_first, 1, nullptr},
      {"a broken extended chain, slot 1 chosen", broken_chain, 1, "FIRST"},
      {"a broken extended chain, the first FAT partition", broken_chain, 0, "FIRST"},
      {"a broken extended chain, its logical partition", broken_chain, 5, nullptr},
      {"logical 5 outside the extended one, 6 chosen", far_logical_5, 6, "LOGIC6"},
      {"logical 5 outside the extended one, the first FAT partition", far_logical_5, 0, "LOGIC6"},
      {"logical 5 outside the extended one, chosen", far_logical_5, 5, nullptr},
      {"a chain that loops after logical 6, 6 chosen", loop_after_6, 6, "LOGIC6"},
      {"a chain that loops after logical 6, 7 chosen", loop_after_6, 7, nullptr},
      {"an extended partition past the end, slot 1 chosen", far_extended, 1, "FIRST"},
      {"an extended partition past the end, its logical partition", far_extended, 5, nullptr},
  };
  for (const Case& c : cases) {
    TempDirectory dir;
    if (c.listed == nullptr) {
      EXPECT_EQ(code_of([&] { drive_of(dir, c.bytes, {}, c.partition).list(); }), kDiskMediaError)
          << c.what;
      // A null `listed` must not reach the string comparison below.
      continue;
    }
    // Declared outside the lambda so that both the code and the names can be checked. The -1
    // expected from `code_of` stands for a call that did not fail.
    std::vector<std::string> listed;
    EXPECT_EQ(code_of([&] { listed = drive_of(dir, c.bytes, {}, c.partition).list(); }), -1)
        << c.what;
    EXPECT_EQ(listed, std::vector<std::string>{c.listed}) << c.what;
  }
}

}  // namespace
}  // namespace dl::host::fat

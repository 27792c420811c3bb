/*
 * Checks the disk that sends each drive letter to a host directory or to a FAT image, as its
 * DriveMap says. Letters are looked up at each call, so a missing directory or image does no harm
 * until its drive is used. The tests compare how unmapped letters, missing directories and images
 * answer the same operations, and which failures carry the letter of the drive.
 */
#include "host/disk/drive_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "host/disk/drive_map.h"
#include "services/channels.h"
#include "support/expect_code.h"
#include "support/fat_image.h"
#include "support/temp_directory.h"

namespace dl::host {
namespace {

using test::code_of;
using test::fat_board;
using test::TempDirectory;
using test::write_host_file;

// The failure an operation raises, or none when it returns.
template <typename Body>
std::optional<Failure> failure_of(Body&& body) {
  try {
    body();
  } catch (const Failure& failure) {
    // The whole failure is kept, where code_of() gives the code alone, because the tests below
    // look at its drive too.
    return failure;
  }
  return std::nullopt;
}

// Questions about a letter with no drive get an empty answer: no names, no entries, null for a
// file to be read. Making or removing a file raises kDiskNotReady instead, so a lost write cannot
// pass for an empty disk.
TEST(DriveTable, AnUnmappedLetterNamesNoDrive) {
  TempDirectory dir;
  DriveMap drives;
  drives.set('C', dir.path());
  DriveTable disk(drives, 'C');
  EXPECT_TRUE(disk.has_drive('C'));
  EXPECT_FALSE(disk.has_drive('Q'));
  EXPECT_FALSE(disk.has_drive('Z'));
  EXPECT_FALSE(disk.has_drive('c')) << "letters are upper case";
  EXPECT_EQ(disk.current_drive(), 'C');
  EXPECT_TRUE(disk.list('Q').empty());
  EXPECT_TRUE(disk.host_entries('Q').empty());
  EXPECT_FALSE(disk.exists('Q', "DIR01"));
  EXPECT_EQ(disk.open('Q', "DIR01", Access::Read), nullptr);
  EXPECT_EQ(code_of([&] { disk.open('Q', "BBS.ERR", Access::Replace); }), kDiskNotReady);
  EXPECT_EQ(code_of([&] { disk.open('Q', "BBS.TMP", Access::ReadWrite); }), kDiskNotReady);
  EXPECT_EQ(code_of([&] { disk.remove('Q', "DIR01"); }), kDiskNotReady);
}

TEST(DriveTable, EachLetterGoesToItsDirectoryOrImage) {
  TempDirectory dir;
  write_host_file(dir / "DIR01", "HOST\r\nX\r\n");
  write_host_file(dir / "board.image", fat_board().bytes());
  DriveMap drives;
  drives.set('C', dir.path());
  drives.set('D', dir / "board.image");
  // The part after the @ picks a directory inside the image, so D and E share one image file but
  // list different directories.
  drives.set('E', dir / "board.image@/SUB");
  DriveTable disk(drives, 'C');
  EXPECT_EQ(disk.current_drive(), 'C');
  EXPECT_TRUE(disk.has_drive('D'));
  EXPECT_FALSE(disk.has_drive('F'));
  EXPECT_EQ(disk.list('C'), std::vector<std::string>{"DIR01"}) << "board.image is no 8.3 name";
  EXPECT_EQ(disk.list('D').front(), "DIR02");
  EXPECT_EQ(disk.list('E'), std::vector<std::string>{"INSIDE.TXT"});
  EXPECT_EQ(disk.list('F'), std::vector<std::string>{});

  // The program's channels over it: reading works, every write is refused.
  Channels channels(disk, false, nullptr);
  channels.open(3, ChannelMode::Input, "D:DIR01");
  EXPECT_EQ(std::string(channels.read_line(3)), "HEADER");
  EXPECT_EQ(std::string(channels.read_line(3)), "B");
  channels.close(3);
  channels.open(3, ChannelMode::Input, "C:DIR01");
  EXPECT_EQ(std::string(channels.read_line(3)), "HOST");
  channels.close(3);
  EXPECT_CODE(kDiskWriteProtect, channels.open(1, ChannelMode::Output, "D:BBS.ERR"));
  // 13 is the record length of the catalogue's work file: 12 bytes of name and 1 of drive.
  EXPECT_CODE(kDiskWriteProtect, channels.open(2, ChannelMode::Records, "D:BBS.TMP", 13));
  // Deleting tells two cases apart: a file the image holds is write protected, one it does not
  // hold is not found.
  EXPECT_CODE(kDiskWriteProtect, channels.delete_file("D:DIR01"));
  EXPECT_CODE(kFileNotFound, channels.delete_file("D:BBS.TMP"));
  // A refused open must leave its channel closed, or channel 1 could not be opened on C just
  // below.
  EXPECT_FALSE(channels.is_open(1) || channels.is_open(2));
  channels.open(1, ChannelMode::Output, "C:BBS.ERR");
  channels.close_all();
}

// Only a host directory changed a while ago vouches for its listing: an image,
// an unmapped letter or a missing directory is listed again.
TEST(DriveTable, OnlyASettledHostDirectoryHasAStamp) {
  TempDirectory dir;
  ASSERT_EQ(::mkdir((dir / "c").c_str(), 0755), 0);
  write_host_file(dir / "board.image", fat_board().bytes());
  const timespec long_ago[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  // The image is set back an hour as well, so that its lack of a stamp comes from being an image
  // and not from its age.
  for (const char* name : {"c", "board.image"}) {
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), long_ago, 0), 0);
  }
  DriveMap drives;
  drives.set('C', dir / "c");
  drives.set('D', dir / "board.image");
  drives.set('E', dir / "missing");
  DriveTable disk(drives, 'C');
  EXPECT_TRUE(disk.directory_stamp('C'));
  EXPECT_FALSE(disk.directory_stamp('D'));
  EXPECT_FALSE(disk.directory_stamp('E'));
  EXPECT_FALSE(disk.directory_stamp('Q'));
}

// Whichever operation of a drive raises a 71, the failure names the letter:
// the JSON document's end says which drive was not ready.
TEST(DriveTable, ANotReadyDriveIsNamed) {
  TempDirectory dir;
  ASSERT_EQ(::mkdir((dir / "c").c_str(), 0755), 0);
  write_host_file(dir / "board.img", fat_board().bytes());
  DriveMap drives;
  drives.set('C', dir / "c");
  drives.set('D', dir / "missing");
  drives.set('F', dir / "board.img");
  drives.set('G', dir / "board.img@/NONE");
  DriveTable disk(drives, 'C');
  // The drives fail in three ways: D is a missing host directory, Q has no mapping, and G is a
  // sound image without the directory named after the @. C and F are sound.
  struct Case {
    const char* what;
    char drive;
    std::function<void()> body;
  };
  const Case cases[] = {
      {"listing a missing directory", 'D', [&] { disk.list('D'); }},
      {"its entries", 'D', [&] { disk.host_entries('D'); }},
      {"looking a name up in it", 'D', [&] { disk.exists('D', "DIR01"); }},
      {"opening a file of it", 'D', [&] { disk.open('D', "DIR01", Access::Read); }},
      {"making a file in it", 'D', [&] { disk.open('D', "BBS.ERR", Access::Replace); }},
      {"removing a file of it", 'D', [&] { disk.remove('D', "DIR01"); }},
      {"making a file on an unmapped letter", 'Q',
       [&] { disk.open('Q', "BBS.ERR", Access::Replace); }},
      {"an image's missing directory", 'G', [&] { disk.list('G'); }},
  };
  for (const Case& c : cases) {
    std::optional<Failure> failure = failure_of(c.body);
    // Has to end the test when nothing was raised, as the lines below read the failure.
    ASSERT_TRUE(failure) << c.what;
    EXPECT_EQ(failure->code, kDiskNotReady) << c.what;
    EXPECT_EQ(failure->drive, c.drive) << c.what;
  }
  // Other failures than 71 name no drive.
  std::optional<Failure> protect = failure_of([&] { disk.open('F', "BBS.ERR", Access::Replace); });
  ASSERT_TRUE(protect);
  EXPECT_EQ(protect->code, kDiskWriteProtect);
  EXPECT_EQ(protect->drive, 0);
}

// The entries of an image drive are its visible files.
TEST(DriveTable, AnImagesEntriesAreItsFiles) {
  TempDirectory dir;
  write_host_file(dir / "board.img", fat_board().bytes());
  DriveMap drives;
  drives.set('C', dir.path());
  drives.set('D', dir / "board.img");
  DriveTable disk(drives, 'C');
  std::vector<std::string> seen;
  for (const HostEntry& entry : disk.host_entries('D')) {
    EXPECT_FALSE(entry.hidden) << entry.host_name;
    seen.push_back(entry.host_name + " as " + entry.dos_name);
  }
  // An image's names are taken as stored: lower.txt stays in lower case in both names, where the
  // name of a host file would be folded to capitals.
  EXPECT_EQ(seen, (std::vector<std::string>{"DIR02 as DIR02", "DIR01 as DIR01", "RO.TXT as RO.TXT",
                                            "\xE5X.TXT as \xE5X.TXT", "lower.txt as lower.txt"}));
  // Both ways of asking must agree on the count, or a file could be seen by one and missed by the
  // other.
  EXPECT_EQ(disk.list('D').size(), seen.size());
}

}  // namespace
}  // namespace dl::host

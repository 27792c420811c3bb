/*
 * Checks the drive that serves files out of a FAT disk image. Most tests build a volume in memory,
 * put damage or odd entries into it, write its bytes to a scratch file through drive_of, and then
 * ask the drive to list, find or open. Reading goes through the block file that open gives, so
 * failures can come either from the drive call or from the file. Three kinds of failure are kept
 * apart: write protection for changes, "not ready" when the image, partition or directory cannot
 * be found, and a media error for a damaged volume. The last test swaps the image file under a
 * living drive, where the order of its steps matters.
 */
#include "host/disk/fat/image_drive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "host/disk/fat/image_location.h"
#include "support/expect_code.h"
#include "support/fat_image.h"
#include "support/temp_directory.h"

namespace dl::host::fat {
namespace {

using test::code_of;
using test::fat_board;
using test::FatImage;
using test::kDirectory;
using test::kFile;
using test::TempDirectory;
using test::volume_with;
using test::write_host_file;

// Asks for 16 bytes more than the file's size and keeps what was given, so a file that reads on
// past its size yields a longer string and fails the comparison.
std::string read_all(BlockFile& file) {
  std::string bytes(static_cast<std::size_t>(file.size()) + 16, '\0');
  std::size_t got = file.read_at(0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  bytes.resize(got);
  return bytes;
}

// The bytes repeat every 23, which does not divide 512, so each cluster of a test file starts at
// another point of the cycle: offsets 0, 6, 12 and 18 for the first four. A cluster read from the
// wrong place therefore shows up in the comparison.
std::string pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i % 23);
  return bytes;
}

// An image with these bytes in a scratch file, as a drive.
ImageDrive drive_of(const TempDirectory& dir, const std::string& bytes,
                    std::vector<std::string> directory = {}, int partition = 0) {
  // The name is the same for each call, so a second call on one directory replaces the image under
  // a drive made earlier. The directory must outlive the drive, which is given the path and not
  // the bytes.
  write_host_file(dir / "board.img", bytes);
  return ImageDrive(ImageLocation{dir / "board.img", partition, std::move(directory)});
}

TEST(ImageDrive, ListsOrdinaryFilesInEntryOrderAsStored) {
  TempDirectory dir;
  ImageDrive drive = drive_of(dir, fat_board().bytes());
  // The order is that of the entries, not of the alphabet, and lower case stays as stored. The
  // name beginning with byte E5 is a live file: FAT marks deleted entries with that byte and
  // stores a real leading E5 as 05, which the listing has to turn back.
  EXPECT_EQ(drive.list(),
            (std::vector<std::string>{"DIR02", "DIR01", "RO.TXT", "\xE5X.TXT", "lower.txt"}));
  EXPECT_EQ(drive_of(dir, fat_board().bytes(), {"SUB"}).list(),
            std::vector<std::string>{"INSIDE.TXT"});
}

TEST(ImageDrive, OpensAnyFileByNameButNoDirectoryOrLabel) {
  TempDirectory dir;
  ImageDrive drive = drive_of(dir, fat_board().bytes());
  // HIDDEN.DAT and SYSTEM.DAT are absent from the listing checked above and still open by name.
  // The lower-case "dir02" finds DIR02, so lookup ignores case.
  for (const char* name : {"DIR01", "dir02", "HIDDEN.DAT", "SYSTEM.DAT", "RO.TXT"}) {
    EXPECT_TRUE(drive.exists(name)) << name;
    EXPECT_NE(drive.open(name, Access::Read), nullptr) << name;
  }
  // A name that is not an ordinary file of this directory gives false and a null file, not a
  // failure code; the empty name is treated alike. INSIDE.TXT exists, but in SUB, and a lookup
  // does not descend.
  for (const char* name : {"SUB", "BOARD", "OLD.TXT", "AFTER.TXT", "INSIDE.TXT", "DIR03", ""}) {
    EXPECT_FALSE(drive.exists(name)) << name;
    EXPECT_EQ(drive.open(name, Access::Read), nullptr) << name;
  }
  std::unique_ptr<BlockFile> file = drive.open("DIR01", Access::Read);
  EXPECT_EQ(read_all(*file), "HEADER\r\nB\r");
}

TEST(ImageDrive, AFileTellsTheDayOfItsEntry) {
  FatImage image(FatImage::Type::Fat12);
  image.add_entry(0, "NEW     ARC", kFile, 0, 0);
  image.add_entry(0, "OLD     ARC", kFile, 0, 0);
  // The root directory of this volume begins at sector 3; the date is the
  // word at byte 24 of an entry: 1994-03-07, then none kept.
  const std::size_t root = 3 * 512;
  // A FAT date holds the years since 1980 from bit 9, the month from bit 5 and the day below: 14,
  // 3 and 7 make 1994-03-07. OLD.ARC, 32 bytes further on, keeps a zero word, whose month and day
  // 0 are no date.
  image.put(root + 24, (14 << 9) | (3 << 5) | 7, 2);
  TempDirectory dir;
  ImageDrive drive = drive_of(dir, image.bytes());
  EXPECT_EQ(drive.open("NEW.ARC", Access::Read)->date(), (FileDate{1994, 3, 7}));
  EXPECT_EQ(drive.open("OLD.ARC", Access::Read)->date(), std::nullopt);
}

TEST(ImageDrive, ReadsAFragmentedChainUpToTheSize) {
  FatImage image(FatImage::Type::Fat12);
  const std::string content = pattern(1300, 'a');
  image.add_entry(0, "DATA       ", kFile, 4, 1300);
  image.chain({4, 9, 6, 11});  // a chain longer than the size needs is read up to the size
  image.put_cluster(4, content.substr(0, 512));
  image.put_cluster(9, content.substr(512, 512));
  // The 1300 bytes take 512, 512 and 276 from clusters 4, 9 and 6. The text after the 276 would
  // appear in read_all's spare bytes if the size did not end the read.
  image.put_cluster(6, content.substr(1024) + "beyond the size");
  TempDirectory dir;
  ImageDrive drive = drive_of(dir, image.bytes());
  std::unique_ptr<BlockFile> file = drive.open("DATA", Access::Read);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), 1300u);
  EXPECT_EQ(read_all(*file), content);

  std::string part(20, '\0');
  auto* bytes = reinterpret_cast<std::uint8_t*>(part.data());
  EXPECT_EQ(file->read_at(1290, bytes, 20), 10u);
  EXPECT_EQ(part.substr(0, 10), content.substr(1290));
  EXPECT_EQ(file->read_at(1300, bytes, 20), 0u);
  // Bytes 500 to 519 are the last 12 of cluster 4 and the first 8 of cluster 9. Coming after reads
  // near the end, this also shows that a position is found afresh when it lies before the last
  // one.
  EXPECT_EQ(file->read_at(500, bytes, 20), 20u) << "backwards, across a cluster edge";
  EXPECT_EQ(part, content.substr(500, 20));
  file->close();
}

// The read calls (read, pread, ...) this process has made, as the kernel
// counts them; none where it does not say.
std::optional<std::uint64_t> read_calls() {
  // Each line there is a key with its colon and a number, so the stream splits into pairs. If the
  // file cannot be opened the loop does not run and the result is empty.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "syscr:") return value;
  }
  return std::nullopt;
}

// The read calls that `body` makes, less those of looking at the count.
std::uint64_t reads_during(const std::function<void()>& body) {
  // Looking at the count makes read calls itself, so two idle looks first measure what one costs.
  // If a look costs 2 and the body makes 1, end - start is 3 and the result is 1. The count must
  // be available: the optionals are used unchecked, so a caller tests read_calls() first.
  const std::uint64_t idle_start = *read_calls();
  const std::uint64_t idle_end = *read_calls();
  const std::uint64_t start = *read_calls();
  body();
  const std::uint64_t end = *read_calls();
  return end - start - (idle_end - idle_start);
}

TEST(ImageDrive, ReadsClustersThatFollowOneAnotherInOneRead) {
  if (!read_calls()) GTEST_SKIP() << "the kernel counts no read calls here (/proc/self/io)";
  struct Case {
    const char* what;
    std::vector<std::uint32_t> chain;
    std::uint64_t reads;
  };
  // The content is 1636 bytes, four clusters. The reads expected are the runs of rising
  // neighbours: 4, 5, 9, 10 is two runs, while 7, 6, 5, 4 is four, since no cluster is followed by
  // the next higher one.
  const Case cases[] = {
      {"one run", {4, 5, 6, 7}, 1},
      {"two runs", {4, 5, 9, 10}, 2},
      {"a run going backwards", {7, 6, 5, 4}, 4},
      {"no two in a row", {4, 6, 8, 10}, 4},
  };
  const std::string content = pattern(3 * 512 + 100, 'k');
  for (const Case& c : cases) {
    FatImage image(FatImage::Type::Fat12);
    image.add_entry(0, "DATA       ", kFile, c.chain[0],
                    static_cast<std::uint32_t>(content.size()));
    for (std::size_t i = 0; i < c.chain.size(); ++i) {
      image.set_fat(c.chain[i], i + 1 < c.chain.size() ? c.chain[i + 1] : image.end_of_chain());
      image.put_cluster(c.chain[i], content.substr(i * 512, 512));
    }
    TempDirectory dir;
    ImageDrive drive = drive_of(dir, image.bytes());
    // Opened before the counting starts, so that mounting and finding the file are not counted.
    // The expected numbers leave no room for reading the FAT during read_all.
    std::unique_ptr<BlockFile> file = drive.open("DATA", Access::Read);
    ASSERT_NE(file, nullptr) << c.what;
    std::string bytes;
    EXPECT_EQ(reads_during([&] { bytes = read_all(*file); }), c.reads) << c.what;
    EXPECT_EQ(bytes, content) << c.what;
  }
}

TEST(ImageDrive, TheClusterHighWordCountsOnFat32Only) {
  FatImage fat12(FatImage::Type::Fat12);
  // The high word is 1 and the low word 3. FAT12 has no use for the high word, so this is cluster
  // 3.
  fat12.add_entry(0, "FILE       ", kFile, 0x10003, 4);
  fat12.chain({3});
  fat12.put_cluster(3, "DATA");
  TempDirectory dir;
  EXPECT_EQ(read_all(*drive_of(dir, fat12.bytes()).open("FILE", Access::Read)), "DATA");

  FatImage fat32(FatImage::Type::Fat32);
  fat32.add_entry(0, "FILE       ", kFile, 3, 4);
  fat32.add_entry(0, "HIGH       ", kFile, 0x10003, 4);
  fat32.chain({3});
  fat32.put_cluster(3, "DATA");
  ImageDrive drive = drive_of(dir, fat32.bytes());
  EXPECT_EQ(drive.list(), (std::vector<std::string>{"FILE", "HIGH"}));
  EXPECT_EQ(read_all(*drive.open("FILE", Access::Read)), "DATA");
  // On FAT32 both words count and the entry points at cluster 65539, not 3. The listing above
  // still names the file, because the fault is met when the file is opened.
  EXPECT_CODE(kDiskMediaError, drive.open("HIGH", Access::Read));
}

TEST(ImageDrive, WritingIsWriteProtected) {
  TempDirectory dir;
  ImageDrive drive = drive_of(dir, fat_board().bytes());
  EXPECT_CODE(kDiskWriteProtect, drive.open("DIR01", Access::ReadWrite));
  // BBS.TMP does not exist, yet opening it for writing reports write protection, as creating it
  // would change the disk. Removing it below reports a missing file instead: remove looks the name
  // up before it refuses.
  EXPECT_CODE(kDiskWriteProtect, drive.open("BBS.TMP", Access::ReadWrite));
  EXPECT_CODE(kDiskWriteProtect, drive.open("BBS.ERR", Access::Replace));
  EXPECT_CODE(kDiskWriteProtect, drive.remove("DIR01"));
  EXPECT_CODE(kFileNotFound, drive.remove("BBS.TMP"));
  std::unique_ptr<BlockFile> file = drive.open("DIR01", Access::Read);
  const std::uint8_t byte = 'X';
  // The refusal holds on the file too, not just at open, and the read after it shows the content
  // untouched.
  EXPECT_CODE(kDiskWriteProtect, file->write_at(0, &byte, 1));
  EXPECT_EQ(read_all(*file), "HEADER\r\nB\r");
}

TEST(ImageDrive, MissingImagePartitionOrDirectoryIsNotReady) {
  TempDirectory dir;
  EXPECT_CODE(kDiskNotReady, ImageDrive(ImageLocation{dir / "none.img", 0, {}}).list());
  EXPECT_CODE(kDiskNotReady, ImageDrive(ImageLocation{dir.path(), 0, {}}).list());
  EXPECT_EQ(code_of([&] { drive_of(dir, fat_board().bytes(), {}, 1).list(); }), kDiskNotReady)
      << "a bare volume";
  EXPECT_CODE(kDiskNotReady, drive_of(dir, fat_board().bytes(), {"NONE"}).list());
  EXPECT_EQ(code_of([&] { drive_of(dir, fat_board().bytes(), {"DIR01"}).list(); }), kDiskNotReady)
      << "a file";
  // SUB holds no SUB, so the drive's own directory cannot be found. exists then fails with "not
  // ready" and does not answer false, which would mean a readable directory without the file.
  EXPECT_CODE(kDiskNotReady, drive_of(dir, fat_board().bytes(), {"SUB", "SUB"}).exists("X"));
}

TEST(ImageDrive, DamageIsAMediaErrorWhereItIsMet) {
  struct Case {
    const char* what;
    std::function<void(FatImage&)> damage;
    std::vector<std::string> directory;  // the drive's directory
    const char* opened;                  // the file opened, or null: the drive is listed
    std::size_t length = 64 * 512;       // the image's bytes kept
  };
  // SUB already has three entries, and 13 more make 16 of 32 bytes, exactly one 512-byte cluster.
  // With no empty entry left to end the directory, the reader has to follow the FAT and so meets
  // the loop.
  auto fill = [](FatImage& image, std::uint32_t directory) {
    for (int i = 0; i < 13; ++i) image.add_entry(directory, "FILL       ", kFile, 0, 0);
  };
  const Case cases[] = {
      {"an image cut short", [](FatImage&) {}, {}, nullptr, 63 * 512},
      {"an image of half a sector", [](FatImage&) {}, {}, nullptr, 256},
      {"an empty image", [](FatImage&) {}, {}, nullptr, 0},
      {"a wiped boot sector",
       [](FatImage& i) {
         i.put(0, 0, 4);
         i.put(11, 0, 4);
       },
       {},
       nullptr},
      {"a volume larger than the image", [](FatImage& i) { i.put(19, 65, 2); }, {}, nullptr},
      {"absurd sectors a cluster", [](FatImage& i) { i.put(13, 3, 1); }, {}, nullptr},
      {"a chain that loops", [](FatImage& i) { i.set_fat(9, 4); }, {}, "DATA"},
      {"a loop past the size",
       [](FatImage& i) {
         // The chain becomes 4, 9, 6, 11, 6 and so on. The size needs just the first three, so
         // this fails only if the chain is followed to its end at open; a longer chain that does
         // end is accepted elsewhere.
         i.set_fat(6, 11);
         i.set_fat(11, 6);
       },
       {},
       "DATA"},
      {"a chain leaving the volume", [](FatImage& i) { i.set_fat(9, 0xF00); }, {}, "DATA"},
      {"a chain meeting a free cluster", [](FatImage& i) { i.set_fat(9, 0); }, {}, "DATA"},
      {"a chain meeting a reserved cluster", [](FatImage& i) { i.set_fat(9, 1); }, {}, "DATA"},
      {"a chain meeting a bad cluster", [](FatImage& i) { i.set_fat(9, 0xFF7); }, {}, "DATA"},
      {"a chain shorter than the size",
       [](FatImage& i) {
         // Two clusters hold 1024 bytes, short of the 1300 in the entry.
         i.chain({4, 9});
       },
       {},
       "DATA"},
      {"a file in cluster 0", [](FatImage&) {}, {}, "ZERO"},
      {"a file beyond the volume", [](FatImage&) {}, {}, "FAR"},
      {"a directory that loops",
       [&](FatImage& i) {
         fill(i, 5);
         i.set_fat(5, 5);
       },
       {"SUB"},
       nullptr},
      {"a directory in cluster 0", [](FatImage&) {}, {"BAD"}, nullptr},
      {"a directory beyond the volume", [](FatImage&) {}, {"FARDIR"}, nullptr},
  };
  for (const Case& c : cases) {
    FatImage image(FatImage::Type::Fat12);
    // ZERO, FAR, BAD and FARDIR are bad in each case, so the cases also show that unused bad
    // entries do not disturb the others. INSIDE.TXT has cluster 0 as well, but with size 0, which
    // is how an empty file is stored.
    image.add_entry(0, "DATA       ", kFile, 4, 1300);
    image.chain({4, 9, 6});
    image.add_entry(0, "ZERO       ", kFile, 0, 5);
    image.add_entry(0, "FAR        ", kFile, 4000, 5);
    image.add_entry(0, "SUB        ", kDirectory, 5, 0);
    image.add_entry(0, "BAD        ", kDirectory, 0, 0);
    image.add_entry(0, "FARDIR     ", kDirectory, 4000, 0);
    image.chain({5});
    image.add_entry(5, ".          ", kDirectory, 5, 0);
    image.add_entry(5, "..         ", kDirectory, 0, 0);
    image.add_entry(5, "INSIDE  TXT", kFile, 0, 0);
    c.damage(image);
    TempDirectory dir;
    // Made outside code_of, so a damaged image must not fail here; the error belongs to the first
    // call that uses the drive.
    ImageDrive drive = drive_of(dir, image.bytes().substr(0, c.length), c.directory);
    if (c.opened == nullptr) {
      EXPECT_EQ(code_of([&] { drive.list(); }), kDiskMediaError) << c.what;
    } else {
      // The three are DATA, ZERO and FAR; directories are not listed. Damage to a file's chain
      // leaves the listing working.
      EXPECT_EQ(drive.list().size(), 3u) << c.what << ": listed";
      EXPECT_EQ(code_of([&] { drive.open(c.opened, Access::Read); }), kDiskMediaError) << c.what;
    }
  }
}

// Sets the modification time of the file at `path`.
void set_modified(const std::string& path, const timespec& modified) {
  // The first time is the last access, left as it is. A failed ASSERT in here returns from this
  // helper only, and the calling test goes on.
  const timespec times[2] = {{0, UTIME_OMIT}, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

timespec modified_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mtim;
}

TEST(ImageDrive, MountsAgainOnlyWhenTheImageFileChanges) {
  // Two volumes of one size, each holding one file of its own.
  FatImage first_image(FatImage::Type::Fat12);
  first_image.add_entry(0, "FIRST      ", kFile, 2, 5);
  first_image.chain({2});
  first_image.put_cluster(2, "first");
  const std::string first = first_image.bytes();
  const std::string second = volume_with("SECOND     ");
  // With sizes equal, a later swap cannot be noticed by size, which leaves the time and the
  // identity of the file as the things tested.
  ASSERT_EQ(first.size(), second.size());
  TempDirectory dir;
  const std::string path = dir / "board.img";
  ImageDrive drive = drive_of(dir, first);
  EXPECT_EQ(drive.list(), std::vector<std::string>{"FIRST"});

  // Written over in place, size and time as they were: the same file as far
  // as the drive can tell, so it is not read again.
  const timespec modified = modified_of(path);
  write_host_file(path, second);
  set_modified(path, modified);
  // The stale answer is the expected one. The file's status change time did move, since neither a
  // write nor utimensat can avoid that, so the drive must not go by it.
  EXPECT_EQ(drive.list(), std::vector<std::string>{"FIRST"});
  EXPECT_TRUE(drive.exists("FIRST"));

  // Its time changed: mounted afresh, for every call.
  set_modified(path, {modified.tv_sec + 1, modified.tv_nsec});
  EXPECT_EQ(drive.list(), std::vector<std::string>{"SECOND"});
  EXPECT_FALSE(drive.exists("FIRST"));
  EXPECT_NE(drive.open("SECOND", Access::Read), nullptr);

  // Another file put in its place, of the same size and time: mounted afresh.
  write_host_file(dir / "new.img", first);
  set_modified(dir / "new.img", modified_of(path));
  // The rename brings in another inode with the same size and time, so identity alone tells the
  // two apart.
  ASSERT_EQ(std::rename((dir / "new.img").c_str(), path.c_str()), 0);
  EXPECT_EQ(drive.list(), std::vector<std::string>{"FIRST"});
  // Kept open until the end of the test. Its image is unlinked below and the path is then used by
  // a new file, so its reads must not go back through the path.
  std::unique_ptr<BlockFile> file = drive.open("FIRST", Access::Read);

  // Gone, back, cut short: each call meets the image as it is now, and a
  // failed mount is met again; a file opened before reads on.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_CODE(kDiskNotReady, drive.list());
  EXPECT_CODE(kDiskNotReady, drive.exists("FIRST"));
  write_host_file(path, second);
  EXPECT_EQ(drive.list(), std::vector<std::string>{"SECOND"});
  ASSERT_EQ(::truncate(path.c_str(), 256), 0);
  EXPECT_CODE(kDiskMediaError, drive.list());
  // The mount that worked before the cut must not be used again: after the failed listing, open
  // fails too.
  EXPECT_CODE(kDiskMediaError, drive.open("SECOND", Access::Read));
  EXPECT_EQ(read_all(*file), "first");
}

}  // namespace
}  // namespace dl::host::fat

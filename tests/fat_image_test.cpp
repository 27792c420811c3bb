/*
 * Checks the reading of FAT volumes out of image files, from the bottom up: the boot sector's
 * parse, then directories, cluster chains and partition tables through ImageDrive, then the
 * selector after a drive path, and last the program's channels over a mapped disk. FatImage builds
 * the images in memory, some are damaged or joined to partition tables, and drive_of() writes them
 * to a scratch file. The failure codes carry the meaning: kDiskNotReady for what is not there,
 * kDiskMediaError for what is there but broken, kDiskWriteProtect for writing.
 */
#include "support/fat_image.h"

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
#include "host/disk/fat/boot_sector.h"
#include "host/disk/fat/image_drive.h"
#include "host/disk/fat/image_location.h"
#include "host/disk/mapped_disk.h"
#include "services/channels.h"
#include "support/expect_code.h"
#include "support/temp_directory.h"

namespace dl::host::fat {
namespace {

using test::code_of;
using test::FatImage;
using test::partition_table;
using test::TempDirectory;
using test::write_host_file;

constexpr std::uint8_t kFile = 0x20;
constexpr std::uint8_t kReadOnly = 0x01;
constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kLabel = 0x08;
constexpr std::uint8_t kDirectory = 0x10;
// The four low attribute bits together, 0x01 + 0x02 + 0x04 + 0x08. A long-name entry therefore
// also shows the bits of a hidden file and of a label.
constexpr std::uint8_t kLongName = 0x0F;

std::string read_all(BlockFile& file) {
  // Asks for 16 bytes more than the file has, so a read that ran past the size would show in the
  // result.
  std::string bytes(static_cast<std::size_t>(file.size()) + 16, '\0');
  std::size_t got = file.read_at(0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  bytes.resize(got);
  return bytes;
}

std::string pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  // The pattern repeats every 23 bytes, which does not divide 512: the second cluster starts 6
  // letters further on than the first, so swapped clusters are noticed.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i % 23);
  return bytes;
}

// An image with these bytes in a scratch file, as a drive.
ImageDrive drive_of(const TempDirectory& dir, const std::string& bytes,
                    std::vector<std::string> directory = {}, int partition = 0) {
  // Each call writes the same board.img, so a second call in one directory replaces the image
  // under a drive made before.
  write_host_file(dir / "board.img", bytes);
  return ImageDrive(ImageLocation{dir / "board.img", partition, std::move(directory)});
}

// The boot sector's parse after setting little-endian fields.
struct Field {
  // Offset and width are in bytes, counted from the start of the boot sector.
  std::size_t offset;
  std::uint32_t value;
  int width;
};
std::optional<BootSector> parse_with(std::initializer_list<Field> fields,
                                     FatImage::Type type = FatImage::Type::Fat12) {
  // Starts from a sound volume, so a refusal comes from the fields given and from nothing else.
  FatImage image(type);
  for (const Field& field : fields) image.put(field.offset, field.value, field.width);
  return parse_boot_sector(reinterpret_cast<const std::uint8_t*>(image.bytes().data()));
}

// The FAT12 volume has 64 sectors of 512 bytes: 1 boot sector, 2 FATs of 1 sector and 1 sector for
// 16 root entries of 32 bytes. The data start at sector 4, which leaves 60 clusters. FAT32 has no
// fixed root, so its data start at sector 3 and leave 61 clusters, the root being a chain from
// cluster 2.
TEST(BootSector, DescribesTheVolume) {
  std::optional<BootSector> fat12 = parse_with({});
  ASSERT_TRUE(fat12);
  EXPECT_EQ(fat12->type, FatType::Fat12);
  EXPECT_EQ(fat12->cluster_count, 60u);
  EXPECT_EQ(fat12->cluster_bytes, 512u);
  EXPECT_EQ(fat12->fat_offset, 512u);
  EXPECT_EQ(fat12->root_offset, 1536u);
  EXPECT_EQ(fat12->root_entries, 16u);
  EXPECT_EQ(fat12->data_offset, 2048u);
  EXPECT_EQ(fat12->volume_bytes, 64u * 512);

  std::optional<BootSector> fat32 = parse_with({}, FatImage::Type::Fat32);
  ASSERT_TRUE(fat32);
  EXPECT_EQ(fat32->type, FatType::Fat32);
  EXPECT_EQ(fat32->cluster_count, 61u);
  EXPECT_EQ(fat32->root_cluster, 2u);
  EXPECT_EQ(fat32->data_offset, 1536u);

  // With mirroring off, the FAT named in the flags is the one in use.
  std::optional<BootSector> second =
      parse_with({{16, 2, 1}, {40, 0x81, 2}, {44, 2, 4}}, FatImage::Type::Fat32);
  // In the flags 0x81 the high bit turns mirroring off and the low bits name FAT 1, the second
  // one. It begins at sector 3, behind the first.
  ASSERT_TRUE(second);
  EXPECT_EQ(second->fat_offset, 3u * 512);
  EXPECT_FALSE(parse_with({{40, 0x81, 2}}, FatImage::Type::Fat32)) << "only one FAT";
}

TEST(BootSector, TypeFollowsTheClusterCount) {
  // 16-sector FATs: the data start at sector 34.
  auto type_for = [](std::uint32_t clusters) -> std::optional<FatType> {
    // With 256-sector FATs the data start at 1 + 2 * 256 + 1 = 514. A cluster is one sector, so
    // the total is the start of the data plus the clusters. The 16-bit total at offset 19 is set
    // to 0 to make the 32-bit one at offset 32 count.
    std::optional<BootSector> boot =
        parse_with({{22, clusters < 65525 ? 16u : 256u, 2},
                    {19, 0, 2},
                    {32, (clusters < 65525 ? 34 : 514) + clusters, 4}});
    if (!boot) return std::nullopt;
    EXPECT_EQ(boot->cluster_count, clusters);
    return boot->type;
  };
  // The count of clusters alone decides the type: 4084 is the last FAT12 and 4085 the first FAT16.
  EXPECT_EQ(type_for(4084), FatType::Fat12);
  EXPECT_EQ(type_for(4085), FatType::Fat16);
  EXPECT_EQ(type_for(65524), std::nullopt) << "16 sectors of FAT hold 4096 entries";
  // The largest FAT16 needs the longer FAT: 256 sectors hold 65536 entries of 16 bits, enough for
  // 65524 clusters and the two entries in front that belong to none.
  EXPECT_EQ(parse_with({{22, 256, 2}, {19, 0, 2}, {32, 514 + 65524, 4}})->type, FatType::Fat16);
  EXPECT_EQ(type_for(65525), std::nullopt) << "too many clusters for a 16-bit FAT";
}

TEST(BootSector, AbsurdValuesAreNoBootSector) {
  struct Case {
    const char* what;
    std::initializer_list<Field> fields;
    FatImage::Type type = FatImage::Type::Fat12;
  };
  // Some rows sit right at a limit. With 4 sectors the data would start where the volume ends.
  // With 1004 sectors the 1000 clusters need about 1500 bytes of 12-bit entries, but the FAT has
  // 512. The FAT32 volume has clusters 2 to 62, so a root in 63 is the first one outside.
  const Case cases[] = {
      {"no jump", {{0, 0, 1}}},
      {"0 bytes a sector", {{11, 0, 2}}},
      {"300 bytes a sector", {{11, 300, 2}}},
      {"8192 bytes a sector", {{11, 8192, 2}}},
      {"0 sectors a cluster", {{13, 0, 1}}},
      {"3 sectors a cluster", {{13, 3, 1}}},
      {"128 KiB clusters", {{11, 1024, 2}, {13, 128, 1}}},
      {"no reserved sector", {{14, 0, 2}}},
      {"no FAT", {{16, 0, 1}}},
      {"no sectors", {{19, 0, 2}, {32, 0, 4}}},
      {"a media byte of 0", {{21, 0, 1}}},
      {"a media byte of 0xF5", {{21, 0xF5, 1}}},
      {"a FAT32 with a fixed root", {{22, 0, 2}, {36, 1, 4}}},
      {"a FAT12 without a root", {{17, 0, 2}}},
      {"no room for a cluster", {{19, 4, 2}}},
      {"a FAT too short for the clusters", {{19, 4 + 1000, 2}}},
      {"a FAT32 root in cluster 0", {{44, 0, 4}}, FatImage::Type::Fat32},
      {"a FAT32 root beyond the volume", {{44, 63, 4}}, FatImage::Type::Fat32},
      {"a FAT32 FAT of 0 sectors", {{36, 0, 4}}, FatImage::Type::Fat32},
  };
  for (const Case& c : cases) EXPECT_FALSE(parse_with(c.fields, c.type)) << c.what;
}

// A root directory holding one entry of every kind, in a mixed order.
FatImage board() {
  // The first argument of add_entry() is the directory: 0 for the root, otherwise the cluster it
  // starts in. Entries keep the order of these calls, which the listing tests depend on.
  FatImage image(FatImage::Type::Fat12);
  image.add_entry(0, "DIR02      ", kFile, 2, 10);
  // The length is given because the name holds zero bytes, at which a plain literal would end.
  image.add_entry(0, std::string("Ad\0i\0r\0\0\0\0", 11), kLongName, 0, 0);
  image.add_entry(0, "DIR01      ", 0, 3, 10);
  image.add_entry(0, "HIDDEN  DAT", kHidden, 0, 0);
  image.add_entry(0, "SYSTEM  DAT", kSystem | kReadOnly, 0, 0);
  image.add_entry(0, "RO      TXT", kReadOnly | kFile, 0, 0);
  image.add_entry(0, "BOARD      ", kLabel, 0, 0);
  image.add_entry(0, "SUB        ", kDirectory, 5, 0);
  // A first byte of 0xE5 marks a deleted entry. A name that really begins with that byte is stored
  // with 0x05 instead, as in the next entry, and has to be listed with 0xE5 put back.
  image.add_entry(0, "\xE5OLD    TXT", kFile, 0, 0);
  image.add_entry(0, "\x05X      TXT", kFile, 0, 0);
  image.add_entry(0, "lower   txt", kFile, 0, 0);
  // A first byte of 0 ends the directory, so the sound entry after it must not be found.
  image.add_entry(0, std::string("\0FTER   TXT", 11), kFile, 0, 0);
  image.add_entry(0, "AFTER   TXT", kFile, 0, 0);
  image.chain({2});
  image.chain({3});
  // The text has 11 bytes but the entry gives a size of 10, so a reader gets the carriage return
  // and not the last line feed.
  image.put_cluster(2, "HEADER\r\nA\r\n");
  image.put_cluster(3, "HEADER\r\nB\r\n");
  image.chain({5});
  // The directory's own two dot entries come first, as in a real one; they must not be listed.
  image.add_entry(5, ".          ", kDirectory, 5, 0);
  image.add_entry(5, "..         ", kDirectory, 0, 0);
  image.add_entry(5, "INSIDE  TXT", kFile, 0, 0);
  return image;
}

TEST(ImageDrive, ListsOrdinaryFilesInEntryOrderAsStored) {
  TempDirectory dir;
  ImageDrive drive = drive_of(dir, board().bytes());
  EXPECT_EQ(drive.list(),
            (std::vector<std::string>{"DIR02", "DIR01", "RO.TXT", "\xE5X.TXT", "lower.txt"}));
  EXPECT_EQ(drive_of(dir, board().bytes(), {"SUB"}).list(), std::vector<std::string>{"INSIDE.TXT"});
}

// Opening is wider than listing: hidden and system files are found by name, and case does not
// matter, as dir02 shows.
TEST(ImageDrive, OpensAnyFileByNameButNoDirectoryOrLabel) {
  TempDirectory dir;
  ImageDrive drive = drive_of(dir, board().bytes());
  for (const char* name : {"DIR01", "dir02", "HIDDEN.DAT", "SYSTEM.DAT", "RO.TXT"}) {
    EXPECT_TRUE(drive.exists(name)) << name;
    EXPECT_NE(drive.open(name, Access::Read), nullptr) << name;
  }
  // Besides the directory and the label these are a deleted file, one behind the end mark, one
  // that lies in SUB and not in the root, and names that are not there.
  for (const char* name : {"SUB", "BOARD", "OLD.TXT", "AFTER.TXT", "INSIDE.TXT", "DIR03", ""}) {
    EXPECT_FALSE(drive.exists(name)) << name;
    EXPECT_EQ(drive.open(name, Access::Read), nullptr) << name;
  }
  std::unique_ptr<BlockFile> file = drive.open("DIR01", Access::Read);
  EXPECT_EQ(read_all(*file), "HEADER\r\nB\r");
}

TEST(ImageDrive, ReadsAFragmentedChainUpToTheSize) {
  FatImage image(FatImage::Type::Fat12);
  const std::string content = pattern(1300, 'a');
  image.add_entry(0, "DATA       ", kFile, 4, 1300);
  // 1300 bytes take clusters 4 and 9 whole and 276 bytes of 6. Cluster 11 is left over, which is
  // no damage as long as the chain ends properly.
  image.chain({4, 9, 6, 11});  // a chain longer than the size needs is read up to the size
  image.put_cluster(4, content.substr(0, 512));
  image.put_cluster(9, content.substr(512, 512));
  // The extra text lies in the same cluster right behind the file's last byte, so reading whole
  // clusters would bring it in.
  image.put_cluster(6, content.substr(1024) + "beyond the size");
  TempDirectory dir;
  ImageDrive drive = drive_of(dir, image.bytes());
  std::unique_ptr<BlockFile> file = drive.open("DATA", Access::Read);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), 1300u);
  EXPECT_EQ(read_all(*file), content);

  std::string part(20, '\0');
  auto* bytes = reinterpret_cast<std::uint8_t*>(part.data());
  // Only 10 of the 20 bytes asked for lie before the end at 1300; a read that starts at the end
  // gives 0 and raises nothing.
  EXPECT_EQ(file->read_at(1290, bytes, 20), 10u);
  EXPECT_EQ(part.substr(0, 10), content.substr(1290));
  EXPECT_EQ(file->read_at(1300, bytes, 20), 0u);
  // Bytes 500 to 519 take 12 from cluster 4 and 8 from cluster 9, after later parts were read: the
  // position of one read must not carry over to the next.
  EXPECT_EQ(file->read_at(500, bytes, 20), 20u) << "backwards, across a cluster edge";
  EXPECT_EQ(part, content.substr(500, 20));
  file->close();
}

// The read calls (read, pread, ...) this process has made, as the kernel
// counts them; none where it does not say.
std::optional<std::uint64_t> read_calls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  // The text is pairs of a key and a number. When the file cannot be opened the first read fails,
  // the loop is skipped and the caller gets no count.
  while (io >> key >> value) {
    if (key == "syscr:") return value;
  }
  return std::nullopt;
}

// The read calls that `body` makes, less those of looking at the count.
std::uint64_t reads_during(const std::function<void()>& body) {
  // Looking at the count makes read calls itself. The first two looks measure that cost: if one
  // look takes 2 calls and the body makes 1, the last two differ by 3, and 3 - 2 leaves 1. The
  // counts are used unchecked, so the caller must first make sure that read_calls() has a value.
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
  // Each stretch of rising neighbours costs one read: 4, 5, 9, 10 is two stretches. Clusters that
  // touch but go backwards cannot be joined, since their bytes lie in the image in the other
  // order.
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
    // Each cluster's FAT entry names the next one, the last gets the end mark. The fourth cluster
    // holds just the 100 bytes left of 1636.
    for (std::size_t i = 0; i < c.chain.size(); ++i) {
      image.set_fat(c.chain[i], i + 1 < c.chain.size() ? c.chain[i + 1] : image.end_of_chain());
      image.put_cluster(c.chain[i], content.substr(i * 512, 512));
    }
    TempDirectory dir;
    ImageDrive drive = drive_of(dir, image.bytes());
    // Opened before the counting starts, so the reads that find the file and its chain are not
    // counted.
    std::unique_ptr<BlockFile> file = drive.open("DATA", Access::Read);
    ASSERT_NE(file, nullptr) << c.what;
    std::string bytes;
    EXPECT_EQ(reads_during([&] { bytes = read_all(*file); }), c.reads) << c.what;
    EXPECT_EQ(bytes, content) << c.what;
  }
}

// The first cluster 0x10003 has 3 in its low word and 1 in the high word. FAT12 has no use for the
// high word, so the file is found in cluster 3. On FAT32 the whole number counts, and cluster
// 65539 is far outside a volume of 61.
TEST(ImageDrive, TheClusterHighWordCountsOnFat32Only) {
  FatImage fat12(FatImage::Type::Fat12);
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
  // A bad first cluster does not spoil the listing; it is met when that file is opened.
  EXPECT_EQ(drive.list(), (std::vector<std::string>{"FILE", "HIGH"}));
  EXPECT_EQ(read_all(*drive.open("FILE", Access::Read)), "DATA");
  EXPECT_CODE(kDiskMediaError, drive.open("HIGH", Access::Read));
}

TEST(ImageDrive, WritingIsWriteProtected) {
  TempDirectory dir;
  ImageDrive drive = drive_of(dir, board().bytes());
  EXPECT_CODE(kDiskWriteProtect, drive.open("DIR01", Access::ReadWrite));
  // Opening for writing is refused whether the file is there or not, but removing a file that is
  // not there says so, as the last of these lines shows.
  EXPECT_CODE(kDiskWriteProtect, drive.open("BBS.TMP", Access::ReadWrite));
  EXPECT_CODE(kDiskWriteProtect, drive.open("BBS.ERR", Access::Replace));
  EXPECT_CODE(kDiskWriteProtect, drive.remove("DIR01"));
  EXPECT_CODE(kFileNotFound, drive.remove("BBS.TMP"));
  std::unique_ptr<BlockFile> file = drive.open("DIR01", Access::Read);
  const std::uint8_t byte = 'X';
  // A file opened for reading refuses writes by itself, and the read after it shows that its bytes
  // are unchanged.
  EXPECT_CODE(kDiskWriteProtect, file->write_at(0, &byte, 1));
  EXPECT_EQ(read_all(*file), "HEADER\r\nB\r");
}

TEST(ImageDrive, MissingImagePartitionOrDirectoryIsNotReady) {
  TempDirectory dir;
  EXPECT_CODE(kDiskNotReady, ImageDrive(ImageLocation{dir / "none.img", 0, {}}).list());
  // A host directory given as the image is not ready either, the same as a missing file.
  EXPECT_CODE(kDiskNotReady, ImageDrive(ImageLocation{dir.path(), 0, {}}).list());
  EXPECT_EQ(code_of([&] { drive_of(dir, board().bytes(), {}, 1).list(); }), kDiskNotReady)
      << "a bare volume";
  EXPECT_CODE(kDiskNotReady, drive_of(dir, board().bytes(), {"NONE"}).list());
  EXPECT_EQ(code_of([&] { drive_of(dir, board().bytes(), {"DIR01"}).list(); }), kDiskNotReady)
      << "a file";
  // The first SUB is found and the second is looked for inside it, so each step of the path
  // counts; exists() raises as list() does.
  EXPECT_CODE(kDiskNotReady, drive_of(dir, board().bytes(), {"SUB", "SUB"}).exists("X"));
}

TEST(ImageDrive, DamageIsAMediaErrorWhereItIsMet) {
  struct Case {
    const char* what;
    std::function<void(FatImage&)> damage;
    std::vector<std::string> directory;  // the drive's directory
    const char* opened;                  // the file opened, or null: the drive is listed
    // Shorter than the 64 sectors of the volume in the rows that cut the image.
    std::size_t length = 64 * 512;       // the image's bytes kept
  };
  auto fill = [](FatImage& image, std::uint32_t directory) {
    // 13 entries added to the 3 already in SUB make 16, and 16 * 32 bytes fill the cluster. With
    // no end mark left, the reader has to follow the chain, which leads back to the same cluster.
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
         // The loop lies behind cluster 6, the third and last that 1300 bytes need. It still fails
         // the open, so the chain is followed to its end and not just as far as the size asks.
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
         // Ends the chain at cluster 9: two clusters hold 1024 bytes, fewer than the 1300 of the
         // entry.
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
    // The sound volume that each row damages: DATA in clusters 4, 9 and 6, and SUB in cluster 5.
    // ZERO, FAR, BAD and FARDIR carry a bad first cluster from the start, which harms only those
    // who open them.
    FatImage image(FatImage::Type::Fat12);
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
    // Comes after the volume is built, since a row may add entries behind those above or replace
    // links of the chains.
    c.damage(image);
    TempDirectory dir;
    // Making the drive must not fail here: the damage shows at the first call that meets it.
    ImageDrive drive = drive_of(dir, image.bytes().substr(0, c.length), c.directory);
    if (c.opened == nullptr) {
      EXPECT_EQ(code_of([&] { drive.list(); }), kDiskMediaError) << c.what;
    } else {
      // DATA, ZERO and FAR are still listed, since a listing does not follow the chains of the
      // files.
      EXPECT_EQ(drive.list().size(), 3u) << c.what << ": listed";
      EXPECT_EQ(code_of([&] { drive.open(c.opened, Access::Read); }), kDiskMediaError) << c.what;
    }
  }
}

// A volume holding one empty file of that name.
std::string volume_with(const std::string& name11) {
  // The name is the 11 bytes of a directory entry, blank-filled and without a dot. An empty file
  // has no cluster, hence the 0.
  FatImage image(FatImage::Type::Fat12);
  image.add_entry(0, name11, kFile, 0, 0);
  return image.bytes();
}

// As long as a volume of FatImage, so it can take the place of one in a partition without moving
// what follows.
const std::string kEmptySectors(64 * 512, '\0');

TEST(ImageDrive, PicksAPartitionOfTheTable) {
  // The triples are type, first sector and number of sectors. The table takes sector 0, so the
  // first partition is sectors 1 to 64 and the second starts at 65.
  const std::string primary =
      partition_table({{0x83, 1, 64}, {0x01, 65, 64}}) + kEmptySectors + volume_with("FIRST      ");
  TempDirectory dir;
  // Partition 0, the default, means the first FAT partition, here the one in slot 2.
  EXPECT_EQ(drive_of(dir, primary).list(), std::vector<std::string>{"FIRST"});
  EXPECT_EQ(drive_of(dir, primary, {}, 2).list(), std::vector<std::string>{"FIRST"});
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
  // The extended partition starts at sector 1 with the first link, whose volume is at 1 + 1 = 2.
  // The next link is at 1 + 65 = 66, and its volume at 66 + 1 = 67. Counting both from the same
  // place would miss one of them.
  EXPECT_EQ(drive_of(dir, logical).list(), std::vector<std::string>{"LOGIC5"});
  EXPECT_EQ(drive_of(dir, logical, {}, 5).list(), std::vector<std::string>{"LOGIC5"});
  EXPECT_EQ(drive_of(dir, logical, {}, 6).list(), std::vector<std::string>{"LOGIC6"});
  // The chain ends after two links, so there is no seventh: that is a missing partition and not
  // damage.
  EXPECT_CODE(kDiskNotReady, drive_of(dir, logical, {}, 7).list());
  EXPECT_EQ(code_of([&] { drive_of(dir, logical, {}, 1).list(); }), kDiskNotReady)
      << "the extended partition";
}

TEST(ImageDrive, DamagedPartitionTablesAreMediaErrors) {
  struct Case {
    const char* what;
    std::string bytes;
    int partition;
  };
  std::string bad_status = partition_table({{0x01, 1, 64}}) + volume_with("FIRST      ");
  // Byte 446 is the status of the table's first slot, for which 0x00 and 0x80 are the valid
  // values.
  bad_status[446] = 0x12;
  // The sizes miss by one sector where they can: a partition of 65 sectors in an image that has 64
  // behind the table, and a volume of 64 in a partition of 63. The last logical partition would be
  // sectors 2 to 65, but the extended one ends at 64.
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
  for (const Case& c : cases) {
    TempDirectory dir;
    EXPECT_EQ(code_of([&] { drive_of(dir, c.bytes, {}, c.partition).list(); }), kDiskMediaError)
        << c.what;
  }
}

TEST(ImageDrive, OnlyTheWayToTheChosenPartitionIsJudged) {
  struct Case {
    const char* what;
    std::string bytes;
    int partition;
    const char* listed;  // the one file of the volume found, or null: 72
  };
  // Slot 4 starts at sector 65, just where the image ends.
  const std::string far_slot_4 =
      partition_table({{0x01, 1, 64}, {0, 0, 0}, {0, 0, 0}, {0x83, 65, 1000}}) +
      volume_with("FIRST      ");
  // The slot that reaches outside comes first here, so the search for a FAT partition has to pass
  // over it without judging its place.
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
  // The image has 130 sectors but the extended partition claims 1000 from sector 65. Its logical
  // partition is really there, yet the way to it leads through a partition that does not fit.
  const std::string far_extended = partition_table({{0x01, 1, 64}, {0x05, 65, 1000}}) +
                                   volume_with("FIRST      ") + partition_table({{0x01, 1, 64}}) +
                                   volume_with("LOGIC5     ");
  // A fault counts when the way to the chosen partition goes through it. For logical 6 the link of
  // 5 is needed but not the place of partition 5; for 7 the loop is met, for 6 it is not reached.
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
      continue;
    }
    std::vector<std::string> listed;
    // The answer -1 means that nothing was raised.
    EXPECT_EQ(code_of([&] { listed = drive_of(dir, c.bytes, {}, c.partition).list(); }), -1)
        << c.what;
    EXPECT_EQ(listed, std::vector<std::string>{c.listed}) << c.what;
  }
}

// Sets the modification time of the file at `path`.
void set_modified(const std::string& path, const timespec& modified) {
  // The access time is left as it is; only the second of the two times is set.
  const timespec times[2] = {{0, UTIME_OMIT}, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

timespec modified_of(const std::string& path) {
  struct stat status {};
  // EXPECT and not ASSERT, because ASSERT can only stand in a function that returns nothing.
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
  // The sizes have to be equal, or a change of size would give the new content away in the steps
  // below.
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
  // Writing and setting the time back do move the change time, so this also shows that the drive
  // does not go by that one, unlike a directory's stamp.
  EXPECT_EQ(drive.list(), std::vector<std::string>{"FIRST"});
  EXPECT_TRUE(drive.exists("FIRST"));

  // Its time changed: mounted afresh, for every call.
  set_modified(path, {modified.tv_sec + 1, modified.tv_nsec});
  EXPECT_EQ(drive.list(), std::vector<std::string>{"SECOND"});
  EXPECT_FALSE(drive.exists("FIRST"));
  EXPECT_NE(drive.open("SECOND", Access::Read), nullptr);

  // Another file put in its place, of the same size and time: mounted afresh.
  write_host_file(dir / "new.img", first);
  // Size and time match the file it replaces, so the one thing left to tell them apart is which
  // file it is.
  set_modified(dir / "new.img", modified_of(path));
  ASSERT_EQ(std::rename((dir / "new.img").c_str(), path.c_str()), 0);
  EXPECT_EQ(drive.list(), std::vector<std::string>{"FIRST"});
  std::unique_ptr<BlockFile> file = drive.open("FIRST", Access::Read);

  // Gone, back, cut short: each call meets the image as it is now, and a
  // failed mount is met again; a file opened before reads on.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_CODE(kDiskNotReady, drive.list());
  EXPECT_CODE(kDiskNotReady, drive.exists("FIRST"));
  // The failure just before must not be remembered: the same drive has to look again and find the
  // new image.
  write_host_file(path, second);
  EXPECT_EQ(drive.list(), std::vector<std::string>{"SECOND"});
  // 256 bytes are half a boot sector, so the image is there but cannot be mounted: a media error
  // and not a missing disk.
  ASSERT_EQ(::truncate(path.c_str(), 256), 0);
  EXPECT_CODE(kDiskMediaError, drive.list());
  EXPECT_CODE(kDiskMediaError, drive.open("SECOND", Access::Read));
  // The image this file came from was unlinked above and another now has its path, so the read
  // must not go back through the path or through the drive's present mount.
  EXPECT_EQ(read_all(*file), "first");
}

TEST(ImageLocation, Selectors) {
  struct Case {
    const char* selector;
    int partition;
    std::vector<std::string> directory;
  };
  // A number picks the partition, 0 standing for none given; the path after it may use either
  // slash and is folded to capitals. Empty parts and single dots are dropped, and two dots take
  // back the part before: in /./A/../B the A goes and B stays.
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
  // The number 0 cannot be written out, though it is the value for no number. /.. has no part to
  // take back, and LONGDIRNAME has 11 characters where a name may have 8.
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
  // A path that leads to no image counts as a host directory, even when it is missing or has
  // something after an @. In board.img/x@2 the part before the @ is not an image file.
  EXPECT_EQ(target("missing").kind, DriveKind::Directory);
  EXPECT_EQ(target("missing@2").kind, DriveKind::Directory);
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

  // Here the image exists, so the text after the @ has to be a selector, and a wrong one is
  // reported as such instead of being taken for a directory.
  EXPECT_EQ(target("board.img@x").kind, DriveKind::BadSelector);
  EXPECT_EQ(target("odd@1").image.image, dir / "odd@1") << "an existing path is taken whole";
  // The name itself holds an @, so the split has to fall at the second one, where the part before
  // it is a file.
  EXPECT_EQ(target("odd@1@/A").image.image, dir / "odd@1");
}

TEST(MappedDisk, EachLetterGoesToItsDirectoryOrImage) {
  TempDirectory dir;
  write_host_file(dir / "DIR01", "HOST\r\nX\r\n");
  write_host_file(dir / "board.image", board().bytes());
  DriveMap drives;
  drives.set('C', dir.path());
  drives.set('D', dir / "board.image");
  drives.set('E', dir / "board.image@/SUB");
  MappedDisk disk(drives, 'C');
  EXPECT_EQ(disk.current_drive(), 'C');
  EXPECT_TRUE(disk.has_drive('D'));
  EXPECT_FALSE(disk.has_drive('F'));
  EXPECT_EQ(disk.list('C'), std::vector<std::string>{"DIR01"}) << "board.image is no 8.3 name";
  // DIR02 comes first because it is the first entry of the image's root, not by sorting.
  EXPECT_EQ(disk.list('D').front(), "DIR02");
  EXPECT_EQ(disk.list('E'), std::vector<std::string>{"INSIDE.TXT"});
  EXPECT_EQ(disk.list('F'), std::vector<std::string>{});

  // The program's channels over it: reading works, every write is refused.
  Channels channels(disk, false, nullptr);
  channels.open(3, ChannelMode::Input, "D:DIR01");
  EXPECT_EQ(std::string(channels.read_line(3)), "HEADER");
  // The file ends after B and a carriage return, as its size cuts off the line feed; the channel
  // still gives the line, without the return.
  EXPECT_EQ(std::string(channels.read_line(3)), "B");
  channels.close(3);
  channels.open(3, ChannelMode::Input, "C:DIR01");
  EXPECT_EQ(std::string(channels.read_line(3)), "HOST");
  channels.close(3);
  EXPECT_CODE(kDiskWriteProtect, channels.open(1, ChannelMode::Output, "D:BBS.ERR"));
  EXPECT_CODE(kDiskWriteProtect, channels.open(2, ChannelMode::Records, "D:BBS.TMP", 13));
  // DIR01 is in the image and so is protected, while the BBS.TMP of the next line is not there:
  // the refused open above has made no file.
  EXPECT_CODE(kDiskWriteProtect, channels.delete_file("D:DIR01"));
  EXPECT_CODE(kFileNotFound, channels.delete_file("D:BBS.TMP"));
  // Both refused opens have to give their channels back; number 1 is used again on drive C right
  // after.
  EXPECT_FALSE(channels.is_open(1) || channels.is_open(2));
  channels.open(1, ChannelMode::Output, "C:BBS.ERR");
  channels.close_all();
}

}  // namespace
}  // namespace dl::host::fat

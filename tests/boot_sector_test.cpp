/*
 * A well-formed FAT image is built in memory, a few boot sector fields are overwritten, and the
 * parser either describes the volume or returns nullopt. Since the rest of the image stays valid,
 * a refusal can be put down to the fields a case changes. The expected values follow from the
 * image's layout of 64 sectors of 512 bytes.
 */
#include "host/disk/fat/boot_sector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "support/fat_image.h"

namespace dl::host::fat {
namespace {

using test::FatImage;

// The boot sector's parse after setting little-endian fields.
struct Field {
  std::size_t offset;
  std::uint32_t value;
  int width;
};
std::optional<BootSector> parse_with(std::initializer_list<Field> fields,
                                     FatImage::Type type = FatImage::Type::Fat12) {
  FatImage image(type);
  for (const Field& field : fields) image.put(field.offset, field.value, field.width);
  return parse_boot_sector(reinterpret_cast<const std::uint8_t*>(image.bytes().data()));
}

TEST(BootSector, DescribesTheVolume) {
  std::optional<BootSector> fat12 = parse_with({});
  ASSERT_TRUE(fat12);
  EXPECT_EQ(fat12->type, FatType::Fat12);
  // The FAT starts at sector 1 and the root at sector 3. Its 16 entries of 32 bytes fill one
  // sector, so the data start at sector 4 and 64 - 4 = 60 clusters of one sector remain.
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
  // 0x81 has bit 7 set for mirroring off and names FAT 1, the second one, so fat_offset moves past
  // the first FAT. With a single FAT the same flags name one that does not exist.
  ASSERT_TRUE(second);
  EXPECT_EQ(second->fat_offset, 3u * 512);
  EXPECT_FALSE(parse_with({{40, 0x81, 2}}, FatImage::Type::Fat32)) << "only one FAT";
}

TEST(BootSector, TypeFollowsTheClusterCount) {
  // 16-sector FATs: the data start at sector 34.
  auto type_for = [](std::uint32_t clusters) -> std::optional<FatType> {
    // Offset 22 is the size of one FAT and 19 the 16-bit sector count, whose 0 sends the parser to
    // the 32-bit count at 32. One reserved sector, two FATs and one root sector give 1 + 2 * 16 +
    // 1 = 34, or 514 with FATs of 256 sectors.
    std::optional<BootSector> boot =
        parse_with({{22, clusters < 65525 ? 16u : 256u, 2},
                    {19, 0, 2},
                    {32, (clusters < 65525 ? 34 : 514) + clusters, 4}});
    if (!boot) return std::nullopt;
    EXPECT_EQ(boot->cluster_count, clusters);
    return boot->type;
  };
  EXPECT_EQ(type_for(4084), FatType::Fat12);
  EXPECT_EQ(type_for(4085), FatType::Fat16);
  EXPECT_EQ(type_for(65524), std::nullopt) << "16 sectors of FAT hold 4096 entries";
  // The same count with 256 sectors a FAT: 65536 entries of 16 bits are enough for 65524 clusters
  // and the two reserved entries.
  EXPECT_EQ(parse_with({{22, 256, 2}, {19, 0, 2}, {32, 514 + 65524, 4}})->type, FatType::Fat16);
  EXPECT_EQ(type_for(65525), std::nullopt) << "too many clusters for a 16-bit FAT";
}

TEST(BootSector, AbsurdValuesAreNoBootSector) {
  struct Case {
    const char* what;
    std::initializer_list<Field> fields;
    FatImage::Type type = FatImage::Type::Fat12;
  };
  // Some values sit just past a limit: 4 sectors end where the data would start, and the FAT32
  // volume's 61 clusters are numbered 2 to 62, so a root in 63 is the first one outside.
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

}  // namespace
}  // namespace dl::host::fat

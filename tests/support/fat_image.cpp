/*
 * Builds a tiny FAT volume, or a partition table sector, byte by byte in a string. The FatImage
 * constructor fixes where the FATs, the root directory and the clusters lie and writes the boot
 * sector; the other methods rely on those offsets. Entries, chains and cluster contents are set
 * separately and not checked against each other, so a caller has to make them agree, or can leave
 * them at odds on purpose. fat_board and volume_with are ready-made volumes.
 */
#include "support/fat_image.h"

#include <cassert>

namespace dl::test {
namespace {

constexpr std::size_t kSectorBytes = 512;
constexpr std::size_t kSectors = 64;

}  // namespace

// FAT12 has 1 reserved sector, 2 FATs of one sector and a one-sector root, so the FATs start at
// 512, the root at 1536 and the clusters at 2048. FAT32 has 2 reserved sectors and 1 FAT, and its
// root is cluster 2, so the clusters start at 1536.
FatImage::FatImage(Type type) : type_(type), bytes_(kSectors * kSectorBytes, '\0') {
  const bool fat32 = type == Type::Fat32;
  const int reserved = fat32 ? 2 : 1;
  fat_copies_ = fat32 ? 1 : 2;
  fat_offset_ = static_cast<std::size_t>(reserved) * kSectorBytes;
  root_offset_ = fat_offset_ + static_cast<std::size_t>(fat_copies_) * kSectorBytes;
  data_offset_ = root_offset_ + (fat32 ? 0 : kSectorBytes);
  put(0, 0x90FEEB, 3);  // a jump, as a boot sector starts
  bytes_.replace(3, 8, "DLAUDIT ");
  put(11, kSectorBytes, 2);
  put(13, 1, 1);
  put(14, static_cast<std::uint32_t>(reserved), 2);
  put(16, static_cast<std::uint32_t>(fat_copies_), 1);
  // 16 entries of 32 bytes fill the one root sector exactly; FAT32 has no fixed root and says 0.
  put(17, fat32 ? 0 : 16, 2);
  put(19, kSectors, 2);
  put(21, 0xF8, 1);
  put(22, fat32 ? 0 : 1, 2);
  if (fat32) {
    put(36, 1, 4);
    put(44, 2, 4);
  }
  put(510, 0xAA55, 2);
  set_fat(0, fat32 ? 0x0FFFFFF8 : 0xFF8);
  set_fat(1, end_of_chain());
  if (fat32) set_fat(2, end_of_chain());
}

std::uint32_t FatImage::end_of_chain() const { return type_ == Type::Fat32 ? 0x0FFFFFFF : 0xFFF; }

// The first data cluster is number 2, so `cluster` must be at least 2.
std::size_t FatImage::cluster_offset(std::uint32_t cluster) const {
  return data_offset_ + (cluster - 2) * kClusterBytes;
}

// Writes the lowest byte first, as FAT fields are stored.
void FatImage::put(std::size_t offset, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes_[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

void FatImage::set_fat(std::uint32_t cluster, std::uint32_t value) {
  for (int copy = 0; copy < fat_copies_; ++copy) {
    const std::size_t fat = fat_offset_ + static_cast<std::size_t>(copy) * kSectorBytes;
    if (type_ == Type::Fat32) {
      put(fat + cluster * 4, value, 4);
      continue;
    }
    // FAT12 entries take a byte and a half: cluster 2 starts at byte 3, and cluster 3 at byte 4,
    // halfway through the same three bytes.
    const std::size_t at = fat + cluster + cluster / 2;
    std::uint32_t pair =
        static_cast<std::uint8_t>(bytes_[at]) |
        (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at + 1])) << 8);
    // The two bytes also hold four bits of a neighbour, which must survive. An odd cluster takes
    // the upper 12 bits and keeps the low 4; an even one takes the lower 12 and keeps the top 4.
    pair = (cluster & 1) != 0 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0x0FFF);
    put(at, pair, 2);
  }
}

// {2, 5, 6} links 2 to 5 and 5 to 6, then ends the chain at 6; an empty list writes nothing.
void FatImage::chain(std::initializer_list<std::uint32_t> clusters) {
  const std::uint32_t* previous = nullptr;
  for (const std::uint32_t& cluster : clusters) {
    if (previous != nullptr) set_fat(*previous, cluster);
    previous = &cluster;
  }
  if (previous != nullptr) set_fat(*previous, end_of_chain());
}

void FatImage::put_cluster(std::uint32_t cluster, const std::string& bytes) {
  assert(bytes.size() <= kClusterBytes);
  bytes_.replace(cluster_offset(cluster), bytes.size(), bytes);
}

std::size_t FatImage::directory_offset(std::uint32_t directory, int index) const {
  if (directory == 0 && type_ == Type::Fat12) {
    return root_offset_ + static_cast<std::size_t>(index) * 32;
  }
  return cluster_offset(directory == 0 ? 2 : directory) + static_cast<std::size_t>(index) * 32;
}

void FatImage::add_entry(std::uint32_t directory, const std::string& name, std::uint8_t attributes,
                         std::uint32_t first_cluster, std::uint32_t size) {
  assert(name.size() == 11 && directory < 64);
  // On FAT32, directories 0 and 2 are the same cluster, so they share one count and do not
  // overwrite each other's entries.
  int& used = entries_[directory == 0 && type_ == Type::Fat32 ? 2 : directory];
  assert(used < 16);
  const std::size_t at = directory_offset(directory, used++);
  bytes_.replace(at, 11, name);
  put(at + 11, attributes, 1);
  // The cluster number is split, its high half at 20 and its low half at 26.
  put(at + 20, first_cluster >> 16, 2);
  put(at + 26, first_cluster & 0xFFFF, 2);
  put(at + 28, size, 4);
}

// Takes at most four slots: 446 + 4 * 16 = 510, where the signature starts.
std::string partition_table(std::initializer_list<TableSlot> slots) {
  std::string sector(kSectorBytes, '\0');
  std::size_t at = 446;
  for (const TableSlot& slot : slots) {
    sector[at + 4] = static_cast<char>(slot.type);
    for (int i = 0; i < 4; ++i) {
      sector[at + 8 + static_cast<std::size_t>(i)] =
          static_cast<char>((slot.start >> (8 * i)) & 0xFF);
      sector[at + 12 + static_cast<std::size_t>(i)] =
          static_cast<char>((slot.length >> (8 * i)) & 0xFF);
    }
    at += 16;
  }
  sector[510] = '\x55';
  sector[511] = '\xAA';
  return sector;
}

// A root directory with one entry for each case a reader must tell apart. The order of the calls
// is the order on disk, which matters for the name starting with a zero byte: that marks the end
// of the directory, so AFTER.TXT lies beyond it. Names holding zeros are given with their length,
// or they would be cut short and fail the 11-byte assertion.
FatImage fat_board() {
  FatImage image(FatImage::Type::Fat12);
  image.add_entry(0, "DIR02      ", kFile, 2, 10);
  image.add_entry(0, std::string("Ad\0i\0r\0\0\0\0", 11), kLongName, 0, 0);
  image.add_entry(0, "DIR01      ", 0, 3, 10);
  image.add_entry(0, "HIDDEN  DAT", kHidden, 0, 0);
  image.add_entry(0, "SYSTEM  DAT", kSystem | kReadOnly, 0, 0);
  image.add_entry(0, "RO      TXT", kReadOnly | kFile, 0, 0);
  image.add_entry(0, "BOARD      ", kLabel, 0, 0);
  image.add_entry(0, "SUB        ", kDirectory, 5, 0);
  image.add_entry(0, "\xE5OLD    TXT", kFile, 0, 0);
  image.add_entry(0, "\x05X      TXT", kFile, 0, 0);
  image.add_entry(0, "lower   txt", kFile, 0, 0);
  image.add_entry(0, std::string("\0FTER   TXT", 11), kFile, 0, 0);
  image.add_entry(0, "AFTER   TXT", kFile, 0, 0);
  image.chain({2});
  image.chain({3});
  image.put_cluster(2, "HEADER\r\nA\r\n");
  image.put_cluster(3, "HEADER\r\nB\r\n");
  image.chain({5});
  image.add_entry(5, ".          ", kDirectory, 5, 0);
  image.add_entry(5, "..         ", kDirectory, 0, 0);
  image.add_entry(5, "INSIDE  TXT", kFile, 0, 0);
  return image;
}

// The name goes in as its raw 11 bytes, padded with spaces and without a dot.
std::string volume_with(const std::string& name11) {
  FatImage image(FatImage::Type::Fat12);
  image.add_entry(0, name11, kFile, 0, 0);
  return image.bytes();
}

}  // namespace dl::test

// Small FAT volumes built byte by byte, for tests that need exact entries,
// chains and damage.
//
//   FatImage image(FatImage::Type::Fat12);     // 60 clusters of 512 bytes
//   image.add_entry(0, "README  TXT", 0x20, 2, 700);
//   image.chain({2, 3});                       // 2 -> 3 -> end of chain
//   image.put_cluster(2, std::string(512, 'A'));
//   write_host_file(dir / "board.img", image.bytes());
//
// Offsets of the boot sector fields, for tests that break them, are those of
// the FAT boot sector itself (11 bytes per sector, 13 sectors per cluster, ...).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace dl::test {

// Directory entry attributes.
constexpr std::uint8_t kFile = 0x20;  // archive: an ordinary file
constexpr std::uint8_t kReadOnly = 0x01;
constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kLabel = 0x08;
constexpr std::uint8_t kDirectory = 0x10;
constexpr std::uint8_t kLongName = 0x0F;

class FatImage {
 public:
  // Fat12: 1 reserved sector, 2 FATs of 1 sector, 16 root entries, 64
  // sectors. Fat32: 2 reserved sectors, 1 FAT of 1 sector, the root directory
  // in cluster 2 (already ended there), 64 sectors. Both have 512-byte
  // sectors and clusters.
  enum class Type { Fat12, Fat32 };
  explicit FatImage(Type type);

  static constexpr std::uint32_t kClusterBytes = 512;

  // Appends an entry to the directory whose first cluster is `directory` (0:
  // the root). `name` is the 11 stored bytes.
  void add_entry(std::uint32_t directory, const std::string& name, std::uint8_t attributes,
                 std::uint32_t first_cluster, std::uint32_t size);
  // Sets FAT entry `cluster` (in every FAT copy).
  void set_fat(std::uint32_t cluster, std::uint32_t value);
  // Links the clusters in order and ends the chain after the last.
  void chain(std::initializer_list<std::uint32_t> clusters);
  void put_cluster(std::uint32_t cluster, const std::string& bytes);
  // Writes little-endian bytes at an offset of the volume.
  void put(std::size_t offset, std::uint32_t value, int width);

  std::uint32_t end_of_chain() const;
  std::size_t cluster_offset(std::uint32_t cluster) const;
  const std::string& bytes() const { return bytes_; }

 private:
  std::size_t directory_offset(std::uint32_t directory, int index) const;

  Type type_;
  std::string bytes_;
  std::size_t fat_offset_;
  int fat_copies_;
  std::size_t root_offset_;
  std::size_t data_offset_;
  int entries_[64] = {};  // entries used so far, by directory cluster (0: the root)
};

// A partition table of 512-byte sectors: `slots` of {type, start, length}
// at offset 446, with the signature. Used for the master and extended boot
// records alike.
struct TableSlot {
  std::uint8_t type;
  std::uint32_t start;
  std::uint32_t length;
};
std::string partition_table(std::initializer_list<TableSlot> slots);

// A FAT12 volume whose root directory holds one entry of every kind, in a
// mixed order: DIR02 (10 bytes, "HEADER\r\nA\r"), a piece of a long name,
// DIR01 (10 bytes, "HEADER\r\nB\r", no archive bit), hidden HIDDEN.DAT,
// system SYSTEM.DAT, read-only RO.TXT, the label BOARD, the directory SUB
// (holding INSIDE.TXT), a deleted OLD.TXT, "\xE5X.TXT" (stored as 0x05),
// "lower.txt", an end entry, and AFTER.TXT after it.
FatImage fat_board();

// A FAT12 volume holding one empty file, `name11` its 11 stored bytes.
std::string volume_with(const std::string& name11);

}  // namespace dl::test

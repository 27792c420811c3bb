/*
 * Follows cluster chains and reads directories straight from the image, turning cluster numbers
 * into byte positions with the offsets of the boot sector. FAT entries come through a small window
 * that fat_bytes_at refills when an entry lies outside it; next_cluster decodes them, and
 * chain_length and read_directory are built on that. Cluster numbers found in the image are
 * checked before use, while arguments from callers are merely asserted, so a caller must test a
 * number from a directory entry with is_data_cluster first.
 */
#include "host/disk/fat/fat_volume.h"

#include <algorithm>
#include <cassert>

#include "base/failure.h"

namespace dl::host::fat {
namespace {

constexpr std::size_t kMaxDirectoryEntries = 65536;
constexpr std::uint64_t kFatWindowBytes = 8 * 1024;

}  // namespace

// The image must be open before the volume can be located in it, so image_ has to stay declared
// ahead of location_.
FatVolume::FatVolume(const std::string& path, int partition)
    : image_(path), location_(locate_volume(image_, partition)) {}

bool FatVolume::is_data_cluster(std::uint32_t cluster) const {
  // The first test keeps cluster - 2 from wrapping for 0 and 1.
  return cluster >= 2 && cluster - 2 < boot().cluster_count;
}

std::uint32_t FatVolume::fat_bytes_at(std::uint64_t offset, std::size_t width) {
  assert(offset + width <= boot().fat_bytes);
  // The window starts out empty, so the first call fills it. Offset 5000 loads the bytes from 4096
  // up to 12288, or up to the end of the FAT if that comes sooner.
  if (offset < fat_window_offset_ || offset + width > fat_window_offset_ + fat_window_.size()) {
    // A window at half its length's alignment always holds an entry that
    // starts in its first half, even one that straddles a sector.
    fat_window_offset_ = offset - offset % (kFatWindowBytes / 2);
    fat_window_.resize(std::min(kFatWindowBytes, boot().fat_bytes - fat_window_offset_));
    image_.read(location_.offset + boot().fat_offset + fat_window_offset_, fat_window_.data(),
                fat_window_.size());
  }
  std::uint32_t value = 0;
  // Runs from the highest byte down, since the lowest byte is stored first.
  for (std::size_t i = width; i-- > 0;) {
    value = (value << 8) | fat_window_[offset - fat_window_offset_ + i];
  }
  return value;
}

std::uint32_t FatVolume::next_cluster(std::uint32_t cluster) {
  assert(is_data_cluster(cluster));
  std::uint32_t value = 0;
  std::uint32_t end_of_chain = 0;
  switch (boot().type) {
    case FatType::Fat12:
      // Two FAT12 entries share three bytes: cluster 4 is the low 12 bits of the two bytes at
      // offset 6, cluster 5 the high 12 bits of the two at offset 7.
      value = fat_bytes_at(cluster + cluster / 2, 2);
      value = (cluster & 1) != 0 ? value >> 4 : value & 0x0FFF;
      end_of_chain = 0x0FF8;
      break;
    case FatType::Fat16:
      value = fat_bytes_at(std::uint64_t{cluster} * 2, 2);
      end_of_chain = 0xFFF8;
      break;
    case FatType::Fat32:
      // The top four bits of a FAT32 entry are not part of the cluster number.
      value = fat_bytes_at(std::uint64_t{cluster} * 4, 4) & 0x0FFFFFFF;
      end_of_chain = 0x0FFFFFF8;
      break;
  }
  // The end marks must be taken out first, as they are no data clusters either. A free entry holds
  // 0 and raises below, so a returned 0 means the end of the chain and nothing else.
  if (value >= end_of_chain) return 0;
  if (!is_data_cluster(value)) raise(kDiskMediaError);
  return value;
}

std::uint64_t FatVolume::chain_length(std::uint32_t first) {
  // Brent's cycle finding: a runner compared with a marker left at every
  // power of two. A loop is found within a few times its start and length,
  // however far apart its clusters lie, and no cluster is remembered.
  std::uint64_t length = 1;
  std::uint32_t marker = first;
  std::uint64_t since_marker = 0;
  std::uint64_t marker_step = 1;
  for (std::uint32_t cluster = next_cluster(first); cluster != 0; cluster = next_cluster(cluster)) {
    // In a chain 2, 3, 4, 3 the marker starts at 2 and moves to 3 after one step; the runner
    // passes 4 and meets the marker at 3.
    if (cluster == marker) raise(kDiskMediaError);
    ++length;
    if (++since_marker == marker_step) {
      marker = cluster;
      marker_step *= 2;
      since_marker = 0;
    }
  }
  return length;
}

void FatVolume::read_clusters(std::uint32_t first, std::uint32_t offset, std::uint8_t* bytes,
                              std::size_t count) {
  assert(is_data_cluster(first) && count > 0);
  // The run must end inside the last data cluster; whether its clusters belong to one chain is for
  // the caller to know.
  assert((offset + count - 1) / boot().cluster_bytes < boot().cluster_count - (first - 2));
  image_.read(location_.offset + boot().data_offset +
                  std::uint64_t{first - 2} * boot().cluster_bytes + offset,
              bytes, count);
}

std::vector<DirectoryEntry> FatVolume::read_directory(std::uint32_t first_cluster) {
  std::vector<DirectoryEntry> entries;
  // Takes the entries of one stretch of the directory; true at its end entry.
  auto take = [&](const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
      DirectoryEntry entry = decode_entry(&bytes[at], boot().type);
      if (entry.kind == EntryKind::End) return true;
      // Tested after the end entry and before the push, so 65536 entries followed by an end entry
      // still pass. Deleted entries and long-name pieces count too.
      if (entries.size() == kMaxDirectoryEntries) raise(kDiskMediaError);
      entries.push_back(entry);
    }
    return false;
  };

  // The fixed root of FAT12 and FAT16 lies outside the data clusters and has no chain, so it is
  // read whole; it may be full and have no end entry.
  if (first_cluster == 0 && boot().type != FatType::Fat32) {
    std::vector<std::uint8_t> root(std::size_t{boot().root_entries} * kEntryBytes);
    image_.read(location_.offset + boot().root_offset, root.data(), root.size());
    take(root);
    return entries;
  }
  std::uint32_t cluster = first_cluster == 0 ? boot().root_cluster : first_cluster;
  // A starting cluster comes from a directory entry or the caller, and both calls in the loop
  // merely assert theirs.
  if (!is_data_cluster(cluster)) raise(kDiskMediaError);
  std::vector<std::uint8_t> bytes(boot().cluster_bytes);
  while (cluster != 0) {
    read_clusters(cluster, 0, bytes.data(), bytes.size());
    if (take(bytes)) break;
    cluster = next_cluster(cluster);
  }
  return entries;
}

}  // namespace dl::host::fat

/*
 * Reads a file by following its cluster chain through a shared FatVolume, with a cursor that
 * remembers the file's current cluster. The constructor proves that the chain covers the size, and
 * read_at then moves the cursor forward and joins neighbouring clusters into single reads. Because
 * reads move the cursor, even a read changes the object's state.
 */
#include "host/disk/fat/fat_file.h"

#include <algorithm>
#include <utility>

#include "base/failure.h"

namespace dl::host::fat {

FatFile::FatFile(std::shared_ptr<FatVolume> volume, const DirectoryEntry& entry)
    : volume_(std::move(volume)),
      first_cluster_(entry.first_cluster),
      size_(entry.size),
      date_(entry.date),
      cursor_cluster_(entry.first_cluster) {
  // An empty file has no chain to check, so its first cluster may hold anything; read_at returns 0
  // before it would use it.
  if (size_ == 0) return;
  const std::uint64_t cluster_bytes = volume_->boot().cluster_bytes;
  // Rounded up: 5000 bytes in clusters of 2048 need 3.
  const std::uint64_t needed = (std::uint64_t{size_} + cluster_bytes - 1) / cluster_bytes;
  if (!volume_->is_data_cluster(first_cluster_)) raise(kDiskMediaError);
  const std::uint64_t length = volume_->chain_length(first_cluster_);
  if (length < needed) raise(kDiskMediaError);
}

void FatFile::seek_cluster(std::uint64_t offset) {
  const std::uint64_t index = offset / volume_->boot().cluster_bytes;
  // A chain links forward only, so going back means starting again from the first cluster.
  if (index < cursor_index_) {
    cursor_index_ = 0;
    cursor_cluster_ = first_cluster_;
  }
  // The open checked that the chain reaches the size.
  while (cursor_index_ < index) {
    cursor_cluster_ = volume_->next_cluster(cursor_cluster_);
    if (cursor_cluster_ == 0) raise(kDiskMediaError);
    ++cursor_index_;
  }
}

std::size_t FatFile::read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
  if (offset >= size_) return 0;
  // The offset is below the size here, so the subtraction cannot wrap.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  const std::uint32_t cluster_bytes = volume_->boot().cluster_bytes;
  std::size_t done = 0;
  while (done < count) {
    seek_cluster(offset + done);
    const std::uint32_t first = cursor_cluster_;
    const auto within = static_cast<std::uint32_t>((offset + done) % cluster_bytes);
    std::size_t part = std::min<std::size_t>(count - done, cluster_bytes - within);
    // Clusters that follow one another on the volume are read as one run.
    while (done + part < count) {
      const std::uint32_t next = volume_->next_cluster(cursor_cluster_);
      if (next != cursor_cluster_ + 1) break;
      cursor_cluster_ = next;
      ++cursor_index_;
      part += std::min<std::size_t>(count - done - part, cluster_bytes);
    }
    volume_->read_clusters(first, within, bytes + done, part);
    done += part;
  }
  return done;
}

void FatFile::write_at(std::uint64_t, const std::uint8_t*, std::size_t) {
  raise(kDiskWriteProtect);
}

std::optional<FileDate> FatFile::date() {
  // For example 0x1A21 gives year 13, month 1, day 1: 1 January 1993. A stored 0 has month 0 and
  // so gives no date.
  const FileDate date{1980 + (date_ >> 9), (date_ >> 5) & 0x0F, date_ & 0x1F};
  if (date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
  return date;
}

}  // namespace dl::host::fat

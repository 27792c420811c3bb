#include "scan/scanned_drives.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "base/dos_name.h"

namespace dl {
namespace {

bool by_dos_name(const host::SeenFile& a, const host::SeenFile& b) {
  return a.dos_name < b.dos_name;
}

// The lower-case bits of a shown file whose host name is `host_name`
// (host::SeenFile).
std::uint16_t lower_case_of(const host::HostEntry& entry) {
  assert(entry.host_name.size() == entry.dos_name.size());
  std::uint16_t bits = 0;
  for (std::size_t i = 0; i < entry.host_name.size(); ++i) {
    if (entry.host_name[i] != entry.dos_name[i]) {
      bits = static_cast<std::uint16_t>(bits | 1u << (11 - i));
    }
  }
  return bits;
}

}  // namespace

ScannedDrives::ScannedDrives(host::HiddenEntries hidden) : hidden_entries_(hidden) {}

std::vector<std::string> ScannedDrives::keep(char letter, host::SeenEntries seen) {
  assert(letter >= host::kFirstDrive && letter <= host::kLastDrive);
  Drive& kept = drives_[static_cast<std::size_t>(letter - host::kFirstDrive)];
  kept =
      Drive{.scanned = true, .visible = std::move(seen.visible), .hidden = std::move(seen.hidden)};
  std::vector<std::string> names;
  names.reserve(kept.visible.size());
  for (const host::SeenFile& file : kept.visible) names.push_back(unpack(file.dos_name));
  // A host directory's files come in DOS-name order already; an image's in
  // the order of its entries.
  if (!std::is_sorted(kept.visible.begin(), kept.visible.end(), by_dos_name)) {
    std::stable_sort(kept.visible.begin(), kept.visible.end(), by_dos_name);  // for host_name()
  }
  return names;
}

std::vector<std::string> ScannedDrives::keep(char letter,
                                             const std::vector<host::HostEntry>& entries) {
  // A host directory gives its entries in host-name order and lists its files
  // in DOS-name order; a drive that hides nothing gives its files under their
  // own names in its own order (disk.h). A file shown by another name than its
  // host name is a host directory's, so only then is the order not the
  // listing's already: with every name its own, host-name order is DOS-name
  // order.
  host::SeenEntries seen;
  bool renamed = false;
  for (const host::HostEntry& entry : entries) {
    if (entry.hidden) {
      seen.hidden.push_back(entry);
    } else {
      renamed = renamed || entry.host_name != entry.dos_name;
      seen.visible.push_back({pack(entry.dos_name), lower_case_of(entry)});
    }
  }
  if (renamed) std::sort(seen.visible.begin(), seen.visible.end(), by_dos_name);
  return keep(letter, std::move(seen));
}

const ScannedDrives::Drive* ScannedDrives::drive(char letter) const {
  if (letter < host::kFirstDrive || letter > host::kLastDrive) return nullptr;
  return &drives_[static_cast<std::size_t>(letter - host::kFirstDrive)];
}

bool ScannedDrives::scanned(char letter) const {
  const Drive* kept = drive(letter);
  return kept != nullptr && kept->scanned;
}

std::optional<std::string> ScannedDrives::host_name(char letter,
                                                    const std::string& dos_name) const {
  const Drive* kept = drive(letter);
  if (kept == nullptr || dos_name.empty() || dos_name.size() > kLongestDosName) {
    return std::nullopt;
  }
  const PackedName wanted = pack(dos_name);
  auto found = std::lower_bound(
      kept->visible.begin(), kept->visible.end(), wanted,
      [](const host::SeenFile& file, const PackedName& name) { return file.dos_name < name; });
  if (found == kept->visible.end() || found->dos_name != wanted) return std::nullopt;
  return host::host_name_of(*found);
}

const std::vector<host::HostEntry>& ScannedDrives::hidden(char letter) const {
  static const std::vector<host::HostEntry> none;
  const Drive* kept = drive(letter);
  return kept == nullptr ? none : kept->hidden;
}

}  // namespace dl

#include "scan/scanned_drives.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace dl {
namespace {

bool by_dos_name(const host::HostEntry& a, const host::HostEntry& b) {
  return a.dos_name < b.dos_name;
}

}  // namespace

std::vector<std::string> ScannedDrives::keep(char letter, std::vector<host::HostEntry> entries) {
  assert(letter >= host::kFirstDrive && letter <= host::kLastDrive);
  Drive& kept = drives_[static_cast<std::size_t>(letter - host::kFirstDrive)];
  kept = Drive{.scanned = true, .visible = {}, .hidden = {}};
  // A host directory gives its entries in host-name order and lists its files
  // in DOS-name order; a drive that hides nothing gives its files under their
  // own names in its own order (disk.h). A file shown by another name than its
  // host name is a host directory's, so only then is the order not the
  // listing's already: with every name its own, host-name order is DOS-name
  // order.
  bool renamed = false;
  for (host::HostEntry& entry : entries) {
    if (entry.hidden) {
      kept.hidden.push_back(std::move(entry));
    } else {
      renamed = renamed || entry.host_name != entry.dos_name;
      kept.visible.push_back(std::move(entry));
    }
  }
  std::vector<std::string> names;
  names.reserve(kept.visible.size());
  for (const host::HostEntry& entry : kept.visible) names.push_back(entry.dos_name);
  if (renamed) std::sort(names.begin(), names.end());
  std::sort(kept.visible.begin(), kept.visible.end(), by_dos_name);  // for host_name()
  return names;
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
  if (kept == nullptr) return std::nullopt;
  auto found = std::lower_bound(
      kept->visible.begin(), kept->visible.end(), dos_name,
      [](const host::HostEntry& entry, const std::string& name) { return entry.dos_name < name; });
  if (found == kept->visible.end() || found->dos_name != dos_name) return std::nullopt;
  return found->host_name;
}

const std::vector<host::HostEntry>& ScannedDrives::hidden(char letter) const {
  static const std::vector<host::HostEntry> none;
  const Drive* kept = drive(letter);
  return kept == nullptr ? none : kept->hidden;
}

}  // namespace dl

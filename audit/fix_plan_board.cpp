#include "audit/fix_plan_board.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "base/ascii.h"
#include "base/failure.h"
#include "host/disk/disk.h"
#include "host/disk/fat/image_location.h"
#include "scan/file_key.h"
#include "scan/scanned_drives.h"
#include "services/file_name.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadPiece = 64 * 1024;

// The whole file; none when it cannot be read.
std::optional<std::string> read_whole(host::Disk& disk, char letter, const std::string& name) {
  try {
    std::unique_ptr<host::BlockFile> file = disk.open(letter, name, host::Access::Read);
    if (file == nullptr) return std::nullopt;
    std::string bytes;
    for (;;) {
      std::size_t had = bytes.size();
      bytes.resize(had + kReadPiece);
      std::size_t got =
          file->read_at(had, reinterpret_cast<std::uint8_t*>(bytes.data() + had), kReadPiece);
      bytes.resize(had + got);
      if (got == 0) break;
    }
    file->close();
    return bytes;
  } catch (const Failure&) {
    return std::nullopt;
  }
}

std::optional<std::string> host_name_of(host::Disk& disk, char letter,
                                        const std::string& dos_name) {
  try {
    for (const host::HostEntry& entry : disk.host_entries(letter)) {
      if (!entry.hidden && entry.dos_name == dos_name) return entry.host_name;
    }
  } catch (const Failure&) {
  }
  return std::nullopt;
}

}  // namespace

DiskFixPlanBoard::DiskFixPlanBoard(host::Disk& disk, const host::DriveMap& drives,
                                   std::string start_directory, TextValue drive_list,
                                   const ScannedDrives& scanned)
    : disk_(disk),
      drives_(drives),
      start_directory_(std::move(start_directory)),
      drive_list_(std::move(drive_list)),
      scanned_(scanned) {}

std::optional<PlanListing> DiskFixPlanBoard::listing(const TextValue& listing_name,
                                                     std::string& reason) {
  const ResolvedName resolved = resolve_name(listing_name, disk_.current_drive());
  const char letter = resolved.drive;
  if (resolved.kind != ResolvedName::Kind::DiskFile || !drives_.has(letter)) {
    reason = listing_name + " is on no drive of the host";
    return std::nullopt;
  }
  const std::string& directory = drives_.directory(letter);
  if (host::fat::drive_target(directory).kind == host::fat::DriveKind::Image) {
    reason = listing_name + " is in the disk image of drive " + letter + ": (" + directory + ")";
    return std::nullopt;
  }
  // The scan listed a searched drive once already; listing it again for each
  // of its listings made the plan cost a drive's listing per listing.
  const std::optional<std::string> host_name = scanned_.scanned(letter)
                                                   ? scanned_.host_name(letter, resolved.dos_name)
                                                   : host_name_of(disk_, letter, resolved.dos_name);
  std::optional<std::string> bytes;
  if (host_name) bytes = read_whole(disk_, letter, resolved.dos_name);
  if (!bytes) {
    reason = listing_name + " can no longer be read";
    return std::nullopt;
  }
  const fs::path mapped = fs::path(directory) / *host_name;
  std::error_code error;
  const fs::path start = fs::weakly_canonical(start_directory_, error);
  const fs::path file =
      error ? fs::path() : fs::weakly_canonical(fs::path(start_directory_) / mapped, error);
  const fs::path relative = error ? fs::path() : file.lexically_relative(start);
  if (relative.empty() || *relative.begin() == "..") {
    reason = listing_name + " (" + mapped.string() +
             ") is outside the directory the run started in, which patch -p0 cannot reach";
    return std::nullopt;
  }
  return PlanListing{relative.string(), file.string(), std::move(*bytes)};
}

int DiskFixPlanBoard::entries_with_key(const TextValue& key) {
  if (key.size() != 12) return 0;
  const std::string name = dos_name_of_key(key);
  int entries = 0;
  for (char typed : drive_list_) {
    const char letter = static_cast<char>(ascii_upper(static_cast<unsigned char>(typed)));
    if (scanned_.host_name(letter, name)) ++entries;
  }
  return entries;
}

PlanFile DiskFixPlanBoard::file(const TextValue& drive, const TextValue& key) {
  PlanFile found;
  if (drive.empty()) return found;
  const char letter = static_cast<char>(ascii_upper(static_cast<unsigned char>(drive[0])));
  try {
    std::unique_ptr<host::BlockFile> file =
        disk_.open(letter, dos_name_of_key(key), host::Access::Read);
    if (file == nullptr) return found;
    found.size = file->size();
    found.date = file->date();
    file->close();
  } catch (const Failure&) {
  }
  return found;
}

}  // namespace dl

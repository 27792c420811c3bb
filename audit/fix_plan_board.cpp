#include "audit/fix_plan_board.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "audit/archive_reader.h"
#include "base/ascii.h"
#include "base/failure.h"
#include "host/disk/disk.h"
#include "host/disk/fat/image_location.h"
#include "host/disk/named_file.h"
#include "scan/file_key.h"
#include "services/file_name.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

// What a file has grown by since it was opened is read in pieces this large.
constexpr std::size_t kGrowthPiece = 4 * 1024;

// The whole file; none when it cannot be read.
std::optional<std::string> read_whole(host::Disk& disk, char letter, const std::string& name) {
  try {
    std::unique_ptr<host::BlockFile> file = disk.open(letter, name, host::Access::Read);
    if (file == nullptr) return std::nullopt;
    // As long as the file is when opened, then whatever it has grown by.
    std::string bytes(static_cast<std::size_t>(file->size()), '\0');
    std::size_t had = 0;
    while (had < bytes.size()) {
      std::size_t got = file->read_at(had, reinterpret_cast<std::uint8_t*>(bytes.data() + had),
                                      bytes.size() - had);
      if (got == 0) break;
      had += got;
    }
    bytes.resize(had);
    for (;;) {
      std::uint8_t piece[kGrowthPiece];
      std::size_t got = file->read_at(bytes.size(), piece, sizeof piece);
      if (got == 0) break;
      bytes.append(reinterpret_cast<const char*>(piece), got);
    }
    file->close();
    return bytes;
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// A DOS name of at most 12 bytes, blank-filled: no DOS name holds a blank.
std::array<char, 12> packed(const std::string& dos_name) {
  std::array<char, 12> packed;
  packed.fill(' ');
  dos_name.copy(packed.data(), packed.size());
  return packed;
}

// The host name of the drive's visible file `dos_name`: that name itself when
// a regular file has it, as the drive looks first; else its one in another
// case, from a listing of the drive.
std::optional<std::string> host_name_of(host::Disk& disk, host::AreaDirectory* place, char letter,
                                        const std::string& dos_name) {
  try {
    if (place != nullptr && place->size_of(dos_name)) return dos_name;
    for (const host::HostEntry& entry : disk.host_entries(letter)) {
      if (!entry.hidden && entry.dos_name == dos_name) return entry.host_name;
    }
  } catch (const Failure&) {
  }
  return std::nullopt;
}

// `path` relative to the directory the run started in, `start`; none when it
// lies outside it, where patch -p0 cannot reach.
std::optional<std::string> path_below(const std::string& start, const fs::path& path,
                                      std::optional<std::string>* canonical_start = nullptr) {
  std::error_code error;
  fs::path from;
  if (canonical_start != nullptr && *canonical_start) {
    from = **canonical_start;
  } else {
    from = fs::weakly_canonical(start, error);
    if (!error && canonical_start != nullptr) *canonical_start = from.string();
  }
  const fs::path file = error ? fs::path() : fs::weakly_canonical(fs::path(start) / path, error);
  const fs::path relative = error ? fs::path() : file.lexically_relative(from);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative.string();
}

}  // namespace

DiskFixPlanBoard::DiskFixPlanBoard(host::Disk& disk, const host::DriveMap& drives,
                                   std::string start_directory, TextValue drive_list)
    : disk_(disk),
      drives_(drives),
      start_directory_(std::move(start_directory)),
      drive_list_(std::move(drive_list)) {}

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
  const std::optional<std::string> host_name =
      host_name_of(disk_, place(letter), letter, resolved.dos_name);
  std::optional<std::string> bytes;
  if (host_name) bytes = read_whole(disk_, letter, resolved.dos_name);
  if (!bytes) {
    reason = listing_name + " can no longer be read";
    return std::nullopt;
  }
  const fs::path mapped = fs::path(directory) / *host_name;
  const std::optional<std::string> relative =
      path_below(start_directory_, mapped, &start_canonical_);
  if (!relative) {
    reason = listing_name + " (" + mapped.string() +
             ") is outside the directory the run started in, which patch -p0 cannot reach";
    return std::nullopt;
  }
  // Two names of one file are one listing.
  return PlanListing{*relative, *relative, std::move(*bytes)};
}

host::AreaDirectory* DiskFixPlanBoard::place(char letter) {
  auto held = places_.find(letter);
  if (held != places_.end()) return held->second.get();
  std::unique_ptr<host::AreaDirectory> directory;
  if (drives_.has(letter) &&
      host::fat::drive_target(drives_.directory(letter)).kind != host::fat::DriveKind::Image) {
    try {
      directory = disk_.open_area_directory(drives_.directory(letter));
    } catch (const Failure&) {
    }
  }
  return places_.emplace(letter, std::move(directory)).first->second.get();
}

int DiskFixPlanBoard::entries_with_key(const TextValue& key) {
  if (key.size() != 12) return 0;
  const std::string name = dos_name_of_key(key);
  int entries = 0;
  for (char typed : drive_list_) {
    const char letter = static_cast<char>(ascii_upper(static_cast<unsigned char>(typed)));
    auto listed = names_.find(letter);
    if (listed == names_.end()) {
      std::vector<std::array<char, 12>> names;
      try {
        const std::vector<std::string> listed_names = disk_.list(letter);
        names.reserve(listed_names.size());
        for (const std::string& listed_name : listed_names) names.push_back(packed(listed_name));
      } catch (const Failure&) {
      }
      std::sort(names.begin(), names.end());
      listed = names_.emplace(letter, std::move(names)).first;
    }
    if (std::binary_search(listed->second.begin(), listed->second.end(), packed(name))) ++entries;
  }
  return entries;
}

PlanFile DiskFixPlanBoard::file(const TextValue& drive, const TextValue& key) {
  PlanFile found;
  if (drive.empty()) return found;
  const char letter = static_cast<char>(ascii_upper(static_cast<unsigned char>(drive[0])));
  try {
    const std::string name = dos_name_of_key(key);
    // A file under its own DOS name is looked at in its directory, held open,
    // as the drive would find it; its date is its time of last change in
    // local time, as a drive's file gives it. Any other through the drive,
    // which finds it by its DOS name.
    host::AreaDirectory* directory = place(letter);
    if (std::optional<host::FileFacts> facts =
            directory ? directory->facts_of(name) : std::nullopt) {
      found.size = facts->size;
      found.date = facts->date;
      return found;
    }
    std::unique_ptr<host::BlockFile> file = disk_.open(letter, name, host::Access::Read);
    if (file == nullptr) return found;
    found.size = file->size();
    found.date = file->date();
    file->close();
  } catch (const Failure&) {
  }
  return found;
}

}  // namespace dl

namespace dl {

DiskAreaPlanBoard::DiskAreaPlanBoard(host::Disk& disk, std::string start_directory)
    : disk_(disk), start_directory_(std::move(start_directory)) {}

std::optional<AreaPlanListing> DiskAreaPlanBoard::listing(const std::string& path,
                                                          std::string& reason) {
  const std::optional<std::string> relative = path_below(start_directory_, path);
  if (!relative) {
    reason = path + " is outside the directory the run started in, which patch -p0 cannot reach";
    return std::nullopt;
  }
  std::string error;
  std::optional<std::string> bytes = host::read_named_file(path, error);
  if (!bytes) {
    reason = path + " can no longer be read: " + error;
    return std::nullopt;
  }
  return AreaPlanListing{*relative, std::move(*bytes)};
}

std::optional<AreaPlanFile> DiskAreaPlanBoard::file(const std::string& directory,
                                                    const std::string& host_name) {
  if (directory.empty()) return std::nullopt;
  try {
    std::unique_ptr<host::AreaDirectory> area = disk_.open_area_directory(directory);
    std::unique_ptr<host::BlockFile> file = area ? area->open(host_name) : nullptr;
    if (file == nullptr) return std::nullopt;
    AreaPlanFile found;
    found.size = file->size();
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(fs::path(directory) / host_name, error);
    if (!error) {
      const std::time_t seconds =
          std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
      std::tm local{};
      if (::localtime_r(&seconds, &local) != nullptr) {
        found.year = local.tm_year + 1900;
        found.month = local.tm_mon + 1;
        found.day = local.tm_mday;
        found.hour = local.tm_hour;
        found.minute = local.tm_min;
      }
    }
    // An empty file is no archive, and has no description to read.
    if (found.size > 0) {
      ArchiveReader reader;
      ArchiveTest test = reader.read(*file, ArchiveReading::ToDescription);
      if (test.description && !test.description->lines.empty()) {
        found.description = test.description->lines.front();
      }
    }
    file->close();
    return found;
  } catch (const Failure& failure) {
    if (failure.code == kOutOfMemory) throw;
    return std::nullopt;
  }
}

}  // namespace dl

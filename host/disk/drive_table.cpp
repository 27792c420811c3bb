/*
 * Builds one Drive for each mapped letter when the table is constructed, then answers each Disk
 * call by finding the letter's Drive and passing the call on. Calls that may raise run inside
 * on_drive() with the letter, so that a 71 names the drive. Opened files and file sets outlive the
 * call that made them, so they are returned inside FileOfDrive and FilesOfDrive, which keep the
 * letter and do the same for later calls.
 */
#include "host/disk/drive_table.h"

#include <cassert>
#include <utility>

#include "base/failure.h"
#include "host/disk/area_directory.h"
#include "host/disk/directory_drive.h"
#include "host/disk/drive_files.h"
#include "host/disk/fat/image_drive.h"
#include "host/disk/fat/image_location.h"

namespace dl::host {
namespace {

// A file of a drive: a 71 that its reads and writes raise names the drive.
class FileOfDrive final : public BlockFile {
 public:
  FileOfDrive(char letter, std::unique_ptr<BlockFile> file)
      : letter_(letter), file_(std::move(file)) {}

  std::size_t read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) override {
    return on_drive(letter_, [&] { return file_->read_at(offset, bytes, count); });
  }
  void write_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override {
    on_drive(letter_, [&] { file_->write_at(offset, bytes, count); });
  }
  std::uint64_t size() override {
    return on_drive(letter_, [&] { return file_->size(); });
  }
  std::optional<FileDate> date() override { return file_->date(); }
  void set_signal_end(std::uint64_t offset, const std::uint8_t* held, std::size_t held_count,
                      const std::uint8_t* bytes, std::size_t count) override {
    file_->set_signal_end(offset, held, held_count, bytes, count);
  }
  // Failure comes back as false and nothing is raised, so there is no error to name the drive in.
  bool make_room(std::uint64_t offset, std::size_t count) override {
    return file_->make_room(offset, count);
  }
  // Copies through the mapping raise nothing, so none needs the drive.
  FileMapping* mapping() override { return file_->mapping(); }
  // The host may report a failed write only at release, so this names the drive as write_at()
  // does.
  void close() override {
    on_drive(letter_, [&] { file_->close(); });
  }

 private:
  char letter_;
  std::unique_ptr<BlockFile> file_;
};

// The files of a drive: a 71 that their looks and opens raise names the drive.
class FilesOfDrive final : public DriveFiles {
 public:
  FilesOfDrive(char letter, std::unique_ptr<DriveFiles> files)
      : letter_(letter), files_(std::move(files)) {}

  FileLook look(const std::string& dos_name) override {
    return on_drive(letter_, [&] { return files_->look(dos_name); });
  }
  FileState access(const std::string& dos_name) override {
    return on_drive(letter_, [&] { return files_->access(dos_name); });
  }
  std::unique_ptr<BlockFile> open(const std::string& dos_name, ReadAhead read_ahead) override {
    // on_drive() covers the open alone; the wrapper made below covers the reads that follow it.
    std::unique_ptr<BlockFile> file =
        on_drive(letter_, [&] { return files_->open(dos_name, read_ahead); });
    // Null must stay null: wrapped, it would pass for an open file and be dereferenced at its
    // first use.
    if (!file) return nullptr;
    return std::make_unique<FileOfDrive>(letter_, std::move(file));
  }

 private:
  char letter_;
  std::unique_ptr<DriveFiles> files_;
};

// Chooses the kind of drive by what the path stands for. An image drive takes over the location
// already parsed from the path, and needs neither `letter` nor `listed`; any other kind of target
// becomes a directory drive on the path as given.
std::unique_ptr<Drive> drive_at(const std::string& path, char letter, ListedDirectories* listed) {
  fat::DriveTarget target = fat::drive_target(path);
  if (target.kind == fat::DriveKind::Image) {
    return std::make_unique<fat::ImageDrive>(std::move(target.image));
  }
  return std::make_unique<DirectoryDrive>(path, letter, listed);
}

}  // namespace

// Unmapped letters keep a null entry, which drive_of() reports as no drive. `current_drive` must
// be a mapped letter in upper case; the assert checks this only in builds that keep asserts.
DriveTable::DriveTable(const DriveMap& drives, char current_drive, ListedDirectories* listed)
    : current_drive_(current_drive) {
  for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
    if (!drives.has(letter)) continue;
    // The index is the distance from kFirstDrive, so C is entry 2; drive_of() computes it the same
    // way.
    drives_[static_cast<std::size_t>(letter - kFirstDrive)] =
        drive_at(drives.directory(letter), letter, listed);
  }
  assert(has_drive(current_drive_));
}

// Takes upper case only: 'c' lies past kLastDrive and finds nothing, although DriveMap accepts
// either case. The table keeps ownership of the Drive returned.
Drive* DriveTable::drive_of(char letter) const {
  if (letter < kFirstDrive || letter > kLastDrive) return nullptr;
  return drives_[static_cast<std::size_t>(letter - kFirstDrive)].get();
}

bool DriveTable::has_drive(char letter) const { return drive_of(letter) != nullptr; }

char DriveTable::current_drive() const { return current_drive_; }

std::vector<std::string> DriveTable::list(char letter) {
  Drive* drive = drive_of(letter);
  if (drive == nullptr) return {};
  return on_drive(letter, [&] { return drive->list(); });
}

bool DriveTable::exists(char letter, const std::string& dos_name) {
  Drive* drive = drive_of(letter);
  if (drive == nullptr) return false;
  return on_drive(letter, [&] { return drive->exists(dos_name); });
}

std::unique_ptr<BlockFile> DriveTable::open(char letter, const std::string& dos_name,
                                            Access access) {
  // The lookup happens inside on_drive(), so that the error raised for an unmapped letter names
  // the drive too. Without a mapping, Access::Read gives null, while ReadWrite and Replace raise,
  // since they would have to make a file.
  std::unique_ptr<BlockFile> file = on_drive(letter, [&]() -> std::unique_ptr<BlockFile> {
    Drive* drive = drive_of(letter);
    if (drive != nullptr) return drive->open(dos_name, access);
    if (access == Access::Read) return nullptr;
    raise(kDiskNotReady);
  });
  if (!file) return nullptr;
  return std::make_unique<FileOfDrive>(letter, std::move(file));
}

void DriveTable::remove(char letter, const std::string& dos_name) {
  on_drive(letter, [&] {
    Drive* drive = drive_of(letter);
    if (drive == nullptr) raise(kDiskNotReady);
    drive->remove(dos_name);
  });
}

std::vector<HostEntry> DriveTable::host_entries(char letter) {
  Drive* drive = drive_of(letter);
  if (drive == nullptr) return {};
  return on_drive(letter, [&] { return drive->host_entries(); });
}

std::optional<DirectoryStamp> DriveTable::directory_stamp(char letter) {
  Drive* drive = drive_of(letter);
  if (drive == nullptr) return std::nullopt;
  // Called without on_drive(), as a stamp that cannot be had is none and not an error.
  return drive->stamp();
}

SeenEntries DriveTable::seen_entries(char letter, HiddenEntries hidden) {
  Drive* drive = drive_of(letter);
  if (drive == nullptr) return {};
  return on_drive(letter, [&] { return drive->seen_entries(hidden); });
}

std::unique_ptr<DriveFiles> DriveTable::drive_files(char letter) {
  Drive* drive = drive_of(letter);
  std::unique_ptr<DriveFiles> files;
  // `files` stays null in two cases: the letter is unmapped, or the drive offers nothing better
  // than opening each file.
  if (drive != nullptr) files = on_drive(letter, [&] { return drive->files(); });
  // The fallback calls back into this table's open(), which already names the drive and wraps the
  // file, so it needs no FilesOfDrive around it. For an unmapped letter that open() gives null,
  // and every look finds the file Gone. The object returned refers to this table and must not
  // outlive it.
  if (!files) return files_opened_each_time(*this, letter);
  return std::make_unique<FilesOfDrive>(letter, std::move(files));
}

// The path belongs to no drive, so there is no letter to resolve or to name in an error.
std::unique_ptr<AreaDirectory> DriveTable::open_area_directory(const std::string& path) {
  return open_host_area_directory(path);
}

}  // namespace dl::host

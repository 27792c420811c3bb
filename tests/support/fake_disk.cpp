/*
 * Keeps each drive as a map from DOS names to shared strings of bytes and hands out FakeFile
 * objects that read and write those strings. Operations that can be made to fail pass through
 * count, which tallies the call and raises a fault that is due before the operation changes
 * anything. Calls that need a drive's directory go through ready_drive first, so a call refused
 * because the drive is not ready is neither tallied nor brings a fault nearer.
 */
#include "support/fake_disk.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/dos_name.h"
#include "base/failure.h"

namespace dl::test {

// Shares ownership of the bytes, so an open file keeps its own string when the disk removes or
// replaces the name. The disk must outlive it, since reads, writes and the destructor reach back
// into it.
class FakeFile : public host::BlockFile {
 public:
  FakeFile(FakeDisk& disk, char letter, std::shared_ptr<std::string> bytes)
      : disk_(disk), letter_(letter), bytes_(std::move(bytes)) {
    disk_.most_open_ = std::max(disk_.most_open_, ++disk_.open_);
  }
  // The number of open files follows the life of the objects, so close() does not lower it.
  ~FakeFile() override { --disk_.open_; }
  FakeFile(const FakeFile&) = delete;
  FakeFile& operator=(const FakeFile&) = delete;

  std::size_t read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) override {
    disk_.count(host::HostOp::Read);
    // Reads stop at the end of the file: with 10 bytes, 4 asked for at offset 8 give 2, and at
    // offset 10 give 0.
    if (offset >= bytes_->size()) return 0;
    std::size_t got = std::min<std::size_t>(count, bytes_->size() - offset);
    std::memcpy(bytes, bytes_->data() + offset, got);
    return got;
  }

  void write_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override {
    disk_.count(host::HostOp::Write);
    std::size_t end = static_cast<std::size_t>(offset) + count;
    if (end > bytes_->size()) {
      // Room is checked before the resize, so a full drive leaves the file as it was. A gap is
      // filled with zeros: 2 bytes written at offset 5 of a 3-byte file make it 7 long, with zeros
      // at 3 and 4.
      disk_.check_room(letter_, *bytes_, end);
      bytes_->resize(end, '\0');
    }
    std::memcpy(bytes_->data() + offset, bytes, count);
  }

  std::uint64_t size() override { return bytes_->size(); }
  void close() override {}

 private:
  FakeDisk& disk_;
  char letter_;
  std::shared_ptr<std::string> bytes_;
};

FakeDisk::FakeDisk(char current) : current_(current) { add_drive(current); }

void FakeDisk::add_drive(char letter) { drives_[letter]; }

void FakeDisk::make_not_ready(char letter) { drives_[letter].ready = false; }

// Sets up a file without counting a call, checking the name or looking at the capacity. Only a new
// name adds to the change count behind the directory stamp.
void FakeDisk::put(char letter, const std::string& dos_name, std::string bytes) {
  assert(drives_.count(letter) == 1);
  Drive& drive = drives_[letter];
  if (drive.files.count(dos_name) == 0) ++drive.changes;
  drive.files[dos_name] = std::make_shared<std::string>(std::move(bytes));
}

std::optional<std::string> FakeDisk::contents(char letter, const std::string& dos_name) const {
  auto drive = drives_.find(letter);
  if (drive == drives_.end()) return std::nullopt;
  auto file = drive->second.files.find(dos_name);
  if (file == drive->second.files.end()) return std::nullopt;
  return *file->second;
}

void FakeDisk::fail(host::HostOp operation, int nth, int error_number) {
  assert(nth >= 1);
  faults_[operation] = Fault{nth, error_number};
}

void FakeDisk::set_capacity(char letter, std::size_t bytes) { drives_[letter].capacity = bytes; }

int FakeDisk::calls(host::HostOp operation) const {
  auto found = calls_.find(operation);
  return found == calls_.end() ? 0 : found->second;
}

bool FakeDisk::has_drive(char letter) const { return drives_.count(letter) == 1; }

char FakeDisk::current_drive() const { return current_; }

std::vector<std::string> FakeDisk::list(char letter) {
  if (!has_drive(letter)) return {};
  Drive& drive = ready_drive(letter);
  count(host::HostOp::List);
  std::vector<std::string> names;
  for (const auto& file : drive.files) names.push_back(file.first);
  ++drive.listings;
  // The names are already copied, so what the hook changes does not show in the list returned.
  if (after_listing_) after_listing_(letter);
  return names;
}

int FakeDisk::listings(char letter) const {
  auto drive = drives_.find(letter);
  return drive == drives_.end() ? 0 : drive->second.listings;
}

// The change count stands in for the modification time, so removing one file and adding another
// alters the stamp although the size is equal again.
std::optional<host::DirectoryStamp> FakeDisk::directory_stamp(char letter) {
  auto drive = drives_.find(letter);
  if (!stamps_ || drive == drives_.end() || !drive->second.ready) return std::nullopt;
  return host::DirectoryStamp{.device = static_cast<std::uint64_t>(letter),
                              .inode = 1,
                              .size = static_cast<std::int64_t>(drive->second.files.size()),
                              .modified_seconds = drive->second.changes};
}

bool FakeDisk::exists(char letter, const std::string& dos_name) {
  if (!has_drive(letter)) return false;
  Drive& drive = ready_drive(letter);
  count(host::HostOp::List);
  return drive.files.count(dos_name) == 1;
}

// On an unmapped drive a read finds no file, while the other accesses raise. ReadWrite on an
// existing file returns from the switch; with no such file it goes on, like Replace, to make an
// empty one.
std::unique_ptr<host::BlockFile> FakeDisk::open(char letter, const std::string& dos_name,
                                                host::Access access) {
  if (!has_drive(letter)) {
    if (access == host::Access::Read) return nullptr;
    raise(kDiskNotReady);
  }
  Drive& drive = ready_drive(letter);
  auto found = drive.files.find(dos_name);
  switch (access) {
    case host::Access::Read:
      count(host::HostOp::Open);
      if (found == drive.files.end()) return nullptr;
      return std::make_unique<FakeFile>(*this, letter, found->second);
    case host::Access::ReadWrite:
      if (found != drive.files.end()) {
        count(host::HostOp::Update);
        return std::make_unique<FakeFile>(*this, letter, found->second);
      }
      break;
    case host::Access::Replace: break;
  }
  count(host::HostOp::Make);
  // Checked after the count, so a fault due on Make is raised ahead of the bad name.
  if (!is_dos_name(dos_name)) raise(kTooManyFiles);
  auto bytes = std::make_shared<std::string>();
  drive.files[dos_name] = bytes;
  ++drive.changes;
  return std::make_unique<FakeFile>(*this, letter, std::move(bytes));
}

void FakeDisk::remove(char letter, const std::string& dos_name) {
  if (!has_drive(letter)) raise(kDiskNotReady);
  Drive& drive = ready_drive(letter);
  count(host::HostOp::Delete);
  if (drive.files.erase(dos_name) == 0) raise(kFileNotFound);
  ++drive.changes;
}

// After fail(Write, 2, ...) the first write takes the countdown from 2 to 1 and returns; the
// second takes it to 0 and raises. The fault is erased before that, so it strikes once, and its
// error number is copied out first.
void FakeDisk::count(host::HostOp operation) {
  ++calls_[operation];
  auto fault = faults_.find(operation);
  if (fault == faults_.end()) return;
  if (--fault->second.countdown > 0) return;
  int error_number = fault->second.error_number;
  faults_.erase(fault);
  raise(host::error_code_for(operation, error_number));
}

FakeDisk::Drive& FakeDisk::ready_drive(char letter) {
  Drive& drive = drives_.at(letter);
  if (!drive.ready) raise(kDiskNotReady);
  return drive;
}

// The file's own old size is left out by comparing addresses, and its new size put in. With a
// capacity of 100 and 60 bytes in other files, it may grow to 40 but not to 41.
void FakeDisk::check_room(char letter, const std::string& file, std::size_t new_size) const {
  const Drive& drive = drives_.at(letter);
  if (!drive.capacity) return;
  std::size_t used = new_size;
  for (const auto& entry : drive.files) {
    if (entry.second.get() != &file) used += entry.second->size();
  }
  if (used > *drive.capacity) {
    raise(host::error_code_for(host::HostOp::Write, ENOSPC));
  }
}

}  // namespace dl::test

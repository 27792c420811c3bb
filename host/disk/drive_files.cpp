/*
 * Answers every question about a drive's files by opening the file anew through the Disk: look()
 * opens, takes the size and closes, and access() keeps only the state of such a look. The object
 * holds a reference to the Disk, which must outlive it.
 */
#include "host/disk/drive_files.h"

#include <utility>

#include "base/failure.h"

namespace dl::host {
namespace {

class OpenedEachTime final : public DriveFiles {
 public:
  OpenedEachTime(Disk& disk, char letter) : disk_(disk), letter_(letter) {}

  FileLook look(const std::string& dos_name) override {
    std::unique_ptr<BlockFile> file;
    try {
      file = open(dos_name, ReadAhead::Pieces);
    } catch (const Failure& failure) {
      // What a file that is there but may not be read gives (host_error.h).
      if (failure.code != kFileNotFound) throw;
      return {FileState::NotReadable, 0};
    }
    // Null means no such file, while the failure caught above means one that may not be read; the
    // two must stay apart.
    if (!file) return {FileState::Gone, 0};
    const std::uint64_t size = file->size();
    // An explicit close raises a failure that the destructor would swallow.
    file->close();
    return {FileState::Readable, size};
  }

  FileState access(const std::string& dos_name) override { return look(dos_name).state; }

  std::unique_ptr<BlockFile> open(const std::string& dos_name, ReadAhead) override {
    return disk_.open(letter_, dos_name, Access::Read);
  }

 private:
  Disk& disk_;
  char letter_;
};

}  // namespace

std::unique_ptr<DriveFiles> files_opened_each_time(Disk& disk, char letter) {
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<DriveFiles> {
    return std::make_unique<OpenedEachTime>(disk, letter);
  });
}

std::unique_ptr<DriveFiles> Disk::drive_files(char letter) {
  return files_opened_each_time(*this, letter);
}

}  // namespace dl::host

// An in-memory Disk for tests, with faults on demand.
//
//   FakeDisk disk;                       // drive C, current and empty
//   disk.add_drive('D');
//   disk.put('C', "DIR01", "HEADER\r\n");
//   disk.fail(host::HostOp::Write, 2, ENOSPC);   // the 2nd write from now => 61
//   ... run the code under test ...
//   EXPECT_EQ(disk.contents('C', "BBS.ERR"), std::optional<std::string>(...));
//
// DOS names are given upper case, as the program writes them; making a file
// whose name is no valid 8.3 name raises 67, as on the host. Calls are
// counted by kind: list and exists count as List; open for reading as Open;
// opening an existing file for records as Update; making or replacing a file
// as Make; read_at as Read; write_at as Write; remove as Delete. A BlockFile's
// size and close never fail and are not counted. A file removed while open
// stays readable and writable through its BlockFile, as on the host.
//
// A drive's directory has no stamp (as an image has none) until
// give_stamps(); from then on its stamp changes whenever a file is added to
// it, made anew or removed from it, as a host directory's does.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "host/disk/host_error.h"

namespace dl::test {

class FakeFile;

class FakeDisk : public host::Disk {
 public:
  // Drive `current` exists and is empty.
  explicit FakeDisk(char current = 'C');

  // An empty, mapped drive.
  void add_drive(char letter);
  // The drive stays mapped but its directory is gone: every call that needs
  // it raises 71, as a missing mapped directory does.
  void make_not_ready(char letter);
  // A file with these bytes, replacing any of that name; the drive must exist.
  void put(char letter, const std::string& dos_name, std::string bytes);
  // The bytes of a file, or none when there is no such file.
  std::optional<std::string> contents(char letter, const std::string& dos_name) const;

  // The `nth` call of `operation` from now (1 = the next one) raises
  // error_code_for(operation, error_number) and has no other effect. One fault
  // waits per kind of call; a new one replaces it.
  void fail(host::HostOp operation, int nth, int error_number);
  // From now on a write that would make the drive's files hold more than
  // `bytes` in all raises as ENOSPC does (61), writing nothing.
  void set_capacity(char letter, std::size_t bytes);
  // The calls of that kind made so far.
  int calls(host::HostOp operation) const;
  // The most BlockFiles that were open at one time so far.
  int most_open_files() const { return most_open_; }
  // The times list() has listed drive `letter` so far.
  int listings(char letter) const;
  // Calls `hook` with the letter after each list() of a drive, so that a test
  // can change the drive once it has been listed.
  void after_listing(std::function<void(char)> hook) { after_listing_ = std::move(hook); }
  void give_stamps() { stamps_ = true; }

  bool has_drive(char letter) const override;
  char current_drive() const override;
  std::vector<std::string> list(char letter) override;
  bool exists(char letter, const std::string& dos_name) override;
  std::unique_ptr<host::BlockFile> open(char letter, const std::string& dos_name,
                                        host::Access access) override;
  void remove(char letter, const std::string& dos_name) override;
  std::optional<host::DirectoryStamp> directory_stamp(char letter) override;

 private:
  friend class FakeFile;

  struct Drive {
    bool ready = true;
    std::optional<std::size_t> capacity;
    std::map<std::string, std::shared_ptr<std::string>> files;
    int changes = 0;   // of the directory: files added, made anew, removed
    int listings = 0;  // by list()
  };
  struct Fault {
    int countdown = 0;
    int error_number = 0;
  };

  // Counts the call and raises its fault when it is due.
  void count(host::HostOp operation);
  // The drive of a letter that must be mapped and ready (71 otherwise).
  Drive& ready_drive(char letter);
  // Raises 61 when growing `file` to `new_size` bytes would overfill the drive.
  void check_room(char letter, const std::string& file, std::size_t new_size) const;

  char current_;
  std::map<char, Drive> drives_;
  std::map<host::HostOp, Fault> faults_;
  std::map<host::HostOp, int> calls_;
  int open_ = 0;
  int most_open_ = 0;
  bool stamps_ = false;
  std::function<void(char)> after_listing_;
};

}  // namespace dl::test

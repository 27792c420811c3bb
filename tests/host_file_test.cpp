#include "host/disk/host_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "host/disk/directory_drive.h"
#include "host/disk/drive_map.h"
#include "host/disk/drive_table.h"
#include "services/channels.h"
#include "support/expect_code.h"
#include "support/private_mounts.h"
#include "support/temp_directory.h"

// The files of a directory drive as they are read and written: through the
// drive, and through the program's channels on a real file system's faults.
namespace dl::host {
namespace {

using test::ChildOutcome;
using test::code_of;
using test::expect_code;
using test::read_host_file;
using test::TempDirectory;
using test::write_host_file;

class HostFileTest : public ::testing::Test {
 protected:
  DirectoryDrive make_drive() { return DirectoryDrive(dir_.path()); }
  TempDirectory dir_;
};

TEST_F(HostFileTest, WritesAreInTheFileAtOnce) {
  DirectoryDrive drive = make_drive();
  std::unique_ptr<BlockFile> file = drive.open("BBS.TMP", Access::ReadWrite);
  std::vector<std::uint8_t> block(128, 0);
  // Grow far enough that later writes land inside the mapped part.
  for (std::uint64_t at = 0; at < 256 * 1024; at += 128) file->write_at(at, block.data(), 128);
  const std::uint8_t record[] = {'R', 'E', 'C'};
  file->write_at(1000, record, 3);
  file->write_at(200 * 1024, record, 3);
  // Another reader of the file sees every byte before the file is closed.
  std::string seen = read_host_file(dir_ / "BBS.TMP");
  ASSERT_EQ(seen.size(), 256u * 1024);
  EXPECT_EQ(seen.substr(1000, 3), "REC");
  EXPECT_EQ(seen.substr(200 * 1024, 3), "REC");
  // And a change made by another writer is what the next read gives.
  int other = ::open((dir_ / "BBS.TMP").c_str(), O_WRONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::pwrite(other, "XYZ", 3, 1000), 3);
  ::close(other);
  std::uint8_t back[3] = {};
  file->read_at(1000, back, 3);
  EXPECT_EQ(std::string(back, back + 3), "XYZ");
  file->close();
}

TEST_F(HostFileTest, AFileCutShortUnderTheMappingReadsAsItsEnd) {
  DirectoryDrive drive = make_drive();
  std::unique_ptr<BlockFile> file = drive.open("BBS.TMP", Access::ReadWrite);
  std::vector<std::uint8_t> block(8192, 'R');
  file->write_at(0, block.data(), block.size());
  // Another process cuts the file: its pages under the mapping are gone.
  ASSERT_EQ(::truncate((dir_ / "BBS.TMP").c_str(), 100), 0);
  std::uint8_t bytes[13] = {};
  EXPECT_EQ(file->read_at(4096, bytes, 13), 0u);
  EXPECT_EQ(file->read_at(90, bytes, 13), 10u);
  EXPECT_EQ(bytes[0], 'R');
  file->close();
}

TEST_F(HostFileTest, ReadingPastTheEndGivesNothing) {
  write_host_file(dir_ / "DIR01", "abc");
  DirectoryDrive drive = make_drive();
  std::unique_ptr<BlockFile> file = drive.open("DIR01", Access::Read);
  std::uint8_t bytes[8] = {};
  EXPECT_EQ(file->read_at(1, bytes, 8), 2u);
  EXPECT_EQ(file->read_at(3, bytes, 8), 0u);
  EXPECT_EQ(file->read_at(100, bytes, 8), 0u);
}

TEST_F(HostFileTest, TellsTheDayOfItsLastChangeInLocalTime) {
  write_host_file(dir_ / "NEW.ARC", "x");
  // 1994-03-07 23:30 UTC, which is already the 8th east of Greenwich.
  const struct timespec times[2] = {{763083000, 0}, {763083000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / "NEW.ARC").c_str(), times, 0), 0);
  const char* zone = std::getenv("TZ");
  const std::string saved = zone == nullptr ? "" : zone;
  DirectoryDrive drive = make_drive();
  for (const auto& [tz, day] : {std::pair{"UTC0", 7}, std::pair{"JST-9", 8}}) {
    ::setenv("TZ", tz, 1);
    ::tzset();
    EXPECT_EQ(drive.open("NEW.ARC", Access::Read)->date(), (FileDate{1994, 3, day})) << tz;
  }
  if (zone == nullptr) {
    ::unsetenv("TZ");
  } else {
    ::setenv("TZ", saved.c_str(), 1);
  }
  ::tzset();
}

// The work file's records are copied in and out of its mapping by the record
// file itself, past the drive's file: what they show is still the file's at
// that moment, and a file cut short under them reads as its end.
TEST_F(HostFileTest, WorkFileRecordsAreTheFilesBytesThroughTheMapping) {
  DriveMap drives;
  drives.set('C', dir_.path());
  DriveTable disk(drives, 'C');
  Channels channels(disk, false, nullptr);
  channels.open(2, ChannelMode::Records, "BBS.TMP", 13);
  channels.declare_fields(2, {12, 1});
  channels.hold_appended_records(2);
  for (int record = 1; record <= 700; ++record) {
    channels.assign_field(2, 0, "KEY" + std::to_string(record));
    channels.assign_field(2, 1, "D");
    channels.write_record(2, record);
  }
  channels.write_held_records(2);
  auto record_at = [&](int record) {
    channels.read_record(2, record);
    return std::string(channels.field_bytes(2, 0)) + std::string(channels.field_bytes(2, 1));
  };
  EXPECT_EQ(record_at(5), "KEY5        D");
  // 9,100 bytes of records in 9,216 of the file; record 709 is its last 12
  // bytes and one held past its end.
  for (int record = 701; record <= 720; ++record) {
    channels.assign_field(2, 0, "HELD" + std::to_string(record));
    channels.write_record(2, record);
  }
  EXPECT_EQ(record_at(709), "HELD709     D");
  EXPECT_EQ(record_at(720), "HELD720     D");
  channels.write_held_records(2);
  channels.assign_field(2, 1, "D");
  channels.assign_field(2, 0, "REWRITTEN");
  channels.write_record(2, 6);
  EXPECT_EQ(read_host_file(dir_ / "BBS.TMP").substr(5 * 13, 13), "REWRITTEN   D");

  int other = ::open((dir_ / "BBS.TMP").c_str(), O_WRONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::pwrite(other, "OTHER WRITER", 12, 4 * 13), 12);
  EXPECT_EQ(record_at(5), "OTHER WRITERD");
  // Cut inside record 8, well before the pages of records 400 and on.
  ASSERT_EQ(::ftruncate(other, 100), 0);
  ::close(other);
  EXPECT_EQ(record_at(400), std::string(13, '\0'));
  EXPECT_EQ(record_at(8), std::string("KEY8     ") + std::string(4, '\0'));
  EXPECT_EQ(record_at(5), "OTHER WRITERD");
  channels.close(2);
}

// Faults of a real file system, in a private mount namespace.

TEST(HostFileFaults, DiskFullWhileWritingATextFile) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir.path(), 64 * 1024)) return "cannot mount a tmpfs";
    DriveMap drives;
    drives.set('C', dir.path());
    DriveTable disk(drives, 'C');
    Channels channels(disk, false, nullptr);
    channels.open(1, ChannelMode::Output, "BBS.ERR");
    const std::string line = std::string(78, 'X') + "\r\n";
    std::string written;
    int code = -1;
    for (int i = 0; i < 10000 && code < 0; ++i) {
      code = code_of([&] { channels.write(1, line); });
      if (code < 0) written += line;
    }
    std::string fault = expect_code(code, kDiskFull, "writing until the disk is full");
    if (!fault.empty()) return fault;
    if (channels.is_open(1)) return "the channel stayed open after 61";
    channels.close_all();
    std::string bytes = read_host_file(dir / "BBS.ERR");
    if (bytes.empty() || bytes.size() % 128 != 0) {
      return "file length " + std::to_string(bytes.size()) + " is not whole blocks";
    }
    if (bytes.find('\x1a') != std::string::npos) return "an end mark reached the full file";
    if (written.compare(0, bytes.size(), bytes) != 0) return "the file is not what was written";
    return "";
  });
  if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
}

// A report file takes room on the disk 64 KiB ahead of its writes. On a disk
// that has room for the first few times but not the next, every block that
// fits still reaches the file, and "Disk full" comes with the write that
// makes the first block without room due, as when every block was written on
// its own.
TEST(HostFileFaults, DiskFullAfterRoomWasTakenAhead) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir.path(), 4 * 65536 + 5 * 4096)) return "cannot mount a tmpfs";
    DriveMap drives;
    drives.set('C', dir.path());
    DriveTable disk(drives, 'C');
    Channels channels(disk, false, nullptr);
    channels.open(1, ChannelMode::Output, "BBS.ERR");
    std::string written;
    std::size_t failing_size = 0;
    int code = -1;
    for (int i = 0; i < 100000 && code < 0; ++i) {
      const std::string line = std::string(20 + i * 7 % 90, 'X') + "\r\n";
      code = code_of([&] { channels.write(1, line); });
      if (code < 0) written += line;
      failing_size = line.size();
    }
    std::string fault = expect_code(code, kDiskFull, "writing until the disk is full");
    if (!fault.empty()) return fault;
    channels.close_all();
    std::string bytes = read_host_file(dir / "BBS.ERR");
    if (bytes.size() < 4 * 65536) return "the file stopped short of the room taken";
    if (bytes.size() % 128 != 0) return "file length " + std::to_string(bytes.size());
    if (written.compare(0, bytes.size(), bytes) != 0) return "the file is not what was written";
    const std::size_t due_at = bytes.size() + 128;
    if (written.size() > due_at || written.size() + failing_size <= due_at) {
      return "61 came with the write ending at " + std::to_string(written.size() + failing_size) +
             ", not with the one that made the block at " + std::to_string(bytes.size()) + " due";
    }
    return "";
  });
  if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
}

// Room taken ahead and not written is given back when the file is closed.
TEST(HostFileFaults, RoomTakenAheadIsGivenBackAtClose) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir.path(), 1024 * 1024)) return "cannot mount a tmpfs";
    DriveMap drives;
    drives.set('C', dir.path());
    DriveTable disk(drives, 'C');
    for (std::size_t lines : {1, 2000}) {
      Channels channels(disk, false, nullptr);
      channels.open(1, ChannelMode::Output, "BBS.ERR");
      for (std::size_t i = 0; i < lines; ++i) channels.write(1, std::string(40, 'L') + "\r\n");
      channels.close_all();
      struct stat status {};
      if (::stat((dir / "BBS.ERR").c_str(), &status) != 0) return "no BBS.ERR";
      const long long pages = (status.st_size + 4095) / 4096;
      if (status.st_blocks * 512 > pages * 4096) {
        return std::to_string(status.st_blocks * 512) + " bytes of disk for a file of " +
               std::to_string(status.st_size);
      }
    }
    return "";
  });
  if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
}

// Writes work-file records on drive C (`directory`) until one fails; gives the
// code and whether the channel is still open after it.
std::pair<int, bool> write_records_until_failure(const std::string& directory) {
  DriveMap drives;
  drives.set('C', directory);
  DriveTable disk(drives, 'C');
  Channels channels(disk, false, nullptr);
  channels.open(2, ChannelMode::Records, "BBS.TMP", 13);
  channels.declare_fields(2, {12, 1});
  int code = -1;
  for (int record = 1; record < 32767 && code < 0; ++record) {
    channels.assign_field(2, 0, "RECORD");
    code = code_of([&] { channels.write_record(2, record); });
  }
  return {code, channels.is_open(2)};
}

TEST(HostFileFaults, DiskFullWhileWritingRecords) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir.path(), 64 * 1024)) return "cannot mount a tmpfs";
    auto [code, still_open] = write_records_until_failure(dir.path());
    std::string fault = expect_code(code, kDiskFull, "writing records until the disk is full");
    if (!fault.empty()) return fault;
    if (still_open) return "the channel stayed open after 61";
    if (read_host_file(dir / "BBS.TMP").size() % 128 != 0) return "the file is not whole blocks";
    return "";
  });
  if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
}

// The work file is mapped in a reservation that doubles from 64 KiB as the
// file grows. A disk that fills up as the file grows past 64 KiB and 128 KiB
// must still give 61 at the write that finds no room, with every record
// stored before it in the file, those rewritten through the grown mapping
// included.
TEST(HostFileFaults, DiskFullAsTheWorkFileGrowsPastTheMapping) {
  for (std::size_t disk : {128u * 1024, 200u * 1024}) {
    SCOPED_TRACE(disk);
    TempDirectory dir;
    ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
      if (!test::mount_tmpfs(dir.path(), disk)) return "cannot mount a tmpfs";
      DriveMap drives;
      drives.set('C', dir.path());
      DriveTable disk_of_c(drives, 'C');
      Channels channels(disk_of_c, false, nullptr);
      channels.open(2, ChannelMode::Records, "BBS.TMP", 13);
      channels.declare_fields(2, {12, 1});
      std::string expected;
      auto store = [&](int record, char mark) {
        char key[16];
        std::snprintf(key, sizeof key, "%c%011d", mark, record);
        channels.assign_field(2, 0, key);
        channels.assign_field(2, 1, std::string(1, mark));
        int code = code_of([&] { channels.write_record(2, record); });
        if (code < 0) {
          std::size_t at = static_cast<std::size_t>(record - 1) * 13;
          if (expected.size() < at + 13) expected.resize(at + 13, '\0');
          expected.replace(at, 13, std::string(key) + mark);
        }
        return code;
      };
      // Past the first reservation, then back over what lies in the grown part.
      const int past_first = 70 * 1024 / 13;
      for (int record = 1; record <= past_first; ++record) {
        if (store(record, 'A') >= 0) return "a record write failed before the disk was full";
      }
      for (int record = 64 * 1024 / 13; record <= past_first; record += 7) {
        if (store(record, 'B') >= 0) return "a record rewrite failed before the disk was full";
      }
      int code = -1;
      int record = past_first;
      while (code < 0 && record < 32767) code = store(++record, 'C');
      std::string fault = expect_code(code, 61, "growing the work file until the disk is full");
      if (!fault.empty()) return fault;
      if (channels.is_open(2)) return "the channel stayed open after 61";
      std::string bytes = read_host_file(dir / "BBS.TMP");
      if (bytes.size() % 128 != 0) return "the file is not whole blocks";
      if (bytes.size() < 128 * 1024) return "the file stopped short of the mapping's growth";
      // The write that failed may have left part of its record behind.
      std::size_t stored = static_cast<std::size_t>(record - 1) * 13;
      if (bytes.compare(0, stored, expected, 0, stored) != 0) {
        return "the file does not hold the records stored";
      }
      return "";
    });
    if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
  }
}

TEST(HostFileFaults, SparseWorkFileOnAFullDiskIsDiskFullNotACrash) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir.path(), 4096)) return "cannot mount a tmpfs";
    // A work file left by an earlier run, all holes: its pages have no room.
    if (::truncate((dir / "BBS.TMP").c_str(), 1024 * 1024) != 0) {
      int made = ::open((dir / "BBS.TMP").c_str(), O_CREAT | O_WRONLY, 0644);
      if (made < 0 || ::ftruncate(made, 1024 * 1024) != 0) return "cannot make a sparse file";
      ::close(made);
    }
    int code = write_records_until_failure(dir.path()).first;
    return expect_code(code, kDiskFull, "writing records into holes of a full disk");
  });
  if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
}

}  // namespace
}  // namespace dl::host

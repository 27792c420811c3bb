/*
 * Checks how a drive backed by a host directory finds files and which error codes its failures
 * give. Some tests call DirectoryDrive directly; others go through DriveMap, DriveTable and
 * Channels, to show that the same codes reach the program's channels. The read-only case needs a
 * private mount and is skipped where none can be made.
 */
#include "host/disk/directory_drive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/failure.h"
#include "host/disk/drive_map.h"
#include "host/disk/drive_table.h"
#include "services/channels.h"
#include "support/expect_code.h"
#include "support/private_mounts.h"
#include "support/temp_directory.h"

namespace dl::host {
namespace {

using test::ChildOutcome;
using test::code_of;
using test::expect_code;
using test::TempDirectory;
using test::write_host_file;

class DirectoryDriveTest : public ::testing::Test {
 protected:
  DirectoryDrive make_drive() { return DirectoryDrive(dir_.path()); }
  TempDirectory dir_;
};

TEST_F(DirectoryDriveTest, RemoveFindsTheFileByItsDosName) {
  write_host_file(dir_ / "bbs.tmp", "x");
  DirectoryDrive drive = make_drive();
  // The upper-case name must find the lower-case host file. The second call shows that a missing
  // file is an error and not quietly accepted.
  drive.remove("BBS.TMP");
  EXPECT_EQ(::access((dir_ / "bbs.tmp").c_str(), F_OK), -1);
  EXPECT_EQ(code_of([&] { drive.remove("BBS.TMP"); }), kFileNotFound);
}

TEST_F(DirectoryDriveTest, AMissingMappedDirectoryIsNotReady) {
  write_host_file(dir_ / "AFILE", "");
  // A path that does not exist and one that is a plain file must behave alike. Even the calls that
  // could create a file report the drive, not the file, as the cause.
  for (const std::string& path : {dir_ / "missing", dir_ / "AFILE"}) {
    DirectoryDrive drive(path);
    SCOPED_TRACE(path);
    EXPECT_EQ(code_of([&] { drive.list(); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { drive.host_entries(); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { drive.exists("DIR01"); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { drive.open("DIR01", Access::Read); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { drive.open("BBS.ERR", Access::Replace); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { drive.open("BBS.TMP", Access::ReadWrite); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { drive.remove("DIR01"); }), kDiskNotReady);
  }
  // The program's channels on such a drive C.
  DriveMap drives;
  drives.set('C', dir_ / "missing");
  DriveTable disk(drives, 'C');
  // Mapping a missing directory succeeds and the drive counts as present. The error only comes
  // when a channel is opened on it.
  EXPECT_TRUE(disk.has_drive('C'));
  Channels channels(disk, false, nullptr);
  EXPECT_EQ(code_of([&] { channels.open(3, ChannelMode::Input, "C:DIR01"); }), kDiskNotReady);
}

TEST(DirectoryDriveFaults, ReadOnlyMountIsWriteProtected) {
  TempDirectory source;
  TempDirectory target;
  // The files are made through the source directory before the mount, since nothing can be written
  // through the target afterwards.
  write_host_file(source / "DIR01", "HEADER\r\nMODEM.DOC\r\n");
  write_host_file(source / "BBS.TMP", std::string(128, '\0'));
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::bind_read_only(source.path(), target.path())) return "cannot bind read-only";
    DriveMap drives;
    drives.set('C', target.path());
    DriveTable disk(drives, 'C');
    Channels channels(disk, false, nullptr);
    // Faults are gathered in one string, so a wrong code in one step does not hide the steps after
    // it.
    std::string faults;
    faults += expect_code(code_of([&] { channels.open(1, ChannelMode::Output, "BBS.ERR"); }), 70,
                          "making BBS.ERR");
    faults += expect_code(code_of([&] { channels.open(2, ChannelMode::Records, "BBS.TMP", 13); }),
                          70, "opening BBS.TMP for records");
    faults += expect_code(code_of([&] { channels.delete_file("DIR01"); }), 70, "deleting DIR01");
    // Reading must still work on the same mount, which shows that only writing is refused.
    channels.open(3, ChannelMode::Input, "C:DIR01");
    if (channels.read_line(3) != "HEADER") faults += "reading DIR01 failed";
    // A failed open must leave its channel number free for a later open.
    if (channels.is_open(1) || channels.is_open(2)) faults += "a failed open left a channel open";
    return faults;
  });
  if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
}

}  // namespace
}  // namespace dl::host

/*
 * Opens files through a DirectoryDrive over a temporary host directory, then looks at that
 * directory with plain host calls to see what was left there. The tests lay out host files, links
 * or directories first, make the drive, and open by DOS name with Replace or ReadWrite. Contents
 * are read back only after the file is closed.
 */
#include "host/disk/file_opening.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/ascii.h"
#include "base/failure.h"
#include "host/disk/directory_drive.h"
#include "support/expect_code.h"
#include "support/temp_directory.h"

// How a drive's files are opened and made, seen through the drive.
namespace dl::host {
namespace {

using test::code_of;
using test::read_host_file;
using test::TempDirectory;
using test::write_host_file;

class FileOpeningTest : public ::testing::Test {
 protected:
  // Called once the host entries are in place, so no test depends on whether a drive notices
  // entries that appear later.
  DirectoryDrive make_drive() { return DirectoryDrive(dir_.path()); }
  TempDirectory dir_;
};

TEST_F(FileOpeningTest, MadeFilesGetUpperCaseHostNames) {
  write_host_file(dir_ / "bbs.err", "old report");
  DirectoryDrive drive = make_drive();
  std::unique_ptr<BlockFile> file = drive.open("BBS.ERR", Access::Replace);
  const std::uint8_t bytes[] = {'N', 'E', 'W'};
  file->write_at(0, bytes, 3);
  file->close();
  // This needs a host file system that tells case apart; elsewhere the lower-case name would still
  // reach BBS.ERR.
  EXPECT_EQ(::access((dir_ / "bbs.err").c_str(), F_OK), -1);
  EXPECT_EQ(read_host_file(dir_ / "BBS.ERR"), "NEW");

  // Nothing by this name exists yet, so ReadWrite has to make the file.
  drive.open("BBS.TMP", Access::ReadWrite)->close();
  EXPECT_EQ(::access((dir_ / "BBS.TMP").c_str(), F_OK), 0);
}

TEST_F(FileOpeningTest, ReadWriteKeepsContentOfLowerCaseFile) {
  write_host_file(dir_ / "bbs.tmp", "0123456789");
  DirectoryDrive drive = make_drive();
  std::unique_ptr<BlockFile> file = drive.open("BBS.TMP", Access::ReadWrite);
  EXPECT_EQ(file->size(), 10u);
  const std::uint8_t bytes[] = {'X'};
  // Writing at 12 in a file of ten bytes leaves a gap at offsets 10 and 11, which must read back
  // as zeros: 13 bytes in all.
  file->write_at(12, bytes, 1);
  file->close();
  EXPECT_EQ(read_host_file(dir_ / "bbs.tmp"), std::string("0123456789\0\0X", 13));
  // Unlike Replace, ReadWrite goes on with the lower-case host file and makes no second one beside
  // it.
  EXPECT_EQ(::access((dir_ / "BBS.TMP").c_str(), F_OK), -1);
}

TEST_F(FileOpeningTest, ReplacingALinkLeavesItsTargetAlone) {
  write_host_file(dir_ / "TARGET", "kept");
  ASSERT_EQ(::symlink("TARGET", (dir_ / "BBS.ERR").c_str()), 0);
  DirectoryDrive drive = make_drive();
  drive.open("BBS.ERR", Access::Replace)->close();
  EXPECT_EQ(read_host_file(dir_ / "TARGET"), "kept");
  struct stat status {};
  // lstat looks at the entry itself; stat would follow a link that was still there and report its
  // regular target.
  ASSERT_EQ(::lstat((dir_ / "BBS.ERR").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
}

TEST_F(FileOpeningTest, ANameTakenByADirectoryCannotBeMade) {
  ASSERT_EQ(::mkdir((dir_ / "BBS.ERR").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir_ / "BBS.TMP").c_str(), 0755), 0);
  DirectoryDrive drive = make_drive();
  // A name held by a directory and a name with a wildcard in it fail with the same code, under
  // either way of opening.
  EXPECT_EQ(code_of([&] { drive.open("BBS.ERR", Access::Replace); }), kTooManyFiles);
  EXPECT_EQ(code_of([&] { drive.open("BBS.TMP", Access::ReadWrite); }), kTooManyFiles);
  EXPECT_EQ(code_of([&] { drive.open("A*B", Access::Replace); }), kTooManyFiles);
}

// The files the program writes are its own: whatever a link or a second name
// at BBS.TMP or BBS.ERR reaches keeps its bytes, and the name becomes a new
// regular file with one name, mode 0644 whatever the umask lets through.
TEST_F(FileOpeningTest, FilesOpenedForWritingAreNeverReachedThroughALink) {
  struct Case {
    const char* name;
    Access access;
    const char* kind;
  } cases[] = {
      {"BBS.TMP", Access::ReadWrite, "symbolic"}, {"bbs.tmp", Access::ReadWrite, "symbolic"},
      {"BBS.TMP", Access::ReadWrite, "hard"},     {"BBS.TMP", Access::ReadWrite, "dangling"},
      {"BBS.ERR", Access::Replace, "symbolic"},   {"BBS.ERR", Access::Replace, "hard"},
      {"BBS.ERR", Access::Replace, "dangling"},
  };
  // With the umask cleared, the mode seen below is the one the open asked for. Under a common
  // umask of 022 a request for 0666 would also come out as 0644 and go unnoticed.
  const mode_t umask_before = ::umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.kind);
    TempDirectory outside;
    write_host_file(outside / "VICTIM", "precious");
    const std::string link = dir_ / c.name;
    const std::string kind = c.kind;
    if (kind == "hard") {
      // A hard link cannot cross file systems, so both temporary directories have to be on the
      // same one.
      ASSERT_EQ(::link((outside / "VICTIM").c_str(), link.c_str()), 0);
    } else {
      ASSERT_EQ(
          ::symlink((outside / (kind == "dangling" ? "NOWHERE" : "VICTIM")).c_str(), link.c_str()),
          0);
    }
    DirectoryDrive drive = make_drive();
    std::string dos_name = ascii_upper(std::string_view(c.name));
    std::unique_ptr<BlockFile> file = drive.open(dos_name, c.access);
    // Zero even for ReadWrite, which elsewhere keeps content: a size of 8 would mean that the open
    // had reached "precious".
    EXPECT_EQ(file->size(), 0u);
    const std::uint8_t bytes[] = {'R', 'E', 'C'};
    file->write_at(0, bytes, 3);
    file->close();
    EXPECT_EQ(read_host_file(outside / "VICTIM"), "precious");
    // Opening a dangling link with plain creation would make its target, so NOWHERE must still be
    // absent.
    EXPECT_EQ(::access((outside / "NOWHERE").c_str(), F_OK), -1);
    struct stat status {};
    ASSERT_EQ(::lstat((dir_ / dos_name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // A count of 2 would mean the name still shares its file with VICTIM.
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(read_host_file(dir_ / dos_name), "REC");
    // Matters for the bbs.tmp row, where the link's name differs from the new file's: the link may
    // be gone or replaced, but not still a link.
    EXPECT_EQ(::lstat(link.c_str(), &status) == 0 && S_ISLNK(status.st_mode), false);
    ::unlink((dir_ / dos_name).c_str());
  }
  ::umask(umask_before);
}

}  // namespace
}  // namespace dl::host

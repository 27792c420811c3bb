// The content checks' view of a directory drive: every look and open finds
// the file that DirectoryDrive::open finds, and the directory is resolved
// once.
#include "host/disk/directory_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/directory_drive.h"
#include "support/expect_code.h"
#include "support/temp_directory.h"

namespace dl::host {
namespace {

using test::code_of;
using test::TempDirectory;
using test::write_host_file;

// Reads the whole file in one call and cuts the string to the bytes really read, so a short read
// shows as a shorter text and not as trailing NULs.
std::string text_of(BlockFile& file) {
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  bytes.resize(file.read_at(0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  return bytes;
}

// What DirectoryDrive::open gives for a name, as a look would say it.
FileLook drive_look(DirectoryDrive& drive, const std::string& dos_name) {
  // A null file means gone. Other failures are raised by the drive and pass through to the test.
  std::unique_ptr<BlockFile> file = drive.open(dos_name, Access::Read);
  if (!file) return {FileState::Gone, 0};
  return {FileState::Readable, file->size()};
}

// Runs each name through look, access and open, and through the drive itself, so that the two
// lookups cannot drift apart. The contents differ in length, so the size alone tells which file
// was found: 14 is BOTH.TXT, 13 would be both.txt.
TEST(DirectoryFiles, FindTheFileThatTheDriveOpens) {
  TempDirectory dir;
  write_host_file(dir / "EXACT.ZIP", "exact");
  write_host_file(dir / "lower.zip", "lower case");
  write_host_file(dir / "BOTH.TXT", "the exact name");
  write_host_file(dir / "both.txt", "a folded name");
  // A directory holds the exact name, so the search must go on to the lower-case file.
  ASSERT_EQ(::mkdir((dir / "SHADOW.ARC").c_str(), 0755), 0);
  write_host_file(dir / "shadow.arc", "behind a directory");
  // The expected size 5 is that of the file behind the link; the link's own text is 9 long.
  ASSERT_EQ(::symlink("EXACT.ZIP", (dir / "LINK.ZIP").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "DANGLE.ZIP").c_str()), 0);
  // Opening a pipe to read can wait forever for a writer, so it must be told from a plain file
  // without hanging.
  ASSERT_EQ(::mkfifo((dir / "PIPE.ZIP").c_str(), 0644), 0);
  write_host_file(dir / "long name.zip", "not an 8.3 name");
  write_host_file(dir / "EMPTY.TXT", "");
  DirectoryDrive drive(dir.path());
  DirectoryFiles files(dir.path());
  struct Case {
    const char* name;
    FileLook look;
    const char* bytes;
  } cases[] = {
      {"EXACT.ZIP", {FileState::Readable, 5}, "exact"},
      {"LOWER.ZIP", {FileState::Readable, 10}, "lower case"},
      {"BOTH.TXT", {FileState::Readable, 14}, "the exact name"},
      {"SHADOW.ARC", {FileState::Readable, 18}, "behind a directory"},
      {"LINK.ZIP", {FileState::Readable, 5}, "exact"},
      {"DANGLE.ZIP", {FileState::Gone, 0}, nullptr},
      {"PIPE.ZIP", {FileState::Gone, 0}, nullptr},
      {"LONG NAME.ZIP", {FileState::Gone, 0}, nullptr},
      {"MISSING.ZIP", {FileState::Gone, 0}, nullptr},
      {"EMPTY.TXT", {FileState::Readable, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files.look(c.name), c.look);
    EXPECT_EQ(drive_look(drive, c.name), c.look);
    EXPECT_EQ(files.access(c.name), c.look.state);
    std::unique_ptr<BlockFile> file = files.open(c.name, ReadAhead::Pieces);
    // Null bytes in a case mean that open must give no file. An empty file is different: it opens
    // and reads as "".
    ASSERT_EQ(file != nullptr, c.bytes != nullptr);
    if (file) {
      EXPECT_EQ(text_of(*file), c.bytes);
    }
  }
}

// The directory is opened once: the files are found where it went.
TEST(DirectoryFiles, TheDirectoryIsResolvedOnce) {
  TempDirectory dir;
  ASSERT_EQ(::mkdir((dir / "drive").c_str(), 0755), 0);
  write_host_file(dir / "drive/A.ZIP", "abc");
  write_host_file(dir / "drive/b.zip", "bcd");
  DirectoryFiles files(dir / "drive");
  // From here the old path leads nowhere, so each later find must go through the directory opened
  // by the constructor.
  ASSERT_EQ(std::rename((dir / "drive").c_str(), (dir / "moved").c_str()), 0);
  EXPECT_EQ(files.look("A.ZIP"), (FileLook{FileState::Readable, 3}));
  // The match without regard to case must also work in the moved directory, not only the exact
  // name.
  EXPECT_EQ(files.look("B.ZIP"), (FileLook{FileState::Readable, 3}));
  std::unique_ptr<BlockFile> file = files.open("B.ZIP", ReadAhead::Sequential);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(text_of(*file), "bcd");
  // A file gone since the look is gone to an open too.
  ASSERT_EQ(::unlink((dir / "moved/A.ZIP").c_str()), 0);
  EXPECT_EQ(files.open("A.ZIP", ReadAhead::Pieces), nullptr);
  EXPECT_EQ(files.access("A.ZIP"), FileState::Gone);
  // A new object for the old path fails in its constructor, before any file is asked for.
  EXPECT_EQ(code_of([&] { DirectoryFiles missing(dir / "drive"); }), kDiskNotReady);
}

// Another user's link is no file here either.
TEST(DirectoryFiles, OnlyTrustedLinksAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  TempDirectory dir;
  write_host_file(dir / "PRIVATE", "secret");
  ASSERT_EQ(::symlink("PRIVATE", (dir / "CALLER").c_str()), 0);
  // lchown changes the link itself, where chown would change the file behind it.
  ASSERT_EQ(::lchown((dir / "CALLER").c_str(), 4242, 4242), 0);
  DirectoryFiles files(dir.path());
  // The link is treated as if no file were there, with no error raised. The same file is readable
  // under its own name, so the link's owner is what decides.
  EXPECT_EQ(files.look("CALLER"), FileLook{});
  EXPECT_EQ(files.open("CALLER", ReadAhead::Pieces), nullptr);
  EXPECT_EQ(files.look("PRIVATE"), (FileLook{FileState::Readable, 6}));
}

}  // namespace
}  // namespace dl::host

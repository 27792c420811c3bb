/*
 * Checks how a host directory is shown to a program as a lettered drive of short upper-case names,
 * and what happens when the disk beneath it misbehaves. The first tests call the name and mapping
 * functions directly. The RealDiskTest cases then lay out entries with host calls, build a
 * RealDisk over the directory, act through it, and look at the result from the host side again.
 * The last group mounts a small or read-only file system inside run_with_private_mounts before
 * building the disk and, in all cases, drives it through Channels. Those bodies report by returned
 * text, where an empty string means success, and the outer test turns the outcome into a pass, a
 * failure or a skip.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/dos_name.h"
#include "base/failure.h"
#include "host/disk/drive_map.h"
#include "host/disk/real_disk.h"
#include "services/channels.h"
#include "support/expect_code.h"
#include "support/private_mounts.h"
#include "support/temp_directory.h"

namespace dl::host {
namespace {

using test::ChildOutcome;
using test::code_of;
using test::read_host_file;
using test::TempDirectory;
using test::write_host_file;

// Sizes the buffer from the file, reads once from offset 0, then cuts the string to the count that
// read_at returned. A short read thus shows up as shorter text, not as trailing zero bytes that
// would confuse a comparison.
std::string text_of(BlockFile& file) {
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  std::size_t got = file.read_at(0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  bytes.resize(got);
  return bytes;
}

// The accepted names sit on the edges of the rule: "12345678.123" uses the full eight and three
// characters, "DIR01" has no extension, and the others carry the punctuation that is allowed.
TEST(DosName, Validity) {
  for (const char* name : {"DIR01", "MODEM.DOC", "A.B", "12345678.123", "~$X!.#1", "A-B_C.@{}"}) {
    EXPECT_TRUE(is_dos_name(name)) << name;
  }
  // Each name breaks one part of the rule: an empty stem or extension, a second dot, nine
  // characters before the dot, four after it, a reserved character, a space or control byte, or a
  // byte outside ASCII.
  for (const char* name :
       {"",    ".",   "..",   ".X",  "X.",  "A.B.C", "ABCDEFGHI", "A.BCDE", "A B",
        "A*B", "A/B", "A\\B", "A:B", "A+B", "A,B",   "A;B",       "A=B",    "A<B",
        "A>B", "A?B", "A[B",  "A]B", "A|B", "A\"B",  "\xe9",      "A\x7f",  "A\tB"}) {
    EXPECT_FALSE(is_dos_name(name)) << name;
  }
}

// Folding comes before the length check can pass, but it never shortens: "longname.text" has a
// four-character extension and gives nullopt, it is not cut to "LONGNAME.TEX".
TEST(DosName, HostEntriesFoldToUpperCase) {
  EXPECT_EQ(dos_name_of_host_entry("dir01"), "DIR01");
  EXPECT_EQ(dos_name_of_host_entry("Bbs.Err"), "BBS.ERR");
  for (const char* name : {".", "..", ".profile", "longname.text", "a.b.c", "caf\xc3\xa9"}) {
    EXPECT_EQ(dos_name_of_host_entry(name), std::nullopt) << name;
  }
}

// The letter is folded to upper case while the directory text is kept as written, relative paths
// included. The rejected texts cover Z and a digit as letter, two letters, an empty directory, a
// missing equals sign and a missing letter.
TEST(DriveMap, ParsesLetterEqualsDirectory) {
  std::optional<DriveMapping> mapping = parse_drive_mapping("d=rel/dir");
  ASSERT_TRUE(mapping);
  EXPECT_EQ(mapping->letter, 'D');
  EXPECT_EQ(mapping->directory, "rel/dir");
  for (const char* text : {"Z=/x", "CD=/x", "C=", "C/x", "=x", "", "1=/x"}) {
    EXPECT_EQ(parse_drive_mapping(text), std::nullopt) << text;
  }
}

// set() takes a lower-case letter and files it under the upper-case one. Asking for an unmapped
// letter is no error: directory() gives an empty string, so callers tell the two apart with has().
TEST(DriveMap, UnmappedLettersHaveNoDirectory) {
  DriveMap drives;
  drives.set('c', "/srv/c");
  EXPECT_TRUE(drives.has('C'));
  EXPECT_EQ(drives.directory('C'), "/srv/c");
  EXPECT_FALSE(drives.has('D'));
  EXPECT_FALSE(drives.has('Z'));
  EXPECT_EQ(drives.directory('D'), "");
}

// Gives each test a fresh, empty directory of its own, since the test framework builds a new
// fixture object per test. Files left by one test therefore cannot alter the listing another
// expects.
class RealDiskTest : public ::testing::Test {
 protected:
  // Maps just C, to the fixture's directory, and makes C the current drive. Tests that need
  // another mapping build their own DriveMap instead.
  RealDisk make_disk() {
    DriveMap drives;
    drives.set('C', dir_.path());
    return RealDisk(drives, 'C');
  }
  TempDirectory dir_;
};

// Puts acceptable files beside many kinds of entry that must stay unseen, then checks that list,
// exists and open agree on which is which.
TEST_F(RealDiskTest, OnlyRegularFilesWithShortNamesAreVisible) {
  write_host_file(dir_ / "DIR01", "one");
  write_host_file(dir_ / "dir02", "two");
  write_host_file(dir_ / "Modem.Doc", "doc");
  write_host_file(dir_ / ".hidden", "");
  write_host_file(dir_ / "LONGNAME.TEXT", "");
  write_host_file(dir_ / "ABCDEFGHI", "");
  write_host_file(dir_ / "A.B.C", "");
  write_host_file(dir_ / "A+B", "");
  write_host_file(dir_ / "A B", "");
  write_host_file(dir_ / "caf\xc3\xa9", "");
  ASSERT_EQ(::mkdir((dir_ / "SUBDIR").c_str(), 0755), 0);
  // The four links differ in where they end: at a regular file, at nothing, at a directory, and at
  // themselves. Just the first counts as a file, so LINK.TXT is listed and opens with the bytes of
  // DIR01.
  ASSERT_EQ(::symlink("DIR01", (dir_ / "LINK.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir_ / "DANGLE").c_str()), 0);
  ASSERT_EQ(::symlink("SUBDIR", (dir_ / "DIRLINK").c_str()), 0);
  ASSERT_EQ(::symlink("LOOP", (dir_ / "LOOP").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / "PIPE").c_str(), 0644), 0);

  RealDisk disk = make_disk();
  // The listing is in sorted order under the folded names, so dir02 and Modem.Doc appear in upper
  // case whatever order the host directory returns them in.
  EXPECT_EQ(disk.list('C'), (std::vector<std::string>{"DIR01", "DIR02", "LINK.TXT", "MODEM.DOC"}));
  // ABCDEFGH.I is asked for because the nine-character host name ABCDEFGHI must not be split at
  // the eighth character and found that way.
  for (const char* name : {"SUBDIR", "DANGLE", "DIRLINK", "LOOP", "PIPE", "ABCDEFGH.I"}) {
    EXPECT_FALSE(disk.exists('C', name)) << name;
    // The FIFO must not block the open.
    EXPECT_EQ(disk.open('C', name, Access::Read), nullptr) << name;
  }
  std::unique_ptr<BlockFile> file = disk.open('C', "DIR02", Access::Read);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(text_of(*file), "two");
  file = disk.open('C', "LINK.TXT", Access::Read);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(text_of(*file), "one");
}

// Turns each host entry into one line of words, so a single comparison covers the order of the
// entries, the names shown and the reason each other one is hidden.
TEST_F(RealDiskTest, HostEntriesTellWhyTheHiddenOnesAreHidden) {
  write_host_file(dir_ / "DIR01", "one");
  // Two pairs fold to the same name. In both, the host name that sorts first by byte value is
  // shown: DIR01 before dir01, and Modem.Doc before modem.doc, as upper-case letters have lower
  // codes than lower-case ones.
  write_host_file(dir_ / "dir01", "twin");
  write_host_file(dir_ / "modem.doc", "lower twin");
  write_host_file(dir_ / "Modem.Doc", "mixed twin");
  write_host_file(dir_ / ".profile", "");
  write_host_file(dir_ / "LONGNAME.TEXT", "");
  write_host_file(dir_ / "a\x01b", "");
  ASSERT_EQ(::mkdir((dir_ / "SUBDIR").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("DIR01", (dir_ / "LINK.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir_ / "DANGLE").c_str()), 0);
  ASSERT_EQ(::symlink("LOOP", (dir_ / "LOOP").c_str()), 0);
  ASSERT_EQ(::symlink("SUBDIR", (dir_ / "DIRLINK").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / "PIPE").c_str(), 0644), 0);

  // SameDosName has no words here because the loop handles it first, with the name of the twin. A
  // reason added to the enum without an entry here makes at() throw and the test fail.
  const std::map<HiddenReason, std::string> reason_words = {
      {HiddenReason::NotAnEightThreeName, "name"},
      {HiddenReason::Directory, "directory"},
      {HiddenReason::NotARegularFile, "not regular"},
      {HiddenReason::LinkNotFollowed, "link not followed"},
      {HiddenReason::BrokenLink, "broken link"},
  };
  RealDisk disk = make_disk();
  std::vector<std::string> seen;
  for (const HostEntry& entry : disk.host_entries('C')) {
    std::string line = entry.host_name + " ";
    if (!entry.hidden) {
      line += "as " + entry.dos_name;
    } else if (*entry.hidden == HiddenReason::SameDosName) {
      line += "twin of " + entry.shown_twin;
    } else {
      line += reason_words.at(*entry.hidden);
    }
    seen.push_back(line);
  }
  // Entries come in byte order of their host names: the dot first, then upper case, then lower
  // case. LOOP counts as a broken link just as DANGLE does, while DIRLINK resolves but ends at a
  // directory, so it is one that is not followed.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      ".profile name",
                      "DANGLE broken link",
                      "DIR01 as DIR01",
                      "DIRLINK link not followed",
                      "LINK.TXT as LINK.TXT",
                      "LONGNAME.TEXT name",
                      "LOOP broken link",
                      "Modem.Doc as MODEM.DOC",
                      "PIPE not regular",
                      "SUBDIR directory",
                      "a\x01b name",
                      "dir01 twin of DIR01",
                      "modem.doc twin of Modem.Doc",
                  }));
  // What the entries show is what the drive lists.
  std::vector<std::string> shown;
  for (const HostEntry& entry : disk.host_entries('C')) {
    if (!entry.hidden) shown.push_back(entry.dos_name);
  }
  // host_entries is ordered by host name and list by folded name. The two orders can differ when a
  // lower-case file is shown, so the names are sorted before comparing.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, disk.list('C'));
  EXPECT_TRUE(disk.host_entries('Q').empty());
}

TEST_F(RealDiskTest, NamesThatFoldAlikeAreOneFile) {
  write_host_file(dir_ / "dup.txt", "lower");
  write_host_file(dir_ / "DUP.TXT", "exact");
  write_host_file(dir_ / "x.y", "lower");
  write_host_file(dir_ / "X.y", "mixed");
  RealDisk disk = make_disk();
  EXPECT_EQ(disk.list('C'), (std::vector<std::string>{"DUP.TXT", "X.Y"}));
  EXPECT_EQ(text_of(*disk.open('C', "DUP.TXT", Access::Read)), "exact");
  EXPECT_EQ(text_of(*disk.open('C', "X.Y", Access::Read)), "mixed");
}

// Replace does not reuse the old host name: bbs.err disappears and the new content is found under
// BBS.ERR. The three new bytes are fewer than the old ten, so any old content left behind would
// show in the comparison.
TEST_F(RealDiskTest, MadeFilesGetUpperCaseHostNames) {
  write_host_file(dir_ / "bbs.err", "old report");
  RealDisk disk = make_disk();
  std::unique_ptr<BlockFile> file = disk.open('C', "BBS.ERR", Access::Replace);
  const std::uint8_t bytes[] = {'N', 'E', 'W'};
  file->write_at(0, bytes, 3);
  file->close();
  EXPECT_EQ(::access((dir_ / "bbs.err").c_str(), F_OK), -1);
  EXPECT_EQ(read_host_file(dir_ / "BBS.ERR"), "NEW");

  // ReadWrite on a name with no file behind it makes one, again with an upper-case host name.
  disk.open('C', "BBS.TMP", Access::ReadWrite)->close();
  EXPECT_EQ(::access((dir_ / "BBS.TMP").c_str(), F_OK), 0);
}

// Unlike Replace, ReadWrite on an existing regular file keeps both its bytes and its lower-case
// host name, and no second file in upper case may appear beside it.
TEST_F(RealDiskTest, ReadWriteKeepsContentOfLowerCaseFile) {
  write_host_file(dir_ / "bbs.tmp", "0123456789");
  RealDisk disk = make_disk();
  std::unique_ptr<BlockFile> file = disk.open('C', "BBS.TMP", Access::ReadWrite);
  EXPECT_EQ(file->size(), 10u);
  const std::uint8_t bytes[] = {'X'};
  // The file ends at 10 and the write starts at 12, so bytes 10 and 11 become zeros and the length
  // becomes 13. The expected string is built with an explicit length because it contains zero
  // bytes.
  file->write_at(12, bytes, 1);
  file->close();
  EXPECT_EQ(read_host_file(dir_ / "bbs.tmp"), std::string("0123456789\0\0X", 13));
  EXPECT_EQ(::access((dir_ / "BBS.TMP").c_str(), F_OK), -1);
}

// Checks that the open BlockFile and the host's view of the file stay the same in both directions,
// with no need for a close or flush in between.
TEST_F(RealDiskTest, WritesAreInTheFileAtOnce) {
  RealDisk disk = make_disk();
  std::unique_ptr<BlockFile> file = disk.open('C', "BBS.TMP", Access::ReadWrite);
  std::vector<std::uint8_t> block(128, 0);
  // Grow far enough that later writes land inside the mapped part.
  for (std::uint64_t at = 0; at < 256 * 1024; at += 128) file->write_at(at, block.data(), 128);
  const std::uint8_t record[] = {'R', 'E', 'C'};
  // Both offsets lie well inside the 256 KiB already written, one near the start and one at
  // 204800, so these overwrite bytes and the file size must not change.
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
  // Offset 1000 was written through this same BlockFile, so a private copy of the old "REC" kept
  // in memory would be caught here.
  std::uint8_t back[3] = {};
  file->read_at(1000, back, 3);
  EXPECT_EQ(std::string(back, back + 3), "XYZ");
  file->close();
}

// On a mapped file, touching a page that lies wholly past the end raises SIGBUS, so a reader has
// to respect the file's present length and not the one it had when it was mapped.
TEST_F(RealDiskTest, AFileCutShortUnderTheMappingReadsAsItsEnd) {
  RealDisk disk = make_disk();
  std::unique_ptr<BlockFile> file = disk.open('C', "BBS.TMP", Access::ReadWrite);
  std::vector<std::uint8_t> block(8192, 'R');
  file->write_at(0, block.data(), block.size());
  // Another process cuts the file: its pages under the mapping are gone.
  ASSERT_EQ(::truncate((dir_ / "BBS.TMP").c_str(), 100), 0);
  std::uint8_t bytes[13] = {};
  // Offset 4096 starts the second page of 4096 bytes, gone after the cut, and gives zero bytes.
  // Offset 90 lies in the first page, which still exists, so there the length sets the limit: 100
  // - 90 = 10 of the 13 bytes asked for.
  EXPECT_EQ(file->read_at(4096, bytes, 13), 0u);
  EXPECT_EQ(file->read_at(90, bytes, 13), 10u);
  EXPECT_EQ(bytes[0], 'R');
  file->close();
}

TEST_F(RealDiskTest, ReadingPastTheEndGivesNothing) {
  write_host_file(dir_ / "DIR01", "abc");
  RealDisk disk = make_disk();
  std::unique_ptr<BlockFile> file = disk.open('C', "DIR01", Access::Read);
  std::uint8_t bytes[8] = {};
  // With three bytes in the file, a read of 8 from offset 1 gives the remaining 2. Starting
  // exactly at the end or far beyond it gives 0 and is not an error.
  EXPECT_EQ(file->read_at(1, bytes, 8), 2u);
  EXPECT_EQ(file->read_at(3, bytes, 8), 0u);
  EXPECT_EQ(file->read_at(100, bytes, 8), 0u);
}

// Replace takes the place of the link itself and does not empty the file it points to.
TEST_F(RealDiskTest, ReplacingALinkLeavesItsTargetAlone) {
  write_host_file(dir_ / "TARGET", "kept");
  ASSERT_EQ(::symlink("TARGET", (dir_ / "BBS.ERR").c_str()), 0);
  RealDisk disk = make_disk();
  disk.open('C', "BBS.ERR", Access::Replace)->close();
  EXPECT_EQ(read_host_file(dir_ / "TARGET"), "kept");
  struct stat status {};
  // lstat looks at the name itself; stat would follow a surviving link to TARGET and report a
  // regular file even if nothing had been replaced.
  ASSERT_EQ(::lstat((dir_ / "BBS.ERR").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
}

// A failure to make a file is thrown as kTooManyFiles, whether a directory holds the name or the
// name is not valid at all. Opening for Read differs, as it answers with a null pointer when there
// is no such file.
TEST_F(RealDiskTest, ANameTakenByADirectoryCannotBeMade) {
  ASSERT_EQ(::mkdir((dir_ / "BBS.ERR").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir_ / "BBS.TMP").c_str(), 0755), 0);
  RealDisk disk = make_disk();
  EXPECT_EQ(code_of([&] { disk.open('C', "BBS.ERR", Access::Replace); }), kTooManyFiles);
  EXPECT_EQ(code_of([&] { disk.open('C', "BBS.TMP", Access::ReadWrite); }), kTooManyFiles);
  EXPECT_EQ(code_of([&] { disk.open('C', "A*B", Access::Replace); }), kTooManyFiles);
}

// The files the program writes are its own: whatever a link or a second name
// at BBS.TMP or BBS.ERR reaches keeps its bytes, and the name becomes a new
// regular file with one name, mode 0644 whatever the umask lets through.
TEST_F(RealDiskTest, FilesOpenedForWritingAreNeverReachedThroughALink) {
  // The lower-case case matters because the link then sits at bbs.tmp while the new file must
  // appear at BBS.TMP, so the two paths differ.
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
  // With the umask cleared, the mode seen later is exactly the one the file was made with, so the
  // 0644 check does not depend on the environment. The mask belongs to the whole process and is
  // put back after the loop.
  const mode_t umask_before = ::umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.kind);
    TempDirectory outside;
    write_host_file(outside / "VICTIM", "precious");
    const std::string link = dir_ / c.name;
    const std::string kind = c.kind;
    // A hard link needs both names on one file system, so the two temporary directories have to
    // share one.
    if (kind == "hard") {
      ASSERT_EQ(::link((outside / "VICTIM").c_str(), link.c_str()), 0);
    } else {
      ASSERT_EQ(
          ::symlink((outside / (kind == "dangling" ? "NOWHERE" : "VICTIM")).c_str(), link.c_str()),
          0);
    }
    RealDisk disk = make_disk();
    std::string dos_name = ascii_upper(std::string_view(c.name));
    std::unique_ptr<BlockFile> file = disk.open('C', dos_name, c.access);
    // Even ReadWrite, which keeps the content of an ordinary file, has to start empty here, since
    // the bytes behind the name belong to another file.
    EXPECT_EQ(file->size(), 0u);
    const std::uint8_t bytes[] = {'R', 'E', 'C'};
    file->write_at(0, bytes, 3);
    file->close();
    EXPECT_EQ(read_host_file(outside / "VICTIM"), "precious");
    // Opening a dangling link for creation through the link would make its target, so NOWHERE must
    // still be absent.
    EXPECT_EQ(::access((outside / "NOWHERE").c_str(), F_OK), -1);
    struct stat status {};
    ASSERT_EQ(::lstat((dir_ / dos_name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // A link count of 1 shows that the name no longer shares VICTIM's inode. This is what tells
    // replacement from reuse in the hard link case.
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(read_host_file(dir_ / dos_name), "REC");
    // The original link path may now be missing or may be the new regular file; either is accepted
    // as long as no symbolic link is left there.
    EXPECT_EQ(::lstat(link.c_str(), &status) == 0 && S_ISLNK(status.st_mode), false);
    ::unlink((dir_ / dos_name).c_str());
  }
  ::umask(umask_before);
}

// A link belonging to someone other than root, the directory's owner or the
// user running the program is no file: not listed, not found, not opened.
TEST_F(RealDiskTest, OnlyTrustedLinksAreFollowed) {
  // Changing an owner needs root. Root can also read the 0600 target whatever the link says, so
  // the refusal of CALLER comes from the link's owner and not from the file's permission bits.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  TempDirectory outside;
  write_host_file(outside / "PRIVATE", "secret");
  ASSERT_EQ(::chmod((outside / "PRIVATE").c_str(), 0600), 0);
  // The directory gets an owner other than root, so the OWNER and ROOT links test two separate
  // reasons for being followed.
  ASSERT_EQ(::chown(dir_.path().c_str(), 4343, 4343), 0);
  struct Link {
    const char* name;
    uid_t owner;
    bool followed;
  } links[] = {{"CALLER", 4242, false}, {"ROOT", 0, true}, {"OWNER", 4343, true}};
  for (const Link& link : links) {
    ASSERT_EQ(::symlink((outside / "PRIVATE").c_str(), (dir_ / link.name).c_str()), 0);
    // lchown changes the link itself; chown would follow it and change the owner of PRIVATE.
    ASSERT_EQ(::lchown((dir_ / link.name).c_str(), link.owner, link.owner), 0);
  }
  RealDisk disk = make_disk();
  EXPECT_EQ(disk.list('C'), (std::vector<std::string>{"OWNER", "ROOT"}));
  for (const Link& link : links) {
    SCOPED_TRACE(link.name);
    EXPECT_EQ(disk.exists('C', link.name), link.followed);
    std::unique_ptr<BlockFile> file = disk.open('C', link.name, Access::Read);
    ASSERT_EQ(file != nullptr, link.followed);
    if (file) {
      EXPECT_EQ(text_of(*file), "secret");
    }
  }
  // At the disk a link that is not followed gives a null pointer from a Read open; the channel
  // layer turns that into the file-not-found code a program would see.
  Channels channels(disk, false, nullptr);
  EXPECT_EQ(code_of([&] { channels.open(3, ChannelMode::Input, "C:CALLER"); }), kFileNotFound);
  // And the entries say why the caller's link is not seen.
  std::vector<HostEntry> entries = disk.host_entries('C');
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].host_name, "CALLER");
  EXPECT_EQ(entries[0].hidden, HiddenReason::LinkNotFollowed);
  EXPECT_EQ(entries[1].dos_name, "OWNER");
  EXPECT_EQ(entries[2].dos_name, "ROOT");
}

// The drive is the inner directory C, and OUTSIDE is a real file one level up, so "../OUTSIDE"
// would reach it if names were simply joined to the directory path.
TEST_F(RealDiskTest, NoNameReachesOutsideTheDirectory) {
  TempDirectory outer;
  ASSERT_EQ(::mkdir((outer / "C").c_str(), 0755), 0);
  write_host_file(outer / "OUTSIDE", "secret");
  DriveMap drives;
  drives.set('C', outer / "C");
  RealDisk disk(drives, 'C');
  for (const char* name : {"../OUTSIDE", "..", "/etc/passwd"}) {
    EXPECT_EQ(disk.open('C', name, Access::Read), nullptr) << name;
    EXPECT_FALSE(disk.exists('C', name)) << name;
    // Each operation answers as for a name with no file behind it: a null pointer for Read, false
    // for exists, kTooManyFiles for making and kFileNotFound for removing.
    EXPECT_EQ(code_of([&] { disk.open('C', name, Access::Replace); }), kTooManyFiles) << name;
    EXPECT_EQ(code_of([&] { disk.remove('C', name); }), kFileNotFound) << name;
  }
  EXPECT_EQ(read_host_file(outer / "OUTSIDE"), "secret");
}

// The lookup folds host names, so BBS.TMP removes bbs.tmp. The second call shows that removing a
// name that is not there throws instead of passing silently.
TEST_F(RealDiskTest, RemoveFindsTheFileByItsDosName) {
  write_host_file(dir_ / "bbs.tmp", "x");
  RealDisk disk = make_disk();
  disk.remove('C', "BBS.TMP");
  EXPECT_EQ(::access((dir_ / "bbs.tmp").c_str(), F_OK), -1);
  EXPECT_EQ(code_of([&] { disk.remove('C', "BBS.TMP"); }), kFileNotFound);
}

// On an unmapped letter, the questions give an empty answer: no listing, false, or a null pointer.
// Making, opening for writing and removing throw kDiskNotReady.
TEST_F(RealDiskTest, AnUnmappedLetterNamesNoDrive) {
  RealDisk disk = make_disk();
  EXPECT_TRUE(disk.has_drive('C'));
  EXPECT_FALSE(disk.has_drive('Q'));
  EXPECT_FALSE(disk.has_drive('Z'));
  EXPECT_EQ(disk.current_drive(), 'C');
  EXPECT_TRUE(disk.list('Q').empty());
  EXPECT_FALSE(disk.exists('Q', "DIR01"));
  EXPECT_EQ(disk.open('Q', "DIR01", Access::Read), nullptr);
  EXPECT_EQ(code_of([&] { disk.open('Q', "BBS.ERR", Access::Replace); }), kDiskNotReady);
  EXPECT_EQ(code_of([&] { disk.open('Q', "BBS.TMP", Access::ReadWrite); }), kDiskNotReady);
  EXPECT_EQ(code_of([&] { disk.remove('Q', "DIR01"); }), kDiskNotReady);
}

// Here the letter is mapped, so has_drive stays true, but the path is absent or is a plain file.
// Now even list, exists and a Read open throw kDiskNotReady, which keeps a lost directory from
// looking like an empty drive.
TEST_F(RealDiskTest, AMissingMappedDirectoryIsNotReady) {
  write_host_file(dir_ / "AFILE", "");
  for (const std::string& path : {dir_ / "missing", dir_ / "AFILE"}) {
    DriveMap drives;
    drives.set('C', path);
    RealDisk disk(drives, 'C');
    SCOPED_TRACE(path);
    EXPECT_TRUE(disk.has_drive('C'));
    EXPECT_EQ(code_of([&] { disk.list('C'); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { disk.exists('C', "DIR01"); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { disk.open('C', "DIR01", Access::Read); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { disk.open('C', "BBS.ERR", Access::Replace); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { disk.open('C', "BBS.TMP", Access::ReadWrite); }), kDiskNotReady);
    EXPECT_EQ(code_of([&] { disk.remove('C', "DIR01"); }), kDiskNotReady);

    Channels channels(disk, false, nullptr);
    EXPECT_EQ(code_of([&] { channels.open(3, ChannelMode::Input, "C:DIR01"); }), kDiskNotReady);
  }
}

// Faults of a real file system, in a private mount namespace.

std::string expect_code(int actual, int expected, const std::string& what) {
  if (actual == expected) return "";
  return what + ": code " + std::to_string(actual) + ", expected " + std::to_string(expected);
}

// Fills a 64 KiB disk with 80-byte lines. The limit of 10000 lines, 800000 bytes, is far beyond
// that room, so the loop also ends if the failure never comes, with code still -1.
TEST(RealDiskFaults, DiskFullWhileWritingATextFile) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir.path(), 64 * 1024)) return "cannot mount a tmpfs";
    DriveMap drives;
    drives.set('C', dir.path());
    RealDisk disk(drives, 'C');
    Channels channels(disk, false, nullptr);
    channels.open(1, ChannelMode::Output, "BBS.ERR");
    const std::string line = std::string(78, 'X') + "\r\n";
    std::string written;
    int code = -1;
    for (int i = 0; i < 10000 && code < 0; ++i) {
      code = code_of([&] { channels.write(1, line); });
      // Lines are recorded after the channel accepts them, so the line that failed is never part
      // of the expected text.
      if (code < 0) written += line;
    }
    std::string fault = expect_code(code, kDiskFull, "writing until the disk is full");
    if (!fault.empty()) return fault;
    if (channels.is_open(1)) return "the channel stayed open after 61";
    channels.close_all();
    std::string bytes = read_host_file(dir / "BBS.ERR");
    // Output reaches the file in blocks of 128 bytes, so a disk that fills up must leave a
    // multiple of 128, with no partial block at the end.
    if (bytes.empty() || bytes.size() % 128 != 0) {
      return "file length " + std::to_string(bytes.size()) + " is not whole blocks";
    }
    if (bytes.find('\x1a') != std::string::npos) return "an end mark reached the full file";
    // The file may be shorter than the accepted text, because lines still buffered when the disk
    // filled are lost. What did arrive has to be an exact prefix of it.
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
TEST(RealDiskFaults, DiskFullAfterRoomWasTakenAhead) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    // This is room for four advances of 64 KiB plus five pages, 282624 bytes in total. A fifth
    // advance cannot fit, yet the 20 KiB left must still be usable.
    if (!test::mount_tmpfs(dir.path(), 4 * 65536 + 5 * 4096)) return "cannot mount a tmpfs";
    DriveMap drives;
    drives.set('C', dir.path());
    RealDisk disk(drives, 'C');
    Channels channels(disk, false, nullptr);
    channels.open(1, ChannelMode::Output, "BBS.ERR");
    std::string written;
    std::size_t failing_size = 0;
    int code = -1;
    for (int i = 0; i < 100000 && code < 0; ++i) {
      // The line length varies from 22 to 111 bytes with its line end, so block boundaries fall at
      // many different places within a line.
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
    // The block starting at the file's end is full at due_at and falls due once text runs past it.
    // For a file of 282624 bytes, due_at is 282752: with 282700 bytes accepted, a failing line of
    // 60 ends at 282760 and is the right one, while one of 50 would end at 282750 and have failed
    // too early.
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
TEST(RealDiskFaults, RoomTakenAheadIsGivenBackAtClose) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir.path(), 1024 * 1024)) return "cannot mount a tmpfs";
    DriveMap drives;
    drives.set('C', dir.path());
    RealDisk disk(drives, 'C');
    // One line of 42 bytes stays within the first advance. 2000 lines make 84000 bytes, past 64
    // KiB, so a second advance is taken and partly unused.
    for (std::size_t lines : {1, 2000}) {
      Channels channels(disk, false, nullptr);
      channels.open(1, ChannelMode::Output, "BBS.ERR");
      for (std::size_t i = 0; i < lines; ++i) channels.write(1, std::string(40, 'L') + "\r\n");
      // The close has to come before stat, as that is when the unused room is returned.
      channels.close_all();
      struct stat status {};
      if (::stat((dir / "BBS.ERR").c_str(), &status) != 0) return "no BBS.ERR";
      // The allowance is the file length rounded up to pages of 4096: a file of 128 bytes may hold
      // one page, where an advance kept whole would hold 65536. st_blocks counts units of 512
      // bytes.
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
  RealDisk disk(drives, 'C');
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

TEST(RealDiskFaults, DiskFullWhileWritingRecords) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    // At 13 bytes a record, 64 KiB is used up after about 5041 records, well before the helper's
    // limit of 32766.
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
TEST(RealDiskFaults, DiskFullAsTheWorkFileGrowsPastTheMapping) {
  // The smaller disk is full just where the file needs to grow past 128 KiB; the larger one lets
  // that growth happen and runs out of room partway through the new part.
  for (std::size_t disk : {128u * 1024, 200u * 1024}) {
    SCOPED_TRACE(disk);
    TempDirectory dir;
    ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
      if (!test::mount_tmpfs(dir.path(), disk)) return "cannot mount a tmpfs";
      DriveMap drives;
      drives.set('C', dir.path());
      RealDisk disk_of_c(drives, 'C');
      Channels channels(disk_of_c, false, nullptr);
      channels.open(2, ChannelMode::Records, "BBS.TMP", 13);
      channels.declare_fields(2, {12, 1});
      std::string expected;
      // Writes one record and mirrors it in expected, but just when the write succeeded, so
      // expected stays the exact image of what the file must hold.
      auto store = [&](int record, char mark) {
        char key[16];
        // The mark and eleven digits make the 12 bytes of the first field: record 5 with mark A
        // becomes "A00000000005". Each record is therefore unique, and a misplaced or stale one
        // shows up in the final comparison.
        std::snprintf(key, sizeof key, "%c%011d", mark, record);
        channels.assign_field(2, 0, key);
        channels.assign_field(2, 1, std::string(1, mark));
        int code = code_of([&] { channels.write_record(2, record); });
        if (code < 0) {
          // Records are numbered from 1 and lie end to end, so record 5 takes bytes 52 to 64.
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
      // Starts at record 5041, which ends just below the 64 KiB line, and rewrites every seventh
      // one after it. The records in between keep mark A, so the comparison also catches a rewrite
      // that spills onto its neighbours.
      for (int record = 64 * 1024 / 13; record <= past_first; record += 7) {
        if (store(record, 'B') >= 0) return "a record rewrite failed before the disk was full";
      }
      int code = -1;
      // The number is raised before each store, so when the loop ends record is the one whose
      // write failed.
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

// Storing into a hole of a mapped file needs a new page, and when the disk has none the system
// raises SIGBUS instead of returning an error. The write must still end in the ordinary disk-full
// code.
TEST(RealDiskFaults, SparseWorkFileOnAFullDiskIsDiskFullNotACrash) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir.path(), 4096)) return "cannot mount a tmpfs";
    // A work file left by an earlier run, all holes: its pages have no room.
    if (::truncate((dir / "BBS.TMP").c_str(), 1024 * 1024) != 0) {
      // truncate does not create a file, so on the fresh mount it fails and the file is made here.
      // Setting the length to 1 MiB takes no data blocks, which is why it fits on a disk of 4096
      // bytes.
      int made = ::open((dir / "BBS.TMP").c_str(), O_CREAT | O_WRONLY, 0644);
      if (made < 0 || ::ftruncate(made, 1024 * 1024) != 0) return "cannot make a sparse file";
      ::close(made);
    }
    int code = write_records_until_failure(dir.path()).first;
    // One page holds about 315 records of 13 bytes, so the failure arrives after the first writes
    // have succeeded.
    return expect_code(code, kDiskFull, "writing records into holes of a full disk");
  });
  if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
}

// The files are written to source beforehand and then seen through a read-only bind at target, so
// both the refusals and the successful read concern files that exist.
TEST(RealDiskFaults, ReadOnlyMountIsWriteProtected) {
  TempDirectory source;
  TempDirectory target;
  write_host_file(source / "DIR01", "HEADER\r\nMODEM.DOC\r\n");
  write_host_file(source / "BBS.TMP", std::string(128, '\0'));
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::bind_read_only(source.path(), target.path())) return "cannot bind read-only";
    DriveMap drives;
    drives.set('C', target.path());
    RealDisk disk(drives, 'C');
    Channels channels(disk, false, nullptr);
    // Faults are gathered rather than returned at once, so one run names each operation that gave
    // the wrong code.
    std::string faults;
    faults += expect_code(code_of([&] { channels.open(1, ChannelMode::Output, "BBS.ERR"); }), 70,
                          "making BBS.ERR");
    // Opening for records needs write access, so the refusal comes at the open and not at the
    // first record written.
    faults += expect_code(code_of([&] { channels.open(2, ChannelMode::Records, "BBS.TMP", 13); }),
                          70, "opening BBS.TMP for records");
    faults += expect_code(code_of([&] { channels.delete_file("DIR01"); }), 70, "deleting DIR01");
    // Reading must still work on the protected drive: the first line comes back without its line
    // end, and neither failed open may leave channel 1 or 2 in use.
    channels.open(3, ChannelMode::Input, "C:DIR01");
    if (channels.read_line(3) != "HEADER") faults += "reading DIR01 failed";
    if (channels.is_open(1) || channels.is_open(2)) faults += "a failed open left a channel open";
    return faults;
  });
  if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
}

}  // namespace
}  // namespace dl::host

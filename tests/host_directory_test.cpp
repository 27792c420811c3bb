/*
 * Fills scratch directories with files, links, pipes and subdirectories and checks which of them a
 * drive shows, under which DOS name, and why the others are hidden. The same directory is viewed
 * in several ways that must agree: the drive's list, exists and open, the host entries with their
 * reasons, and the single pass of seen_entries. Further tests cover names that differ only in
 * case, the ownership of links, and names that point outside the directory.
 */
#include "host/disk/host_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "host/disk/directory_drive.h"
#include "host/disk/drive_map.h"
#include "host/disk/drive_table.h"
#include "services/channels.h"
#include "support/expect_code.h"
#include "support/temp_directory.h"

// Which entries of a host directory are a drive's files, seen through the
// drive made of it.
namespace dl::host {
namespace {

using test::code_of;
using test::read_host_file;
using test::TempDirectory;
using test::write_host_file;

std::string text_of(BlockFile& file) {
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  std::size_t got = file.read_at(0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  // Cut to what was really read, so a short read shows up as a shorter text and not as trailing
  // zero bytes.
  bytes.resize(got);
  return bytes;
}

class HostDirectoryTest : public ::testing::Test {
 protected:
  DirectoryDrive make_drive() { return DirectoryDrive(dir_.path()); }
  // The same directory as drive C of a disk, for the program's channels.
  DriveTable make_disk() {
    DriveMap drives;
    drives.set('C', dir_.path());
    return DriveTable(drives, 'C');
  }
  TempDirectory dir_;
};

TEST_F(HostDirectoryTest, OnlyRegularFilesWithShortNamesAreVisible) {
  write_host_file(dir_ / "DIR01", "one");
  write_host_file(dir_ / "dir02", "two");
  write_host_file(dir_ / "Modem.Doc", "doc");
  // None of the names from here to the accented one fits eight-three: a leading dot, a four-letter
  // extension, nine letters without a dot, two dots, a plus sign, a space, and bytes beyond ASCII.
  write_host_file(dir_ / ".hidden", "");
  write_host_file(dir_ / "LONGNAME.TEXT", "");
  write_host_file(dir_ / "ABCDEFGHI", "");
  write_host_file(dir_ / "A.B.C", "");
  write_host_file(dir_ / "A+B", "");
  write_host_file(dir_ / "A B", "");
  write_host_file(dir_ / "caf\xc3\xa9", "");
  ASSERT_EQ(::mkdir((dir_ / "SUBDIR").c_str(), 0755), 0);
  // The target is relative to the link's own directory. This is the one link of the five whose end
  // is a regular file, and so the only one listed.
  ASSERT_EQ(::symlink("DIR01", (dir_ / "LINK.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir_ / "DANGLE").c_str()), 0);
  ASSERT_EQ(::symlink("SUBDIR", (dir_ / "DIRLINK").c_str()), 0);
  ASSERT_EQ(::symlink("LOOP", (dir_ / "LOOP").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / "PIPE").c_str(), 0644), 0);

  DirectoryDrive drive = make_drive();
  // Names come out in upper case and sorted, whatever their case on the host.
  EXPECT_EQ(drive.list(), (std::vector<std::string>{"DIR01", "DIR02", "LINK.TXT", "MODEM.DOC"}));
  // ABCDEFGH.I is the nine-letter file's name with its last letter moved into the extension; it
  // must not lead to that file.
  for (const char* name : {"SUBDIR", "DANGLE", "DIRLINK", "LOOP", "PIPE", "ABCDEFGH.I"}) {
    EXPECT_FALSE(drive.exists(name)) << name;
    // The FIFO must not block the open.
    EXPECT_EQ(drive.open(name, Access::Read), nullptr) << name;
  }
  std::unique_ptr<BlockFile> file = drive.open("DIR02", Access::Read);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(text_of(*file), "two");
  // A link opens as the file behind it, so this reads the text of DIR01.
  file = drive.open("LINK.TXT", Access::Read);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(text_of(*file), "one");
}

// A visible entry carries its size, a link's the size of what it leads to.
TEST_F(HostDirectoryTest, HostEntriesTellWhyTheHiddenOnesAreHidden) {
  write_host_file(dir_ / "DIR01", "one");
  // Folds to the same DOS name as DIR01. Only one of such twins can be shown; the other is hidden
  // and names the shown one in shown_twin.
  write_host_file(dir_ / "dir01", "twin");
  write_host_file(dir_ / "modem.doc", "lower twin");
  write_host_file(dir_ / "Modem.Doc", "mixed twin");
  write_host_file(dir_ / ".profile", "");
  write_host_file(dir_ / "LONGNAME.TEXT", "long");
  write_host_file(dir_ / "a\x01b", "");
  ASSERT_EQ(::mkdir((dir_ / "SUBDIR").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("DIR01", (dir_ / "LINK.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir_ / "DANGLE").c_str()), 0);
  ASSERT_EQ(::symlink("LOOP", (dir_ / "LOOP").c_str()), 0);
  ASSERT_EQ(::symlink("SUBDIR", (dir_ / "DIRLINK").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / "PIPE").c_str(), 0644), 0);

  // SameDosName has no words here because the loop handles it before the lookup. Any other reason
  // missing from the map would make at() throw and fail the test.
  const std::map<HiddenReason, std::string> reason_words = {
      {HiddenReason::NotAnEightThreeName, "name"},
      {HiddenReason::Directory, "directory"},
      {HiddenReason::NotARegularFile, "not regular"},
      {HiddenReason::LinkNotFollowed, "link not followed"},
      {HiddenReason::BrokenLink, "broken link"},
  };
  DirectoryDrive drive = make_drive();
  std::vector<std::string> seen;
  for (const HostEntry& entry : drive.host_entries()) {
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
  // case. Hence Modem.Doc stands before modem.doc, and it is also the twin that is shown.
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
  for (const HostEntry& entry : drive.host_entries()) {
    if (!entry.hidden) shown.push_back(entry.dos_name);
  }
  // Entries are ordered by host name but the drive lists by DOS name, so the order has to be made
  // equal before comparing.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, drive.list());
}

// The scan's one pass over a directory sees the files the drive lists, each
// by the host name the entries give it, and hides what the entries hide.
TEST(HostDirectoryOnePass, SeesWhatTheListingAndTheEntriesSee) {
  // Each row is one directory. The first two hold four spellings of a single DOS name, so one file
  // is shown and three are hidden, and both ways of reading must choose the same one.
  const std::vector<std::vector<const char*>> directories = {
      {"MODEM.DOC", "modem.doc", "Modem.Doc", "mODEM.dOC"},
      {"modem.doc", "MOdem.DOC", "MODEM.doc", "Modem.doc"},
      {"b.zip", "B.Zip", "a_1.arc", "A_1.ARC", "~$x!.#1", "Zed.doc"},
      {"12345678.abc", "ABCDEFGH.Abc", "abcdefgh.abc", "long name.zip", ".profile", "x.y.z"},
      // Hidden names alike in their first 8 and 16 bytes, or ending there.
      {"orphan file 10.txt", "orphan file 9.txt", "orphan file 1.txt", "orphan file 1.txt2",
       "orphan file 1", "orphan filf", "orphan f", "orphan file 1234", "orphan file 12345",
       "\xc3\xa9t\xc3\xa9 long name.txt", "zz long name.txt", "~ long"},
      {},
  };
  for (const std::vector<const char*>& names : directories) {
    TempDirectory dir;
    for (const char* name : names) write_host_file(dir / name, name);
    ASSERT_EQ(::mkdir((dir / "SUB").c_str(), 0755), 0);
    // With SUB and this broken link in each directory, even the row without names has two hidden
    // entries to compare.
    ASSERT_EQ(::symlink("nowhere", (dir / "gone").c_str()), 0);
    HostDirectory directory(dir.path());
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
    for (const HostEntry& entry : directory.host_entries()) {
      if (entry.hidden) {
        hidden.push_back(entry.host_name + " " + std::to_string(static_cast<int>(*entry.hidden)) +
                         " " + entry.shown_twin);
      } else {
        shown.push_back(entry.dos_name + " " + entry.host_name);
      }
    }
    // Only the entries' side is sorted. The single pass must deliver its visible files in DOS name
    // order by itself, and its hidden ones in the same order as host_entries.
    std::sort(shown.begin(), shown.end());
    SeenEntries seen = directory.seen_entries();
    std::vector<std::string> seen_shown;
    std::vector<std::string> listed;
    for (const SeenFile& file : seen.visible) {
      seen_shown.push_back(unpack(file.dos_name) + " " + host_name_of(file));
      // The single pass holds DOS names in a packed form, so they are unpacked before being
      // compared with the drive's strings.
      listed.push_back(unpack(file.dos_name));
    }
    std::vector<std::string> seen_hidden;
    for (const HostEntry& entry : seen.hidden) {
      seen_hidden.push_back(entry.host_name + " " +
                            std::to_string(static_cast<int>(*entry.hidden)) + " " +
                            entry.shown_twin);
    }
    SCOPED_TRACE(names.empty() ? "empty" : names[0]);
    EXPECT_EQ(seen_shown, shown);
    EXPECT_EQ(listed, directory.visible_names());
    EXPECT_EQ(seen_hidden, hidden);
  }
}

// The contents tell which twin was opened: DUP.TXT wins over dup.txt, and X.y over x.y although
// neither is wholly in upper case.
TEST_F(HostDirectoryTest, NamesThatFoldAlikeAreOneFile) {
  write_host_file(dir_ / "dup.txt", "lower");
  write_host_file(dir_ / "DUP.TXT", "exact");
  write_host_file(dir_ / "x.y", "lower");
  write_host_file(dir_ / "X.y", "mixed");
  DirectoryDrive drive = make_drive();
  EXPECT_EQ(drive.list(), (std::vector<std::string>{"DUP.TXT", "X.Y"}));
  EXPECT_EQ(text_of(*drive.open("DUP.TXT", Access::Read)), "exact");
  EXPECT_EQ(text_of(*drive.open("X.Y", Access::Read)), "mixed");
}

// A link belonging to someone other than root, the directory's owner or the
// user running the program is no file: not listed, not found, not opened.
TEST_F(HostDirectoryTest, OnlyTrustedLinksAreFollowed) {
  // Only root may give files to other users, so the test is skipped for anyone else.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  TempDirectory outside;
  write_host_file(outside / "PRIVATE", "secret");
  ASSERT_EQ(::chmod((outside / "PRIVATE").c_str(), 0600), 0);
  // Gives the directory an owner other than root, so that the link of 4343 is followed for being
  // the directory owner's and the link of root for being root's.
  ASSERT_EQ(::chown(dir_.path().c_str(), 4343, 4343), 0);
  struct Link {
    const char* name;
    uid_t owner;
    // All three links lead to the same file, so only the link's owner can make the difference.
    bool followed;
  } links[] = {{"CALLER", 4242, false}, {"ROOT", 0, true}, {"OWNER", 4343, true}};
  for (const Link& link : links) {
    ASSERT_EQ(::symlink((outside / "PRIVATE").c_str(), (dir_ / link.name).c_str()), 0);
    // Changes the owner of the link itself; chown would follow it and change PRIVATE instead.
    ASSERT_EQ(::lchown((dir_ / link.name).c_str(), link.owner, link.owner), 0);
  }
  DirectoryDrive drive = make_drive();
  EXPECT_EQ(drive.list(), (std::vector<std::string>{"OWNER", "ROOT"}));
  for (const Link& link : links) {
    SCOPED_TRACE(link.name);
    EXPECT_EQ(drive.exists(link.name), link.followed);
    std::unique_ptr<BlockFile> file = drive.open(link.name, Access::Read);
    // Must stop the test on a mismatch, but a null file is the right result for CALLER, whose text
    // is then not read.
    ASSERT_EQ(file != nullptr, link.followed);
    if (file) {
      EXPECT_EQ(text_of(*file), "secret");
    }
  }
  DriveTable disk = make_disk();
  Channels channels(disk, false, nullptr);
  // Through the program's channels the link that is not followed looks like a missing file.
  EXPECT_EQ(code_of([&] { channels.open(3, ChannelMode::Input, "C:CALLER"); }), kFileNotFound);
  // And the entries say why the caller's link is not seen.
  std::vector<HostEntry> entries = drive.host_entries();
  // The entries are in host name order, so CALLER comes first, hidden but still reported.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].host_name, "CALLER");
  EXPECT_EQ(entries[0].hidden, HiddenReason::LinkNotFollowed);
  EXPECT_EQ(entries[1].dos_name, "OWNER");
  EXPECT_EQ(entries[2].dos_name, "ROOT");
}

TEST_F(HostDirectoryTest, NoNameReachesOutsideTheDirectory) {
  TempDirectory outer;
  ASSERT_EQ(::mkdir((outer / "C").c_str(), 0755), 0);
  write_host_file(outer / "OUTSIDE", "secret");
  // The drive is the inner directory C, so "../OUTSIDE" names a file that really exists beside it
  // and could be reached if the name went to the host as it stands.
  DirectoryDrive drive(outer / "C");
  for (const char* name : {"../OUTSIDE", "..", "/etc/passwd"}) {
    EXPECT_EQ(drive.open(name, Access::Read), nullptr) << name;
    EXPECT_FALSE(drive.exists(name)) << name;
    // The failure depends on the operation: reading gives a null file, creating fails with
    // kTooManyFiles, and removing fails with kFileNotFound.
    EXPECT_EQ(code_of([&] { drive.open(name, Access::Replace); }), kTooManyFiles) << name;
    EXPECT_EQ(code_of([&] { drive.remove(name); }), kFileNotFound) << name;
  }
  // Read after the attempts to replace and remove it, so this shows that neither touched the file.
  EXPECT_EQ(read_host_file(outer / "OUTSIDE"), "secret");
}

}  // namespace
}  // namespace dl::host

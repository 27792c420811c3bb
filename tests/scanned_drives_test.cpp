/*
 * Checks how the entries seen while scanning a directory are kept by drive letter, so that a DOS
 * name leads back to its host name and hidden entries can be listed. keep() replaces what an
 * earlier scan left for the drive and returns the visible names in the drive's order; scanned(),
 * host_name() and hidden() then answer from what was kept. The last test fills it through a
 * FileSearch on a real directory, which hands over its entries while keep_entries() points to the
 * ScannedDrives.
 */
#include "scan/scanned_drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "host/disk/drive_table.h"
#include "scan/find_file.h"
#include "support/temp_directory.h"

namespace dl {
namespace {

using host::HiddenReason;
using host::HostEntry;

// The fields go by position: host name, DOS name, reason for hiding, and a last one left empty
// here. An entry without a reason is visible.
HostEntry shown(std::string host_name, std::string dos_name) {
  return {std::move(host_name), std::move(dos_name), std::nullopt, ""};
}

HostEntry hidden(std::string host_name, HiddenReason reason) {
  return {std::move(host_name), "", reason, ""};
}

// The names a scan walks are the drive's own order, as Disk::list() gives it.
TEST(ScannedDrives, KeepGivesTheVisibleFilesInTheDrivesOwnOrder) {
  struct Case {
    const char* what;
    std::vector<HostEntry> entries;
    // What keep() must return. The first case keeps the order given; the second goes by the bytes
    // of the DOS names, so _A.TXT comes last, as "_" is 0x5f and "B" and "C" are 0x42 and 0x43.
    std::vector<std::string> names;
  } cases[] = {
      {"a drive that hides nothing, in its own order",
       {shown("ZED.TXT", "ZED.TXT"), shown("ALPHA", "ALPHA"), shown("MID.DOC", "MID.DOC")},
       {"ZED.TXT", "ALPHA", "MID.DOC"}},
      {"a host directory whose names fold: by DOS name",
       {shown("C.TXT", "C.TXT"), hidden("long name.txt", HiddenReason::NotAnEightThreeName),
        shown("_a.txt", "_A.TXT"), shown("b.txt", "B.TXT")},
       {"B.TXT", "C.TXT", "_A.TXT"}},
      {"a host directory of names that are their own",
       {shown("A", "A"), shown("B.ZIP", "B.ZIP")},
       {"A", "B.ZIP"}},
      {"nothing visible", {hidden("sub", HiddenReason::Directory)}, {}},
  };
  for (Case& c : cases) {
    ScannedDrives scanned;
    EXPECT_EQ(scanned.keep('D', c.entries), c.names) << c.what;
  }
}

TEST(ScannedDrives, HostNamesAndHiddenEntriesByDrive) {
  ScannedDrives scanned;
  EXPECT_FALSE(scanned.scanned('D'));
  scanned.keep('D', {hidden("OLD", HiddenReason::Directory), shown("Zed.doc", "ZED.DOC"),
                     shown("ALPHA", "ALPHA")});
  // A scan that saw nothing still counts: E is scanned but has no names, while F was never kept.
  scanned.keep('E', host::SeenEntries{});
  EXPECT_TRUE(scanned.scanned('D'));
  EXPECT_TRUE(scanned.scanned('E'));
  EXPECT_FALSE(scanned.scanned('F'));
  EXPECT_EQ(scanned.host_name('D', "ZED.DOC"), std::optional<std::string>("Zed.doc"));
  EXPECT_EQ(scanned.host_name('D', "ALPHA"), std::optional<std::string>("ALPHA"));
  // The lookup goes by DOS name, and a hidden entry has none.
  EXPECT_EQ(scanned.host_name('D', "OLD"), std::nullopt);
  EXPECT_EQ(scanned.host_name('E', "ZED.DOC"), std::nullopt);
  ASSERT_EQ(scanned.hidden('D').size(), 1u);
  EXPECT_EQ(scanned.hidden('D')[0].host_name, "OLD");
  EXPECT_TRUE(scanned.hidden('F').empty());
  // A drive scanned again is as the last scan saw it.
  scanned.keep('D', {shown("NEW.ARC", "NEW.ARC")});
  EXPECT_EQ(scanned.host_name('D', "ZED.DOC"), std::nullopt);
  EXPECT_TRUE(scanned.hidden('D').empty());
}

// Collects the names a search finds. A fresh block starts the search, the same block carries it
// from call to call, and an end word of -1 says that no further file was found. The name is read
// from the block up to its zero byte.
std::vector<std::string> walk(FileSearch& search, const char* pattern) {
  SearchBlock block;
  std::vector<std::string> names;
  TextValue spec = join(pattern, character_of_code(0));
  for (search.FindFile(spec, block); block.end_word() != -1; search.FindFile(spec, block)) {
    names.emplace_back(reinterpret_cast<const char*>(&block.bytes[SearchBlock::kNameOffset]));
  }
  return names;
}

// On a host directory, a search that keeps what it sees walks the files the
// drive lists, in the same order, and keeps what it hides.
TEST(ScannedDrives, AKeepingSearchWalksWhatTheDriveLists) {
  test::TempDirectory dir;
  // Six of these nine are visible. The long name and the bracketed one are hidden, and modem.doc
  // gives way to MODEM.DOC, which has the same DOS name. The pair needs a host file system that
  // tells upper from lower case.
  for (const char* name : {"b.txt", "C.TXT", "_a.txt", "Zed.doc", "MODEM.DOC", "modem.doc",
                           "long name.txt", "[x].arc", "abc"}) {
    test::write_host_file(dir / name, name);
  }
  ::mkdir((dir / "SUB").c_str(), 0755);
  host::DriveMap drives;
  drives.set('C', dir.path());
  host::DriveTable disk(drives, 'C');
  FileSearch search(disk);
  std::vector<std::string> listed = walk(search, "C:*.*");
  ScannedDrives scanned;
  search.keep_entries(&scanned);
  // The first walk kept nothing; an equal list now shows that keeping does not change what the
  // search finds.
  EXPECT_EQ(walk(search, "C:*.*"), listed);
  // `scanned` is declared after `search` and is therefore destroyed before it, so the pointer is
  // taken back first.
  search.keep_entries(nullptr);
  EXPECT_EQ(listed.size(), 6u);
  EXPECT_EQ(scanned.host_name('C', "ZED.DOC"), std::optional<std::string>("Zed.doc"));
  EXPECT_EQ(scanned.host_name('C', "MODEM.DOC"), std::optional<std::string>("MODEM.DOC"));
  std::vector<std::string> unseen;
  for (const HostEntry& entry : scanned.hidden('C')) unseen.push_back(entry.host_name);
  // The hidden entries come in byte order of their host names: "S" is 0x53, "[" 0x5b, "l" 0x6c and
  // "m" 0x6d.
  EXPECT_EQ(unseen, (std::vector<std::string>{"SUB", "[x].arc", "long name.txt", "modem.doc"}));
}

}  // namespace
}  // namespace dl

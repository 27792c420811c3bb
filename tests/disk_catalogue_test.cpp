#include "catalogue/disk_catalogue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/failure.h"
#include "host/disk/drive_map.h"
#include "host/disk/drive_table.h"
#include "services/channels.h"
#include "support/expect_code.h"
#include "support/private_mounts.h"
#include "support/temp_directory.h"

// dlaudit's catalogue on a real work file: entries of the record's widths go
// straight in and out of the mapped file, the others through the channel's
// record buffer, and both must leave and find the same bytes.
namespace dl {
namespace {

using test::ChildOutcome;
using test::code_of;
using test::expect_code;
using test::read_host_file;
using test::TempDirectory;

host::DriveMap drive_c(const std::string& directory) {
  host::DriveMap drives;
  drives.set('C', directory);
  return drives;
}

struct WorkFile {
  explicit WorkFile(const std::string& directory) : drives(drive_c(directory)) {}
  host::DriveMap drives;
  host::DriveTable disk{drives, 'C'};
  Channels channels{disk, false, nullptr};
  DiskCatalogue catalogue{channels};
};

std::string key_of(int position) {
  char key[16];
  std::snprintf(key, sizeof key, "K%07d.ZIP", position);
  return key;  // 12 bytes
}

std::string entry_at(DiskCatalogue& catalogue, int position, CatalogueEntry& entry) {
  catalogue.read_entry(position, entry);
  return entry.key + "|" + entry.drive;
}

TEST(DiskCatalogue, EntriesAreTheWorkFilesRecordsWhateverTheirWidths) {
  TempDirectory dir;
  WorkFile work(dir.path());
  work.catalogue.open();
  std::string expected;
  for (int position = 1; position <= 700; ++position) {
    work.catalogue.store_entry(position, key_of(position), "D");
    expected += key_of(position) + "D";
  }
  work.catalogue.write_held();
  // Texts that are not the fields' widths are blank-filled or cut, as the
  // fields take them.
  work.catalogue.store_entry(3, "SHORT", "");
  expected.replace(2 * 13, 13, "SHORT        ");
  work.catalogue.store_entry(4, "FOURTEEN.CHAR", "EF");
  expected.replace(3 * 13, 13, "FOURTEEN.CHAE");
  // Rewritten in place, through the mapping.
  work.catalogue.store_entry(600, "REWRITTEN.AB", "F");
  expected.replace(599 * 13, 13, "REWRITTEN.ABF");
  // A record past the end: held, and read back before it is written.
  work.catalogue.store_entry(710, key_of(710), "E");

  // Read into texts of every shape: fresh, of the record's widths, longer.
  CatalogueEntry fresh;
  EXPECT_EQ(entry_at(work.catalogue, 600, fresh), "REWRITTEN.AB|F");
  EXPECT_EQ(entry_at(work.catalogue, 3, fresh), "SHORT       | ");
  CatalogueEntry longer{std::string(40, 'x'), "DRIVE"};
  EXPECT_EQ(entry_at(work.catalogue, 4, longer), "FOURTEEN.CHA|E");
  EXPECT_EQ(entry_at(work.catalogue, 710, longer), key_of(710) + "|E");
  EXPECT_EQ(entry_at(work.catalogue, 709, longer), std::string(12, '\0') + "|" + '\0');

  work.catalogue.write_held();
  expected.resize(709 * 13, '\0');
  expected += key_of(710) + "E";
  expected.resize((expected.size() + 127) / 128 * 128, '\0');
  EXPECT_EQ(read_host_file(dir / "BBS.TMP"), expected);

  // What another writer puts in the file is what the next read finds; a file
  // cut short reads as 0x00 past its end.
  int other = ::open((dir / "BBS.TMP").c_str(), O_WRONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::pwrite(other, "OTHER.WRITERC", 13, 4 * 13), 13);
  CatalogueEntry entry;
  EXPECT_EQ(entry_at(work.catalogue, 5, entry), "OTHER.WRITER|C");
  ASSERT_EQ(::ftruncate(other, 100), 0);
  ::close(other);
  EXPECT_EQ(entry_at(work.catalogue, 400, entry), std::string(12, '\0') + "|" + '\0');
  EXPECT_EQ(entry_at(work.catalogue, 8, entry), "K0000008." + std::string(3, '\0') + "|" + '\0');
  EXPECT_EQ(entry_at(work.catalogue, 5, entry), "OTHER.WRITER|C");
  work.channels.close_all();
}

// A work file left by someone else, not whole blocks: an entry stored in its
// last, partial block completes that block with 0x00 after the bytes the
// file has, though the mapping shows the entry's bytes.
TEST(DiskCatalogue, AnEntryInABlockTheFileDoesNotHoldWholeCompletesIt) {
  TempDirectory dir;
  test::write_host_file(dir / "BBS.TMP", std::string(100, 'x'));
  WorkFile work(dir.path());
  work.catalogue.open();
  work.catalogue.store_entry(7, key_of(7), "D");
  CatalogueEntry entry;
  EXPECT_EQ(entry_at(work.catalogue, 7, entry), key_of(7) + "|D");
  work.channels.close_all();
  EXPECT_EQ(read_host_file(dir / "BBS.TMP"),
            std::string(78, 'x') + key_of(7) + "D" + std::string(9, 'x') + std::string(28, '\0'));
}

// A work file left all holes on a full disk: the first entry stored into the
// mapped file finds no room behind its page, and that is "Disk full" with
// the channel closed, not the end of the process.
TEST(DiskCatalogueFaults, AnEntryIntoAHoleOfAFullDiskIsDiskFull) {
  TempDirectory dir;
  ChildOutcome outcome = test::run_with_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir.path(), 4096)) return "cannot mount a tmpfs";
    int made = ::open((dir / "BBS.TMP").c_str(), O_CREAT | O_WRONLY, 0644);
    if (made < 0 || ::ftruncate(made, 1024 * 1024) != 0) return "cannot make a sparse file";
    ::close(made);
    WorkFile work(dir.path());
    work.catalogue.open();
    int code = -1;
    for (int position = 1; position <= 32767 && code < 0; ++position) {
      code = code_of([&] { work.catalogue.store_entry(position, key_of(position), "D"); });
    }
    std::string fault = expect_code(code, kDiskFull, "storing entries into holes of a full disk");
    if (!fault.empty()) return fault;
    if (work.channels.is_open(DiskCatalogue::kChannel)) return "the channel stayed open after 61";
    return "";
  });
  if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
}

}  // namespace
}  // namespace dl

/*
 * Checks the reuse of a directory's listing between the scan of a drive and the later search of
 * it. A view is noted under a letter with the directory's stamp, and is given back only while
 * letter, pattern and stamp all agree; otherwise the caller gets null and has to list again. The
 * first tests call note() and names() directly, the last one counts the listings that whole runs
 * ask of a fake disk.
 */
#include "scan/directory_views.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "main/program.h"
#include "scan/dos_pattern.h"
#include "services/console.h"
#include "support/fake_disk.h"
#include "support/fake_printer.h"
#include "support/string_console.h"

namespace dl {
namespace {

// Two of these differ in the modification time alone: stamp(1) and stamp(2) are one directory
// before and after a change.
host::DirectoryStamp stamp(int changes) {
  return host::DirectoryStamp{.device = 1, .inode = 2, .size = 4096, .modified_seconds = changes};
}

// If the constant and the parser drifted apart, the search's form would not equal the noted one
// and the names would go unused.
TEST(DirectoryViews, DownloadListingsFormIsTheSearchsPattern) {
  // The length 8 keeps the code 0 that ends the file spec; without it the string would stop before
  // that byte.
  std::optional<DosPattern> pattern = parse_dos_pattern(std::string("D:DIR??\0", 8), 'C');
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->form83, kDownloadListingsForm);
}

TEST(DirectoryViews, GivesTheNotedMatchesOnlyForTheSameStamp) {
  DirectoryViews views(kDownloadListingsForm);
  views.note('D', stamp(1), {"A.ZIP", "DIR02", "DIR", "DIR123", "DIR1.TXT", "DIR01"});
  views.note('E', std::nullopt, {"DIR99"});
  struct Case {
    char letter;
    std::string form83;
    std::optional<host::DirectoryStamp> now;
    std::optional<std::vector<std::string>> names;
  } cases[] = {
      {'D', kDownloadListingsForm, stamp(1), std::vector<std::string>{"DIR02", "DIR", "DIR01"}},
      {'D', kDownloadListingsForm, stamp(2), std::nullopt},      // changed since
      {'D', kDownloadListingsForm, std::nullopt, std::nullopt},  // cannot tell now
      {'D', "???????????", stamp(1), std::nullopt},              // another search
      {'E', kDownloadListingsForm, std::nullopt, std::nullopt},  // noted without a stamp
      {'F', kDownloadListingsForm, stamp(1), std::nullopt},      // never noted
      {'@', kDownloadListingsForm, stamp(1), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<std::string>* names = views.names(c.letter, c.form83, c.now);
    SCOPED_TRACE(std::string(1, c.letter) + " " + c.form83);
    // Has to end the test on a mismatch: names for a row that expects none would read an empty
    // optional below.
    ASSERT_EQ(names != nullptr, c.names.has_value());
    if (names != nullptr) {
      EXPECT_EQ(*names, *c.names);
    }
  }
}

// Whole runs: drive D holds the files and the download listings.
void download_board(test::FakeDisk& disk) {
  disk.add_drive('D');
  disk.put('D', "MODEM.DOC", "x");
  disk.put('D', "DIR01", "DIR01\r\nMODEM.DOC   4096 terminal notes\r\n\x1a");
  disk.put('D', "DIR02", "DIR02\r\nOLD.ZIP     12 old\r\n\x1a");
}

// The screen's "CHECKING" lines of a run that scans D and searches it.
std::string checking_lines(test::FakeDisk& disk, CatalogueKind kind) {
  std::string transcript;
  test::StringConsole device("D\ns\nD\n\n\n", &transcript);
  Console console(device);
  host::FakePrinter printer;
  EXPECT_EQ(run_program(kind, disk, printer, console, {}, {}), 0);
  std::string lines;
  for (std::size_t at = transcript.find("CHECKING "); at != std::string::npos;
       at = transcript.find("CHECKING ", at + 1)) {
    lines += transcript.substr(at, transcript.find('\n', at) + 1 - at);
  }
  return lines;
}

TEST(DirectoryViews, SearchSeesTheDownloadDirectoryAsItIsThen) {
  struct Case {
    const char* name;
    bool stamps;
    void (*change)(test::FakeDisk&);  // right after the scan has listed D
    std::string checking;
    int listings;  // of D
  } cases[] = {
      {"unchanged", true, nullptr, "CHECKING D:DIR01\nCHECKING D:DIR02\n", 1},
      {"no stamps", false, nullptr, "CHECKING D:DIR01\nCHECKING D:DIR02\n", 2},
      {"listing added", true, [](test::FakeDisk& disk) { disk.put('D', "DIR03", "DIR03\r\n"); },
       "CHECKING D:DIR01\nCHECKING D:DIR02\nCHECKING D:DIR03\n", 2},
      {"listing removed", true, [](test::FakeDisk& disk) { disk.remove('D', "DIR01"); },
       "CHECKING D:DIR02\n", 2},
      {"other file added", true, [](test::FakeDisk& disk) { disk.put('D', "NEW.ZIP", ""); },
       "CHECKING D:DIR01\nCHECKING D:DIR02\n", 2},
  };
  for (const Case& c : cases) {
    for (CatalogueKind kind : {CatalogueKind::WorkFile, CatalogueKind::Memory}) {
      SCOPED_TRACE(c.name);
      test::FakeDisk disk;
      download_board(disk);
      if (c.stamps) disk.give_stamps();
      // The change is made after the first listing of D alone, so the search's own listing does
      // not alter the disk again.
      disk.after_listing([&](char letter) {
        if (letter == 'D' && disk.listings('D') == 1 && c.change != nullptr) c.change(disk);
      });
      EXPECT_EQ(checking_lines(disk, kind), c.checking);
      EXPECT_EQ(disk.listings('D'), c.listings);
    }
  }
}

}  // namespace
}  // namespace dl

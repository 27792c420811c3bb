/*
 * A small directory tree on the host is scanned through the same steps a run takes: an areas file
 * is parsed against the drive map, find_areas() fills one ScannedArea for each area line, and
 * store_files() then copies their keys into a catalogue. The tests check how directory entries are
 * divided between files, present and unseen, how keys are sorted and spelled, and what happens
 * when the files outnumber the catalogue's places.
 */
#include "audit/area_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "audit/area_catalogue_key.h"
#include "audit/areas_file.h"
#include "base/failure.h"
#include "host/disk/drive_map.h"
#include "host/disk/drive_table.h"
#include "services/console.h"
#include "support/counting_store.h"
#include "support/string_console.h"
#include "support/temp_directory.h"

namespace dl {
namespace {

using test::write_host_file;
using Names = std::vector<std::string>;

class AreaScanTest : public ::testing::Test {
 protected:
  AreaScanTest() {
    drives_.set('C', board_.path());
    make("DL");
    make("DL/Games");
    make("DL/Games/SUBDIR");
    make("DL/Games/.git");
    make("lists");
    write_host_file(board_ / "DL/Games/files.bbs", "");
    write_host_file(board_ / "DL/Games/MODEM.DOC", "12345");
    write_host_file(board_ / "DL/Games/readme.txt", "");
    write_host_file(board_ / "DL/Games/long name.zip", "");
    write_host_file(board_ / "DL/Games/00-index.txt", "");
    write_host_file(board_ / "DL/Games/.hidden", "");
    ::mkfifo((board_ / "DL/Games/PIPE").c_str(), 0644);
    write_host_file(board_ / "lists/DIR02", "");
    write_host_file(board_ / "DL/Games/Z.ZIP", "");
  }

  // ASSERT_EQ needs a function that returns void, so it cannot stand in the constructor itself.
  // When it fails it leaves only make(), and the constructor goes on.
  void make(const std::string& path) { ASSERT_EQ(::mkdir((board_ / path).c_str(), 0755), 0); }

  AreasFile parse(const std::string& text) {
    AreasFile areas;
    EXPECT_EQ(parse_areas_file(text, board_ / "areas.txt", drives_, areas), std::nullopt);
    return areas;
  }

  test::TempDirectory board_;
  host::DriveMap drives_;
};

std::vector<std::string> names_of(const ScannedArea& area) {
  std::vector<std::string> names;
  for (const AreaFile& file : area.files) names.push_back(file.host_name);
  return names;
}

TEST_F(AreaScanTest, FilesOfEachAreaAndWhatCountsAsFound) {
  // The areas file is named as lying in board_, so dl/GAMES starts from there and finds DL/Games
  // in spite of the case. The second line reaches the same directory through drive C.
  AreasFile file = parse(
      "dl/GAMES\n"
      "C:\\DL\\GAMES C:\\LISTS\\dir02\n"
      "MISSING\n"
      "IGNORE 00-INDEX.TXT\n");
  host::DriveTable disk(drives_, 'C');
  AreaScan scan(file, disk, KeyCase::AsItIs);
  std::string transcript;
  test::StringConsole device("", &transcript);
  Console console(device);
  scan.find_areas(100, console);
  ASSERT_EQ(scan.areas().size(), 3u);

  const ScannedArea& games = scan.areas()[0];
  EXPECT_EQ(games.directory, board_ / "DL/Games");
  EXPECT_EQ(listing_path(games), board_ / "DL/Games/files.bbs");
  // In key order: 12-column keys and names as they are, by their bytes.
  EXPECT_EQ(names_of(games), (Names{"long name.zip", "MODEM.DOC", "Z.ZIP", "readme.txt"}));
  EXPECT_EQ(games.files[0].key, "\"long name.zip\"");
  EXPECT_EQ(games.files[1].size, std::nullopt);  // looked up when a listing gives one
  // Names that exist but are not files to be listed: dot names, the ignored index, a subdirectory
  // and the listing itself. SUBDIR is in unseen as well, while PIPE is only there.
  EXPECT_EQ(games.present,
            (Names{".git", ".hidden", "00-index txt", "SUBDIR      ", "files    bbs"}));
  ASSERT_EQ(games.unseen.size(), 2u);
  EXPECT_EQ(games.unseen[0].host_name, "PIPE");
  EXPECT_EQ(games.unseen[1].host_name, "SUBDIR");

  // A listing kept outside: the area's own files.bbs is then one of its files.
  const ScannedArea& outside = scan.areas()[1];
  EXPECT_EQ(listing_path(outside), board_ / "lists/DIR02");
  EXPECT_EQ(outside.files.size(), 5u);

  const ScannedArea& missing = scan.areas()[2];
  EXPECT_EQ(missing.directory, "");
  EXPECT_TRUE(missing.files.empty());
  EXPECT_EQ(listing_path(missing), "MISSING/FILES.BBS");

  test::CountingStore store;
  // Positions count from 1, so nine entries need ten places and entry 0 stays unused. The nine are
  // 4 of the first area, 5 of the second and none of the missing one.
  store.entries.resize(10);
  int count = 0;
  scan.store_files(store, count);
  EXPECT_EQ(count, 9);
  const int width = scan.key_width();
  // 15 is the length of the longest key: the 13 characters of long name.zip and its two quotes.
  EXPECT_EQ(width, area_catalogue_width(15));
  EXPECT_EQ(store.entries[1].key, *area_catalogue_key(1, "\"long name.zip\"", width));
  EXPECT_EQ(store.entries[5].key, *area_catalogue_key(2, "\"long name.zip\"", width));
  EXPECT_EQ(scan.areas()[1].first_position, 5);
  for (int position = 2; position <= count; ++position) {
    EXPECT_EQ(compare(store.entries[position - 1].key, store.entries[position].key), Order::Less);
  }
}

TEST_F(AreaScanTest, UpperCaseKeysWithFoldCase) {
  AreasFile file = parse("DL/Games\n");
  host::DriveTable disk(drives_, 'C');
  AreaScan scan(file, disk, KeyCase::Upper);
  std::string transcript;
  test::StringConsole device("", &transcript);
  Console console(device);
  scan.find_areas(100, console);
  EXPECT_EQ(scan.areas()[0].files[3].key, "README   TXT");
  EXPECT_EQ(scan.areas()[0].files[3].host_name, "readme.txt");
  EXPECT_EQ(scan.key_of("readme.txt"), "README   TXT");
}

TEST_F(AreaScanTest, OverflowPastTheCatalogue) {
  AreasFile file = parse("DL/Games\nDL/Games\n");
  host::DriveTable disk(drives_, 'C');
  AreaScan scan(file, disk, KeyCase::AsItIs);
  std::string transcript;
  test::StringConsole device("", &transcript);
  Console console(device);
  try {
    // Each area has five files, as nothing is ignored here, so the two need 10 places and 7 are
    // too few.
    scan.find_areas(7, console);
    FAIL() << "no OVERFLOW";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.how, RunEnd::Overflow);
    EXPECT_EQ(end.status, kExitOverflow);
  }
  EXPECT_NE(transcript.find("OVERFLOW\n"), std::string::npos);
}

}  // namespace
}  // namespace dl

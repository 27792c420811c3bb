/*
 * Areas files given as text are parsed into area lines and ignored names, or into a message that
 * says what is wrong. A parse that succeeds returns nullopt and fills the AreasFile. Paths are not
 * looked up on disk by most of these expectations: they check how a path splits into a starting
 * directory and components, which depends on the drive map and on where the areas file lies.
 */
#include "audit/areas_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/disk/drive_map.h"
#include "support/temp_directory.h"

namespace dl {
namespace {

using Components = std::vector<std::string>;

host::DriveMap drives() {
  host::DriveMap map;
  map.set('C', ".");
  map.set('D', "/srv/bbs/dl");
  return map;
}

TEST(AreasFile, AreasInOrderWithTheirListingsAndForms) {
  AreasFile areas;
  const std::string text =
      "# the board's areas\n"
      "\n"
      "   # indented comment\r\n"
      "dl/GAMES\n"
      "\"dl/Long Name\"   \"00 FILES.BBS\"  pcb\n"
      "/srv/bbs/util\tDESCRIPT.ION\r\n"
      "D:\\UTIL\\ARC  FILES.BBS BYTES\n"
      "d:/ C:\\LISTS\\DIR04 plain\n"
      "IGNORE 00-INDEX.TXT DESCRIPT.ION\n"
      "IGNORE \"NAME WITH BLANK\"\n"
      "\"IGNORE\"\n";
  ASSERT_EQ(parse_areas_file(text, "/etc/bbs/areas.txt", drives(), areas), std::nullopt);
  ASSERT_EQ(areas.areas.size(), 6u);
  const AreaLine& games = areas.areas[0];
  EXPECT_EQ(games.number, 1);
  EXPECT_EQ(games.line, 4);
  EXPECT_EQ(games.path, "dl/GAMES");
  EXPECT_EQ(games.directory.start, "/etc/bbs");
  EXPECT_EQ(games.directory.components, (Components{"dl", "GAMES"}));
  // With no listing field this stays empty, and only listing_name takes the default, so the two
  // cases can still be told apart.
  EXPECT_EQ(games.listing, "");
  EXPECT_EQ(games.listing_name, "FILES.BBS");
  EXPECT_FALSE(games.listing_place);
  EXPECT_EQ(games.format, ListingFormat::Auto);

  const AreaLine& quoted = areas.areas[1];
  EXPECT_EQ(quoted.path, "dl/Long Name");
  EXPECT_EQ(quoted.directory.components, (Components{"dl", "Long Name"}));
  EXPECT_EQ(quoted.listing_name, "00 FILES.BBS");
  EXPECT_EQ(quoted.format, ListingFormat::Pcb);

  EXPECT_EQ(areas.areas[2].directory.start, "/");
  EXPECT_EQ(areas.areas[2].directory.components, (Components{"srv", "bbs", "util"}));
  EXPECT_EQ(areas.areas[2].listing_name, "DESCRIPT.ION");

  EXPECT_EQ(areas.areas[3].directory.start, "/srv/bbs/dl");
  EXPECT_EQ(areas.areas[3].directory.components, (Components{"UTIL", "ARC"}));
  EXPECT_EQ(areas.areas[3].format, ListingFormat::Bytes);

  const AreaLine& outside = areas.areas[4];
  EXPECT_EQ(outside.directory.start, "/srv/bbs/dl");
  // "d:/" is the mapped directory itself, so no component is left.
  EXPECT_TRUE(outside.directory.components.empty());
  // A listing given as a path gets a place of its own, resolved through drive C and not under the
  // area's directory; a plain name leaves it unset.
  ASSERT_TRUE(outside.listing_place);
  EXPECT_EQ(outside.listing_place->start, ".");
  EXPECT_EQ(outside.listing_place->components, (Components{"LISTS", "DIR04"}));
  EXPECT_EQ(outside.listing_name, "DIR04");
  EXPECT_EQ(outside.listing, "C:\\LISTS\\DIR04");

  // The quotes make IGNORE an ordinary path, and being the sixth area it gets number 6.
  EXPECT_EQ(areas.areas[5].path, "IGNORE");
  EXPECT_EQ(areas.areas[5].number, 6);
  EXPECT_EQ(areas.ignored, (Components{"00-INDEX.TXT", "DESCRIPT.ION", "NAME WITH BLANK"}));
}

TEST(AreasFile, RelativeToTheAreasFilesDirectory) {
  AreasFile areas;
  ASSERT_EQ(parse_areas_file("GAMES\n", "areas.txt", drives(), areas), std::nullopt);
  EXPECT_EQ(areas.areas[0].directory.start, ".");
  // Emptied first, so that areas[0] below can only come from the second parse.
  areas = {};
  ASSERT_EQ(parse_areas_file("GAMES\n", "/areas.txt", drives(), areas), std::nullopt);
  EXPECT_EQ(areas.areas[0].directory.start, "/");
}

TEST(AreasFile, MalformedNamesItsLine) {
  struct Case {
    // The message is compared whole, line number included. The text with a zero byte is built with
    // its length, 5, because a std::string made from a bare literal would stop at that byte.
    std::string text, message;
  } cases[] = {
      {"A\n\"B\n", "line 2: a quote is not closed"},
      {"\"A\"B\n", "line 1: a quote must end its field"},
      {"A\"B\n", "line 1: a quote inside a field"},
      {"A B C D\n", "line 1: more fields than PATH, LISTING and FORMAT"},
      {"A B pcboard\n", "line 1: unknown format 'pcboard' (auto, plain, pcb, bytes or descript)"},
      {"\n\nQ:\\DL\n", "line 3: drive Q: is not mapped (--drive Q=DIR)"},
      {"z:\\DL\n", "line 1: drive z: is no drive letter (A to Y)"},
      {"\"\"\n", "line 1: an empty path"},
      {"A \"\"\n", "line 1: an empty listing name"},
      {"A C:\\\n", "line 1: a listing path that names no file"},
      {"IGNORE\n", "line 1: IGNORE names no file"},
      {std::string("A\nB\0\n", 5), "line 2: a byte of code 0"},
      {"# nothing\n\n", "names no area"},
      {"", "names no area"},
  };
  for (const Case& c : cases) {
    AreasFile areas;
    EXPECT_EQ(parse_areas_file(c.text, "areas", drives(), areas), c.message) << c.text;
  }
}

TEST(AreasFile, ImageDriveHoldsNoArea) {
  test::TempDirectory directory;
  // A drive mapped to a regular file, not a directory, is taken as a disk image.
  test::write_host_file(directory / "board.img", std::string(512, '\0'));
  host::DriveMap map = drives();
  map.set('E', directory / "board.img");
  AreasFile areas;
  EXPECT_EQ(parse_areas_file("E:\\DL\n", "areas", map, areas),
            "line 1: drive E: is a disk image; an area is a directory");
}

}  // namespace
}  // namespace dl

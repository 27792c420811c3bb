/*
 * Builds a small board on the host and checks what DiskFixPlanBoard tells about it: a listing's
 * path and bytes or the reason it cannot be patched, how often a search met a key, and a file's
 * size and date. The fixture makes the directories and enters "run" before it makes the drive
 * table, because relative drive paths such as "dl" hold only from there. Each test then gets its
 * board from a list of drive letters to search.
 */
#include "audit/fix_plan_board.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "host/disk/drive_map.h"
#include "host/disk/drive_table.h"
#include "support/fat_image.h"
#include "support/temp_directory.h"

namespace dl {
namespace {

using test::TempDirectory;
using test::write_host_file;

// The drives and files of a board in a scratch directory: drive D its
// "run/dl", as the run in "run" names it, E "outside", F "run/dl" again by an
// absolute path, G an image.
host::DriveMap make_board(const TempDirectory& dir) {
  for (const char* name : {"run", "run/dl", "outside"}) ::mkdir((dir / name).c_str(), 0755);
  write_host_file(dir / "run/dl/dir01", "DIR01\r\n\x1a");
  write_host_file(dir / "run/dl/NEW.ARC", "12345");
  write_host_file(dir / "outside/DIR99", "DIR99\r\n\x1a");
  write_host_file(dir / "board.img", test::fat_board().bytes());
  host::DriveMap drives;
  drives.set('C', dir / "run");
  drives.set('D', "dl");
  drives.set('E', "../outside");
  drives.set('F', dir / "run/dl/");
  drives.set('G', dir / "board.img");
  return drives;
}

// The run's working directory, for its relative drive paths, while it lasts.
class WorkingDirectory {
 public:
  // With a null buffer getcwd allocates the string itself, so the destructor has to free it.
  explicit WorkingDirectory(const std::string& path) : before_(getcwd(nullptr, 0)) {
    EXPECT_EQ(::chdir(path.c_str()), 0);
  }
  ~WorkingDirectory() {
    EXPECT_EQ(::chdir(before_), 0);
    std::free(before_);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  char* before_;
};

class FixPlanBoardTest : public ::testing::Test {
 protected:
  // The board after a search of the drives of `drive_list`.
  DiskFixPlanBoard board(const TextValue& drive_list) {
    return DiskFixPlanBoard(disk_, drives_, dir_ / "run", drive_list);
  }

  TempDirectory dir_;
  host::DriveMap drives_ = make_board(dir_);
  // Members are built in this order and destroyed in reverse: make_board creates "run" before this
  // line changes into it, and the old working directory is back before dir_ goes.
  WorkingDirectory in_run_{dir_ / "run"};
  host::DriveTable disk_{drives_, 'C'};
};

TEST_F(FixPlanBoardTest, ListingsBelowTheStartAreNamedFromThere) {
  DiskFixPlanBoard plan_board = board("D");
  std::string reason;
  std::optional<PlanListing> d = plan_board.listing("d:DIR01", reason);
  ASSERT_TRUE(d) << reason;
  // The path keeps the host's spelling dir01, although the listing was asked for as DIR01.
  EXPECT_EQ(d->path, "dl/dir01");
  EXPECT_EQ(d->bytes, "DIR01\r\n\x1a");
  std::optional<PlanListing> f = plan_board.listing("F:DIR01", reason);
  ASSERT_TRUE(f) << reason;
  EXPECT_EQ(f->path, "dl/dir01");
  // D is a relative path and F an absolute one, yet both lead to one file, which the equal
  // identity tells.
  EXPECT_EQ(f->identity, d->identity);
}

TEST_F(FixPlanBoardTest, ListingsThatPatchCannotReach) {
  DiskFixPlanBoard plan_board = board("D");
  struct Case {
    TextValue name;
    std::string reason;
  } cases[] = {
      {"E:DIR99",
       "E:DIR99 (../outside/DIR99) is outside the directory the run started in, which patch "
       "-p0 cannot reach"},
      {"G:DIR01", "G:DIR01 is in the disk image of drive G: (" + (dir_ / "board.img") + ")"},
      {"D:DIR02", "D:DIR02 can no longer be read"},
      {"H:DIR01", "H:DIR01 is on no drive of the host"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(plan_board.listing(c.name, reason)) << c.name;
    EXPECT_EQ(reason, c.reason);
  }
}

TEST_F(FixPlanBoardTest, EntriesCountEachSearchOfADrive) {
  EXPECT_EQ(board("D").entries_with_key("NEW      ARC"), 1);
  // D and F are the same directory searched twice, so its one NEW.ARC counts as 2, just as with
  // "dd" below.
  EXPECT_EQ(board("DF").entries_with_key("NEW      ARC"), 2);
  EXPECT_EQ(board("dd").entries_with_key("NEW      ARC"), 2);
  EXPECT_EQ(board("E").entries_with_key("NEW      ARC"), 0);
  // A key pads the name to eight characters before the space and the extension; the unpadded form
  // matches nothing.
  EXPECT_EQ(board("D").entries_with_key("NEW ARC"), 0);
}

TEST_F(FixPlanBoardTest, AFilesSizeAndDate) {
  PlanFile file = board("D").file("D", "NEW      ARC");
  EXPECT_EQ(file.size, 5u);
  EXPECT_TRUE(file.date);
  // A key without a file gives size 0, not a failure.
  EXPECT_EQ(board("D").file("D", "GONE     ARC").size, 0u);
}

}  // namespace
}  // namespace dl

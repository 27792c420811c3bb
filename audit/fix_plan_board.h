// The board as the fix plan sees it at the end of a run (fix_plan.h): the
// drives as the command line mapped them, read through the run's Disk.
//
// A listing can be in the plan when it is a file of a host directory drive
// whose path, links followed, lies below the directory the run started in,
// since `patch -p0` takes no path outside the directory it runs in (no "..",
// no absolute path). It is named by that path, relative to that directory:
//   run in /srv/bbs, D=dl             D:DIR01 => "dl/DIR01"
//   run in /srv/bbs, D=/srv/bbs/dl/   D:DIR01 => "dl/DIR01"
//   run in /srv/bbs/work, D=../dl     D:DIR01 => none: "D:DIR01 (../dl/DIR01) is
//                                     outside the directory the run started in"
//   D=board.img                       D:DIR01 => none: "D:DIR01 is in the disk
//                                     image of drive D: (board.img)"
// Its identity is that path, so two drives mapped to one directory give one
// listing. The files of the searched drives are what their directories hold
// at the end of the run, each drive listed once when a key is asked for.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audit/area_fix_plan.h"
#include "audit/fix_plan.h"
#include "host/disk/drive_map.h"

namespace dl {

namespace host {
class AreaDirectory;
class Disk;
}  // namespace host

class DiskFixPlanBoard : public FixPlanBoard {
 public:
  // `start_directory`: the working directory when the run started, absolute.
  // `drive_list`: the reply to "ENTER ALL DRIVES TO SEARCH ".
  DiskFixPlanBoard(host::Disk& disk, const host::DriveMap& drives, std::string start_directory,
                   TextValue drive_list);

  std::optional<PlanListing> listing(const TextValue& listing_name, std::string& reason) override;
  int entries_with_key(const TextValue& key) override;
  PlanFile file(const TextValue& drive, const TextValue& key) override;

 private:
  host::Disk& disk_;
  const host::DriveMap& drives_;
  std::string start_directory_;
  TextValue drive_list_;
  std::optional<std::string> start_canonical_;  // once asked for
  // Each directory drive's directory, opened once: a plan may look at
  // thousands of its files.
  std::map<char, std::unique_ptr<host::AreaDirectory>> places_;
  host::AreaDirectory* place(char letter);
  // A drive's visible files by DOS name, in order, once asked for: 12 bytes
  // each, blank-filled, since a board may have tens of thousands.
  std::map<char, std::vector<std::array<char, 12>>> names_;
};

// The areas as the plan of --areas sees them (area_fix_plan.h): a listing may
// be in the plan by the same rule as a drive's listing, named by its path
// relative to the directory the run started in; a file's date and time are
// its modification time in local time, and its description the first line of
// the FILE_ID.DIZ of an archive.
class DiskAreaPlanBoard : public AreaPlanBoard {
 public:
  DiskAreaPlanBoard(host::Disk& disk, std::string start_directory);

  std::optional<AreaPlanListing> listing(const std::string& path, std::string& reason) override;
  std::optional<AreaPlanFile> file(const std::string& directory,
                                   const std::string& host_name) override;

 private:
  host::Disk& disk_;
  std::string start_directory_;
};

}  // namespace dl

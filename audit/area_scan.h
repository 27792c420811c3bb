// The area scan (--areas): each area's directory found and listed in the
// order of the areas file, and its files made entries of the catalogue.
//
// An area's files are its regular files (a trusted link to one included,
// host/disk/disk.h), long and lower-case names among them, but for its
// listing, its dot files and the IGNORE names of the areas file. What an area
// holds beside them counts as found when a listing names it, without being
// catalogued: its sub-directories, its dot names, its listing and its IGNORE
// files. What is no file of the area (a directory, a link not followed, a
// device) is what --unseen names.
//
// The files are catalogued area by area, each area's in key order: the order
// of the catalogue's own keys (area_catalogue_key.h), which the sort then
// finds and leaves as it is, so that position P of the catalogue is the P-th
// file here.
//
// Steps: 1600 finding and listing one area's directory and listing; 220 the
// "OVERFLOW" stop, as the drive scan's; 230 storing an entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audit/areas_file.h"
#include "base/text_value.h"
#include "host/disk/disk.h"
#include "host/disk/output_target.h"

namespace dl {

class CatalogueStore;
class Console;

// Whether keys are made of names as they are, or in upper case (--fold-case).
enum class KeyCase { AsItIs, Upper };

struct AreaFile {
  TextValue key{};
  std::string host_name{};
  std::optional<std::uint64_t> size{};  // once a listing's size was compared with it
};

struct ScannedArea {
  const AreaLine* given = nullptr;  // the area as the areas file gives it
  std::string directory{};          // the host directory found; "" when there is none
  // The listing's host directory and its name there; "" when it was not found.
  std::string listing_directory{};
  std::string listing_host_name{};
  std::vector<AreaFile> files{};          // in key order
  std::vector<TextValue> present{};       // keys that count as found, in order
  std::vector<host::HostEntry> unseen{};  // entries that are no files, in host-name order
  int first_position = 0;                 // the catalogue position of files[0]
  // The directory as the scan opened it, held for the audit while the run
  // may hold that many (host/disk/area_directory.h); else null.
  std::unique_ptr<host::AreaDirectory> held{};
};

// The host path of the listing, or of where it was looked for.
std::string listing_path(const ScannedArea& area);

class AreaScan {
 public:
  // At most `held_at_once` areas keep their directories open from the scan
  // to their audit, which then needs not find them again.
  AreaScan(const AreasFile& areas, host::Disk& disk, KeyCase key_case,
           std::size_t held_at_once = 0);

  // Step 1600 for every area. Past `capacity` files in all, shows "OVERFLOW"
  // and ends the program (step 220). Raises what the disk raises.
  void find_areas(int capacity, Console& console);
  // The width of the catalogue's keys that holds every file's key.
  int key_width() const;
  // Step 230: every file as an entry, from position count+1 on; advances
  // `count`.
  void store_files(CatalogueStore& store, int& count);

  // Where each area's directory, and each listing kept outside its area,
  // stand on disk now, found by the same rule as find_areas() finds them but
  // without listing them: what the files the run writes for its own ends may
  // not be (host/disk/output_target.h). The areas file is among them.
  host::AreaPlaces places();

  std::vector<ScannedArea>& areas() { return areas_; }
  KeyCase key_case() const { return key_case_; }
  // The key of a name, as this scan makes keys.
  TextValue key_of(std::string_view name) const;

 private:
  // The host path that `components` lead to from `start`, each taken as it
  // is, else as its one match in ASCII case; none when one of them is not
  // there.
  std::optional<std::string> resolve(const std::string& start,
                                     const std::vector<std::string>& components);
  // The names in a directory that paths are looked for in, each with its
  // ASCII upper case, in the order of that (then of the name).
  struct NamedEntries {
    std::vector<std::pair<std::string, std::string>> by_upper;  // upper case, name
  };
  // The names in the directory at `path`, read once; null when there is no
  // directory there.
  const NamedEntries* names_in(const std::string& path);
  void find_area(ScannedArea& area);

  const AreasFile& file_;
  host::Disk& disk_;
  KeyCase key_case_;
  std::size_t held_at_once_;
  std::vector<std::string> ignored_;  // upper case
  std::vector<ScannedArea> areas_;
  // The directories that paths were looked for in by name, and what each
  // holds: areas share their parents, and listings kept outside their areas
  // share a directory.
  std::map<std::string, std::optional<NamedEntries>> listed_;
  int files_ = 0;
  int longest_key_ = 0;
};

}  // namespace dl

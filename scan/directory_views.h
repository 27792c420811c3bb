// What the drive scan saw of each drive's directory for one search that comes
// after it: the directory's stamp (host/disk/directory_stamp.h), taken before
// the scan listed it, and the names that search finds there, in the order it
// finds them. When the search starts and the directory's stamp is still the
// one noted, the directory is as the scan listed it, and the search walks the
// noted names instead of listing the directory again; with another stamp, or
// none, it lists the directory as it is then.
//
// The download listings' search (pattern "DIR??") is the one search after
// the scan, and on a large download drive listing the directory costs more
// than anything else it does.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/directory_stamp.h"
#include "host/disk/drive_map.h"

namespace dl {

// The 8+3 form of the download listings' pattern "DIR??" (step 580).
constexpr const char* kDownloadListingsForm = "DIR??      ";

class DirectoryViews {
 public:
  // The file name and extension of the later search, in 8+3 form
  // (dos_pattern.h): "DIR??      " for the download listings.
  explicit DirectoryViews(std::string form83);

  // Drive `letter`'s directory had `stamp` before the scan listed `names`
  // (its visible files in the drive's own order); in place of what was noted
  // of it before.
  void note(char letter, const std::optional<host::DirectoryStamp>& stamp,
            const std::vector<std::string>& names);

  // The names a search of `form83` on drive `letter` finds, in order, when
  // the drive was noted with a stamp equal to `now`; null otherwise.
  const std::vector<std::string>* names(char letter, const std::string& form83,
                                        const std::optional<host::DirectoryStamp>& now) const;

 private:
  struct View {
    std::optional<host::DirectoryStamp> stamp;  // none: never walked
    std::vector<std::string> names;
  };

  std::string form83_;
  std::array<View, host::kLastDrive - host::kFirstDrive + 1> views_{};
};

}  // namespace dl

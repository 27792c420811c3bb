// What the drive scan saw of each drive beside the catalogue's records, for
// the options that tell more than the report: the host name of every visible
// file (the JSON document of --json) and every entry the drive hides, with why
// (--unseen). Gathered in the scan's one pass over each drive's directory, so
// that no option lists a drive again; the catalogue, and so BBS.TMP, stays as
// the program's own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "host/disk/drive_map.h"

namespace dl {

class ScannedDrives {
 public:
  // `hidden`: whether the scan keeps the entries the drives hide (--unseen
  // needs them); Left, hidden() has none.
  explicit ScannedDrives(host::HiddenEntries hidden = host::HiddenEntries::Gathered);

  host::HiddenEntries hidden_entries() const { return hidden_entries_; }

  // Keeps `seen` (Disk::seen_entries) as drive `letter`'s, in place of what
  // an earlier scan of it kept. Gives the drive's visible files by DOS name in
  // the drive's own order, the order Disk::list() gives them in.
  std::vector<std::string> keep(char letter, host::SeenEntries seen);
  // The same from every entry of the drive, as Disk::host_entries() gives
  // them; a shown file's host name is its DOS name but for lower-case letters.
  std::vector<std::string> keep(char letter, const std::vector<host::HostEntry>& entries);

  // Whether a scan has listed drive `letter` (upper case).
  bool scanned(char letter) const;
  // The host name of the visible file seen by `dos_name` on drive `letter`;
  // none when the scan saw no such file there.
  std::optional<std::string> host_name(char letter, const std::string& dos_name) const;
  // The entries the drive hides, in ascending byte order of host names; none
  // for a drive not scanned.
  const std::vector<host::HostEntry>& hidden(char letter) const;

 private:
  struct Drive {
    bool scanned = false;
    std::vector<host::SeenFile> visible;  // ascending DOS names
    std::vector<host::HostEntry> hidden;
  };

  const Drive* drive(char letter) const;

  host::HiddenEntries hidden_entries_;
  std::array<Drive, host::kLastDrive - host::kFirstDrive + 1> drives_{};
};

}  // namespace dl

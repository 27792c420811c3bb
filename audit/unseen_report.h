// --unseen: what the board cannot see. After the final pass, for each drive of
// the drive list once, in the order typed, every entry of its directory that
// the drive did not show to the scan, in host-name byte order, as a NotVisible
// finding:
//   "long name.zip  ON DRIVE D NOT VISIBLE: NOT AN 8.3 NAME"
//   "modem.doc  ON DRIVE D NOT VISIBLE: SAME DOS NAME AS MODEM.DOC"
//   "OLD  ON DRIVE D NOT VISIBLE: DIRECTORY"
// and "NOT A REGULAR FILE", "LINK NOT FOLLOWED", "BROKEN LINK".
#pragma once

#include "base/text_value.h"

namespace dl {

class Findings;
class ScannedDrives;

// The entries are those the scan saw (scanned_drives.h); no drive is listed
// again. Raises what the report channel raises.
void report_unseen(const TextValue& drive_list, const ScannedDrives& scanned, Findings& findings);

}  // namespace dl

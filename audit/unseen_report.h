// --unseen: what the board cannot see. After the final pass, for each drive of
// the drive list once, in the order typed, every entry of its directory that
// the drive does not show, in host-name byte order, as a NotVisible finding:
//   "long name.zip  ON DRIVE D NOT VISIBLE: NOT AN 8.3 NAME"
//   "modem.doc  ON DRIVE D NOT VISIBLE: SAME DOS NAME AS MODEM.DOC"
//   "OLD  ON DRIVE D NOT VISIBLE: DIRECTORY"
// and "NOT A REGULAR FILE", "LINK NOT FOLLOWED", "BROKEN LINK".
#pragma once

#include "base/text_value.h"
#include "host/disk/disk.h"

namespace dl {

class Findings;

// Why the entry is not seen, as its line says it: "DIRECTORY", ...
std::string unseen_reason(const host::HostEntry& entry);

// Raises what the disk and the report channel raise.
void report_unseen(const TextValue& drive_list, host::Disk& disk, Findings& findings);

}  // namespace dl

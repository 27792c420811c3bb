#include "audit/unseen_report.h"

#include <cassert>

#include "audit/finding.h"
#include "audit/findings.h"
#include "base/ascii.h"
#include "host/disk/disk.h"
#include "scan/scanned_drives.h"

namespace dl {
namespace {

std::string reason_text(const host::HostEntry& entry) {
  assert(entry.hidden.has_value());
  switch (*entry.hidden) {
    case host::HiddenReason::NotAnEightThreeName: return "NOT AN 8.3 NAME";
    case host::HiddenReason::SameDosName: return "SAME DOS NAME AS " + entry.shown_twin;
    case host::HiddenReason::Directory: return "DIRECTORY";
    case host::HiddenReason::NotARegularFile: return "NOT A REGULAR FILE";
    case host::HiddenReason::LinkNotFollowed: return "LINK NOT FOLLOWED";
    case host::HiddenReason::BrokenLink: return "BROKEN LINK";
  }
  return "";
}

}  // namespace

void report_unseen(const TextValue& drive_list, const ScannedDrives& scanned, Findings& findings) {
  std::string done;  // the letters reported so far, upper case
  for (char typed : drive_list) {
    char letter = static_cast<char>(ascii_upper(static_cast<unsigned char>(typed)));
    // A letter typed twice is scanned twice, but its entries are reported once.
    if (done.find(letter) != std::string::npos) continue;
    done += letter;
    for (const host::HostEntry& entry : scanned.hidden(letter)) {
      findings.record({.kind = FindingKind::NotVisible,
                       .drive = TextValue(1, typed),
                       .host_name = entry.host_name,
                       .reason = reason_text(entry),
                       .shown_as = entry.shown_twin});
    }
  }
}

}  // namespace dl

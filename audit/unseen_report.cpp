#include "audit/unseen_report.h"

#include <cassert>
#include <string>
#include <string_view>

#include "audit/finding.h"
#include "audit/findings.h"
#include "base/ascii.h"
#include "host/disk/disk.h"
#include "scan/scanned_drives.h"

namespace dl {

namespace {

// The reason of every kind but SameDosName, which names the twin.
std::string_view reason_text(host::HiddenReason reason) {
  switch (reason) {
    case host::HiddenReason::NotAnEightThreeName: return "NOT AN 8.3 NAME";
    case host::HiddenReason::SameDosName: return "SAME DOS NAME AS ";
    case host::HiddenReason::Directory: return "DIRECTORY";
    case host::HiddenReason::NotARegularFile: return "NOT A REGULAR FILE";
    case host::HiddenReason::LinkNotFollowed: return "LINK NOT FOLLOWED";
    case host::HiddenReason::BrokenLink: return "BROKEN LINK";
  }
  return "";
}

}  // namespace

std::string unseen_reason(const host::HostEntry& entry) {
  assert(entry.hidden.has_value());
  std::string reason(reason_text(*entry.hidden));
  if (*entry.hidden == host::HiddenReason::SameDosName) reason += entry.shown_twin;
  return reason;
}

void report_unseen(const TextValue& drive_list, const ScannedDrives& scanned, Findings& findings) {
  std::string done;  // the letters reported so far, upper case
  for (char typed : drive_list) {
    char letter = static_cast<char>(ascii_upper(static_cast<unsigned char>(typed)));
    // A letter typed twice is scanned twice, but its entries are reported once.
    if (done.find(letter) != std::string::npos) continue;
    done += letter;
    // One finding, filled anew for each entry: a drive may hide thousands,
    // and each would make and free a finding's texts.
    Finding finding{.kind = FindingKind::NotVisible, .drive = TextValue(1, typed)};
    for (const host::HostEntry& entry : scanned.hidden(letter)) {
      finding.host_name = entry.host_name;
      if (entry.hidden == host::HiddenReason::SameDosName) {
        finding.reason = unseen_reason(entry);
      } else {
        finding.reason = reason_text(*entry.hidden);
      }
      finding.shown_as = entry.shown_twin;
      findings.record(finding);
    }
  }
}

}  // namespace dl

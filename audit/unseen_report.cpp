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

// The reason's words; SameDosName's are followed by the twin's host name.
std::string_view reason_words(host::HiddenReason reason) {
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

// `entry`'s reason into `reason`, whose room serves entry after entry.
void reason_into(const host::HostEntry& entry, std::string& reason) {
  assert(entry.hidden.has_value());
  reason = reason_words(*entry.hidden);
  if (*entry.hidden == host::HiddenReason::SameDosName) reason += entry.shown_twin;
}

}  // namespace

std::string unseen_reason(const host::HostEntry& entry) {
  std::string reason;
  reason_into(entry, reason);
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
      reason_into(entry, finding.reason);
      finding.shown_as = entry.shown_twin;
      findings.record(finding);
    }
  }
}

}  // namespace dl
